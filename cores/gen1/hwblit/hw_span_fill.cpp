// Slot 6 (HwBitBltPat) as Output's span filler for chip destinations: the spans of a list as the
// rectangle object's list rectangles (a solid colour or the pattern object), or, for a colour
// pattern, each span cut to the list's clip and streamed as a one-row image (in the 8-bit build a
// PATCOPY span is one 8-pixel piece copied along by the blit object).
#include <algorithm>

#include "cores/gen1/hwblit/hw_pat_paths.h"
#include "cores/gen1/hwblit/hw_stream.h"
#include "cores/gen1/rop/rop_tables.h"

namespace kz::gen1 {

namespace pb = core::pbrush;

// The eight bytes are the brush's rows, row 0 lowest. The value rotates right by align_y bytes, so
// that row becomes row 0: for 5 the dwords swap and one more byte rotation brings row 5 down.
uint64_t AlignBrushRows(uint64_t rows, uint32_t align_x, uint32_t align_y) {
  uint32_t k = align_y & 7;
  if (k >= 4) {
    rows = rows >> 32 | rows << 32;
    k -= 4;
  }
  // Skipped for k = 0, where the left shift by 64 would be undefined; the return for h = 0
  // likewise avoids a shift by 32.
  if (k) rows = rows >> (8 * k) | rows << (64 - 8 * k);
  const uint32_t h = align_x & 7;
  if (!h) return rows;
  // A dword rotation carries each byte's low bits into its neighbour's top; they go back.
  const uint32_t m = BrushRowMask[h];
  auto rotate = [&](uint32_t d) { return ((d >> h | d << (32 - h)) & ~m) | ((d << (8 - h)) & m); };
  return rotate(uint32_t(rows)) | uint64_t(rotate(uint32_t(rows >> 32))) << 32;
}

namespace {

// The list rectangles, four to a wait.
template <int Bits>
void SendListRects(HwCall<Bits>& c, const HwSpanList& l) {
  // A span takes two methods of 4 bytes, hence 32 bytes for four: seven spans go as one group and
  // three singles. i never passes the size, so the unsigned subtraction cannot wrap.
  size_t i = 0;
  for (; l.spans.size() - i >= 4; i += 4) {
    c.fifo.wait_for_room(32, kRectSub);
    for (size_t k = i; k < i + 4; ++k) {
      c.fifo.write(kRectSub, 0x800, XY(l.spans[k].x0, l.spans[k].y));
      c.fifo.write(kRectSub, 0x804, XY(l.spans[k].x1, l.spans[k].y + 1));
    }
  }
  for (; i < l.spans.size(); ++i) {
    c.fifo.wait_for_room(8, kRectSub);
    c.fifo.write(kRectSub, 0x800, XY(l.spans[i].x0, l.spans[i].y));
    c.fifo.write(kRectSub, 0x804, XY(l.spans[i].x1, l.spans[i].y + 1));
  }
}

template <int Bits>
void ColourSpans(HwCall<Bits>& c, const HwBrush<Bits>& b, const HwSpanList& l) {
  using Build = HwBuild<Bits>;
  Fifo& f = c.fifo;
  const int32_t width = l.right - l.left, height = l.bottom - l.top;
  // Pixels already drawn can be copied along only if they are the plain pattern. PATCOPY
  // guarantees that; an operation that reads the destination would have mixed the old pixels in.
  const bool pieces = Build::kTileBothOnly && c.rop == 0xF0;
  f.wait_for_room(24, kClipSub);
  c.write_clip(l.left, l.top, width, height);
  // The brush travels as image data, so the pattern operation is mapped to one on the source.
  // Codes that ignore the source lose nothing by the shift: 0xF0 reads entry 60.
  f.write(kRopSub, 0x300, RopPatToSrcMap[c.rop >> 2]);
  f.write(kImageSub, 0x304, XY(l.left, l.top));
  f.write(kImageSub, 0x308, XY(width, height));
  f.write(kImageSub, 0x30C, XY(EvenUp(width), height));
  if (pieces) {
    // The blit object copies within the destination.
    const bool bind = !c.blit_bound();
    f.wait_for_room(bind ? 20 : 16, kSurfaceSub);
    f.bind(kSurfaceSub, kSourceSurface);
    f.write(kSurfaceSub, 0x308, c.dest_pitch());
    f.write(kSurfaceSub, 0x30C, c.dest_offset());
    f.bind(kSurfaceSub, kDestSurface);
    c.bind_blit();
  }
  for (const HwSpan& s : l.spans) {
    // ClipSpanList narrows only the list's bounds, so each span is cut here; an empty one or one
    // on a line outside sends nothing.
    const int32_t x0 = std::max(s.x0, l.left), x1 = std::min(s.x1, l.right), w = x1 - x0;
    if (w <= 0 || s.y < l.top || s.y >= l.bottom) continue;
    if (pieces) {
      f.wait_for_room(12, kImageSub);
      f.write(kImageSub, 0x304, XY(x0, s.y));
      f.write(kImageSub, 0x308, XY(std::min(w, 8), height));
      f.write(kImageSub, 0x30C, XY(8, height));
      const std::vector<uint32_t> piece = BrushRow(b, x0, s.y, 8);
      SendBursts(f, kImageSub, piece.data(), piece.size(), {2});
      // The finished stretch doubles and stays a multiple of 8, which keeps the pattern in phase.
      // For w = 20, 8 pixels go to x0 + 8, then the last 4 to x0 + 16; source and target never
      // overlap.
      for (int32_t done = 8; done < w; done *= 2) {
        f.wait_for_room(12, kBlitSub);
        f.write(kBlitSub, 0x300, XY(x0, s.y));
        f.write(kBlitSub, 0x304, XY(x0 + done, s.y));
        f.write(kBlitSub, 0x308, XY(std::min(done, w - done), 1));
      }
      continue;
    }
    f.wait_for_room(12, kImageSub);
    f.write(kImageSub, 0x304, XY(x0, s.y));
    f.write(kImageSub, 0x308, XY(w, height));
    f.write(kImageSub, 0x30C, XY(EvenUp(w), height));
    const std::vector<uint32_t> row = BrushRow(b, x0, s.y, EvenUp(w));
    if (Build::kTileBothOnly)
      SendBursts(f, kImageSub, row.data(), row.size(), {16, 4, 2, 1});
    else
      SendBursts(f, kImageSub, row.data(), row.size(), kBrushRowBursts);
  }
  c.default_clip();
}

}  // namespace

// Belongs before FillSpans, which takes the bounds as they stand; false means that nothing is left
// to draw.
template <int Bits>
bool ClipSpanList(const HwCall<Bits>& c, HwSpanList& l) {
  l.left = std::max(l.left, 0);
  l.top = std::max(l.top, 0);
  l.right = std::min({l.right, c.dest.width, kChipClipWidth});
  l.bottom = std::min({l.bottom, c.dest.height, kChipClipHeight});
  return l.left < l.right && l.top < l.bottom;
}

template <int Bits>
void FillSpans(HwCall<Bits>& c, const HwBrush<Bits>& b, const HwBrushChoice& ch, const HwSpanList& l) {
  Fifo& f = c.fifo;
  // ColourSpans sets and resets the clip itself and does not use the pattern object, so it skips
  // the closing write below.
  if (ch.kind == HwBrushKind::Colour || ch.kind == HwBrushKind::ThreeColour) return ColourSpans(c, b, l);
  if (ch.kind == HwBrushKind::Solid) {
    f.wait_for_room(16, kRopSub);
    f.write(kRopSub, 0x300, RopPatToSrcMap[c.rop >> 2]);
    f.write(kRectSub, 0x7F4, XY(l.left, l.top));
    f.write(kRectSub, 0x7F8, XY(l.right, l.bottom));
    f.write(kRectSub, 0x7FC, c.tr.colour(b.pixel(0, 0)));
  } else {
    const uint64_t rows = b.extended() ? AlignBrushRows(ch.rows, b.u8(pbrush8::kAlignX), b.u8(pbrush8::kAlignY))
                                       : ch.rows;
    f.wait_for_room(36, kPatternSub);
    WritePattern(c, rows, ch.fg, ch.bg_sent());
    f.write(kRopSub, 0x300, c.rop_word);
    f.write(kRectSub, 0x7F4, XY(l.left, l.top));
    f.write(kRectSub, 0x7F8, XY(l.right, l.bottom));
    f.write(kRectSub, 0x7FC, 0);
  }
  SendListRects(c, l);
  f.wait_for_room(4, kPatternSub);
  // Leaves the pattern object's 0x310 at the bare mark, as the polygon and styled line paths do
  // too.
  f.write(kPatternSub, 0x310, HwBuild<Bits>::kMark);
}

template bool ClipSpanList<8>(const HwCall<8>&, HwSpanList&);
template bool ClipSpanList<16>(const HwCall<16>&, HwSpanList&);
template bool ClipSpanList<32>(const HwCall<32>&, HwSpanList&);
template void FillSpans<8>(HwCall<8>&, const HwBrush<8>&, const HwBrushChoice&, const HwSpanList&);
template void FillSpans<16>(HwCall<16>&, const HwBrush<16>&, const HwBrushChoice&, const HwSpanList&);
template void FillSpans<32>(HwCall<32>&, const HwBrush<32>&, const HwBrushChoice&, const HwSpanList&);

}  // namespace kz::gen1
