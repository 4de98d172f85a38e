// The interiors of the second generation's Output shapes: HwFillSpans (SpanCallback) and
// HwFillRect, through the rectangle object on subchannel 3 with the brush in the raster-operation
// object (subchannel 1) and the pattern object (subchannel 6). The brush is set up by the first
// fill of a call; later fills send only geometry, and OutputFinish undoes what the set-up changed
// in the pattern object.
#include "cores/common/host_shared_block.h"
#include "cores/common/records/bitblt_frame.h"
#include "cores/common/records/drawmode.h"
#include "cores/common/records/span_list.h"
#include "cores/gen2/output/output.h"
#include "cores/gen2/output/output_chip.h"

namespace kz::gen2 {

namespace sh = core::shape;
namespace pb = core::pbrush;

namespace {
// Packs two coordinates into one dword, y in the high half and x in the low. Each is cut to 16
// bits first, so a negative x cannot spill into y: YX(5, -1) is 0x0005FFFF.
inline uint32_t YX(int32_t y, int32_t x) { return uint16_t(x) | uint32_t(uint16_t(y)) << 16; }
}  // namespace

template <int Bits>
bool Gen2Shapes<Bits>::translating() const {
  if constexpr (Bits != 8) {
    return false;
  } else {
    // A nonzero vram state turns translation off, whatever the shared block's flag says.
    if (st_.vram) return false;
    return core_.glue().machine().mem.read8(core_.glue().host_shared() + core::hsb::kTranslateActive) != 0;
  }
}

template <int Bits>
uint32_t Gen2Shapes<Bits>::translate(uint32_t colour) const {
  if (!translating()) return colour;
  sim::LinearMemory& mem = core_.glue().machine().mem;
  const uint32_t table = mem.read32(core_.glue().host_shared() + core::hsb::kTranslateTable);
  // The table holds 16-bit entries indexed by the low byte, so colour 0x12 reads the word at
  // +0x24. The whole word is returned; a caller that needs one byte masks it.
  return mem.read16(table + 2 * (colour & 0xFF));
}

// Acts only in vram state 1 and moves it to 2, so the destination's pitch and offset go out once.
// It does not kick; both fill methods do so right after calling it.
template <int Bits>
void Gen2Shapes<Bits>::load_surfaces() {
  if (st_.vram != 1) return;
  ring().wait_for_room(4);
  const uint32_t p = st_.dest_pitch & 0xFFFF;
  // The pitch fills both halves of the first value: 0x0A00 becomes 0x0A000A00.
  const uint32_t d[] = {p << 16 | p, 0, st_.dest_offset};
  ring().burst(kSurfaceSub, 0x304, d, 3);
  st_.vram = 2;
}

template <int Bits>
void Gen2Shapes<Bits>::load_clip() {
  if (st_.clip_state == 0 || st_.clip_loaded) return;
  // Sent as a corner and a size, so left 10 and right 110 give width 100. FillSpans sends the same
  // clip as two corners instead.
  const uint32_t d[] = {YX(st_.clip_top, st_.clip_left),
                        YX(st_.clip_bottom - st_.clip_top, st_.clip_right - st_.clip_left)};
  ring().wait_for_room(3);
  ring().burst(kClipSub, 0x300, d, 2);
  st_.clip_state = 2;
  st_.clip_loaded = true;
}

// The brush into the raster-operation and pattern objects (room for 20 dwords waited for).
template <int Bits>
void Gen2Shapes<Bits>::write_brush(uint32_t& fill_colour, bool kick_after_kind) {
  CachedRing& w = ring();
  sim::LinearMemory& mem = core_.glue().machine().mem;
  const std::optional<uint32_t> at = shape_.record(st_.brush, pb::size(Bits / 8));
  const uint32_t b = at ? *at : 0;
  const uint32_t mask = pixel_mask(), mk = mark();
  // Packs four pattern rows, kRowStride bytes apart, into a dword with the first row lowest: 0x01,
  // 0x02, 0x03, 0x04 give 0x04030201.
  auto rows = [&](uint32_t first) {
    uint32_t v = 0;
    for (uint32_t i = 0; i < 4; ++i) v |= uint32_t(mem.read8(b + first + pb::kRowStride * i)) << (8 * i);
    return v;
  };
  // A pattern colour: translated to its entry's low byte at 8 bits, masked, marked.
  auto pattern_colour = [&](uint32_t c) { return (translate(c & mask) & mask) | mk; };
  // Stays 0 for every style but solid: the others take their colours from the pattern object,
  // while a solid brush's colour travels with the rectangle.
  fill_colour = 0;
  switch (st_.brush_style) {
    case pb::kStyleSolid:
      w.write(kRopSub, 0x300, kRop2ToRop3Src[st_.rop2]);
      fill_colour = b ? mem.read32(b + pb::kColourPattern) : 0;
      if (translating()) fill_colour = translate(fill_colour);
      return;
    case pb::kStyleHatched:
    case kStyleMonoPattern: {
      const bool hatch = st_.brush_style == pb::kStyleHatched;
      const uint32_t first = hatch ? pb::kMaskRows : pb::kMonoRows;
      uint32_t zero, one;
      if (hatch) {
        // Unless the background mode is opaque, the 0 bits get a plain 0 without the opaque mark,
        // which pattern_colour would have added.
        zero = sh::Opaque(st_.bk_mode) ? pattern_colour(mem.read32(b + pb::kBgColor)) : 0;
        one = pattern_colour(mem.read32(b + pb::kFgColor));
      } else {
        const std::optional<uint32_t> dm = shape_.record(st_.draw_mode, core::drawmode::kSize);
        const uint32_t text = dm ? mem.read32(*dm + core::drawmode::kTextColor) : 0;
        uint32_t z = text, o = st_.bk_color;
        // A solid mono brush uses one colour for both bit values, chosen by its first row byte:
        // nonzero takes the background colour, zero the text colour.
        if (mem.read8(b + pb::kFlags) & pb::kSolid) z = o = mem.read8(b + pb::kMonoRows) ? st_.bk_color : text;
        zero = pattern_colour(z);
        one = pattern_colour(o);
      }
      w.write(kRopSub, 0x300, kRop2ToRop3Pat[st_.rop2]);
      w.write(kPatternSub, 0x308, 0);
      const uint32_t d[] = {zero, one, rows(first), rows(first + 4 * pb::kRowStride)};
      w.burst(kPatternSub, 0x310, d, 4);
      return;
    }
    case kStyleColourBrush: {
      w.write(kRopSub, 0x300, kRop2ToRop3Pat[st_.rop2]);
      w.write(kPatternSub, 0x30C, kColourKind);
      colour_pattern_loaded_ = true;
      if (kick_after_kind) w.kick();
      // 64 pixels, an 8 x 8 pattern, counted in dwords: 16, 32 or 64 at 8, 16 or 32 bits.
      constexpr uint32_t n = 16 * (Bits / 8);
      uint32_t px[n];
      for (uint32_t i = 0; i < n; ++i) {
        px[i] = mem.read32(b + pb::kColourPattern + 4 * i);
        if (translating()) {
          uint32_t t = 0;
          for (uint32_t k = 0; k < 4; ++k) t |= (translate(px[i] >> (8 * k)) & 0xFF) << (8 * k);
          px[i] = t;
        }
      }
      // The 20 dwords reserved by set_up_brush cannot hold this burst at the greater depths (65
      // with its header at 32 bits), so it waits for its own room.
      w.wait_for_room(n + 1);
      w.burst(kPatternSub, Bits == 8 ? 0x400 : Bits == 16 ? 0x500 : 0x700, px, n);
      return;
    }
    default:
      return;
  }
}

template <int Bits>
void Gen2Shapes<Bits>::set_up_brush(uint32_t& fill_colour, bool kick_after_kind) {
  ring().wait_for_room(20);
  write_brush(fill_colour, kick_after_kind);
  // Hatched brushes are left out, even when their background is opaque.
  if (st_.brush_style == pb::kStyleSolid || st_.brush_style == kStyleMonoPattern ||
      st_.brush_style == kStyleColourBrush)
    st_.opaque_drawn = true;
  st_.pattern_set_up = true;
  // A new brush may change fill_colour_, so both the span and the rectangle paths must send it
  // again.
  span_colour_sent_ = rect_colour_sent_ = false;
}

// HwFillSpans: the span list that SpanFrame+0x1A names, four spans to a burst; the rectangle
// object clips them.
template <int Bits>
void Gen2Shapes<Bits>::FillSpans() {
  if (st_.brush_style == pb::kStyleHollow || !st_.span_frame_built) return;
  CachedRing& w = ring();
  sim::LinearMemory& mem = core_.glue().machine().mem;
  if (st_.vram == 1) {
    load_surfaces();
    w.kick();
  }
  if (!st_.pattern_set_up) set_up_brush(fill_colour_, true);
  // Corners and colour occupy 0x5F4 to 0x5FC, just below the spans at 0x600. They stay in force
  // for later bursts, so they are sent once per brush set-up.
  if (!span_colour_sent_) {
    const uint32_t d[] = {YX(st_.clip_top, st_.clip_left), YX(st_.clip_bottom, st_.clip_right), fill_colour_};
    w.wait_for_room(4);
    w.burst(kRectSub, 0x5F4, d, 3);
    w.kick();
    span_colour_sent_ = true;
  }
  // The list lies in the scratch buffer; the walk stays inside it.
  const uint32_t start = shape_.scratch(0), end = shape_.scratch(sh::scratch::kSize);
  uint32_t a = mem.read32(st_.span_frame + core::bitblt_frame::kSrcDev) + core::span_list::kFirstRun;
  auto word = [&](uint32_t at) { return int16_t(mem.read16(at)); };
  while (a >= start && a + 4 <= end && uint16_t(word(a)) != core::span_list::kEnd) {
    // A run is a first line y, a count n, then n pairs of left and right x, one pair for each
    // successive line.
    int32_t y = word(a);
    const int32_t n = word(a + 2);
    a += 4;
    // A negative count or a run that would pass the end of the buffer stops the walk; runs before
    // it have already been drawn.
    if (n < 0 || a + 4 * uint32_t(n) > end) break;
    // Six spans go out as a burst of four and one of two; y and a carry over between bursts.
    for (int32_t i = 0; i < n;) {
      const int32_t k = n - i >= 4 ? 4 : n - i;
      uint32_t d[8];
      for (int32_t j = 0; j < k; ++j, ++y, a += 4) {
        // Each span is a rectangle one line high: y 5 from x 10 to 20 is sent as 0x0005000A,
        // 0x00060014.
        d[2 * j] = YX(y, word(a));
        d[2 * j + 1] = YX(y + 1, word(a + 2));
      }
      w.wait_for_room(2 * uint32_t(k) + 1);
      w.burst(kRectSub, 0x600, d, 2 * uint32_t(k));
      w.kick();
      i += k;
    }
  }
}

// HwFillRect: one rectangle that the caller has clipped; a width or height of 0 is sent as it is.
template <int Bits>
void Gen2Shapes<Bits>::FillRect(int32_t x, int32_t y, int32_t width, int32_t height) {
  CachedRing& w = ring();
  if (st_.vram == 1) {
    load_surfaces();
    w.kick();
  }
  // The arguments are swapped on purpose: the methods at 0x400 take x and width in the high half,
  // unlike the span methods, which take y there.
  const uint32_t point = YX(x, y), size = YX(width, height);
  // With the colour already sent, geometry alone is enough. Spans drawn earlier do not count,
  // since their colour goes to 0x5FC and this one to 0x3FC.
  if (st_.pattern_set_up && rect_colour_sent_) {
    const uint32_t d[] = {point, size};
    w.wait_for_room(3);
    w.burst(kRectSub, 0x400, d, 2);
    return;
  }
  if (!st_.pattern_set_up) set_up_brush(fill_colour_, false);
  // 0x3FC directly precedes the point and size at 0x400, so one burst carries all three.
  const uint32_t d[] = {fill_colour_, point, size};
  w.wait_for_room(4);
  w.burst(kRectSub, 0x3FC, d, 3);
  w.kick();
  rect_colour_sent_ = true;
}

// The member templates are defined in this source file, so other sources can link only to the
// members instantiated here. A member added above needs a line in this list if it is used
// elsewhere.
#define KZ_INSTANTIATE(B)                                                   \
  template bool Gen2Shapes<B>::translating() const;                         \
  template uint32_t Gen2Shapes<B>::translate(uint32_t) const;               \
  template void Gen2Shapes<B>::load_surfaces();                             \
  template void Gen2Shapes<B>::load_clip();                                 \
  template void Gen2Shapes<B>::write_brush(uint32_t&, bool);                \
  template void Gen2Shapes<B>::set_up_brush(uint32_t&, bool);               \
  template void Gen2Shapes<B>::FillSpans();                                 \
  template void Gen2Shapes<B>::FillRect(int32_t, int32_t, int32_t, int32_t);
KZ_INSTANTIATE(8)
KZ_INSTANTIATE(16)
KZ_INSTANTIATE(32)
#undef KZ_INSTANTIATE

}  // namespace kz::gen2
