// Slot 6 (HwBitBltPat) on one rectangle: a solid colour through the rectangle object, a
// two-colour brush through the pattern object, a colour pattern uploaded through the image object
// (PATCOPY: one tile, replicated by blits that double it), and the 8-bit build's three-colour
// brushes (pattern XOR a second plane sent as colour expansion).
#include <algorithm>

#include "cores/gen1/hwblit/hw_blit.h"
#include "cores/gen1/hwblit/hw_pat_paths.h"
#include "cores/gen1/hwblit/hw_stream.h"
#include "cores/gen1/rop/rop_tables.h"

namespace kz::gen1 {

namespace pb = core::pbrush;

namespace {

// Fills a rectangle or a span list with a brush. HwBitBltPat opens the brush, reads DRAWMODE and
// any span list, sorts the brush into a kind and clips; the checks that answer 0 all come before
// surface_to_bitmap, and surface_to_screen follows whichever path drew. The helpers share the
// HwCall's Fifo and its frame rectangle, already cut, and take room before they write.
template <int Bits>
void Solid(HwCall<Bits>& c, const HwBrush<Bits>& b) {
  const BltRect& r = c.frame->rect;
  c.fifo.wait_for_room(16, kRopSub);
  // The colour reaches the chip outside the pattern object, so the code is mapped. A code that
  // ignores the source repeats bits 0-1 in bits 2-3, so the shift loses nothing: 0xF0 looks up
  // entry 0x3C.
  c.fifo.write(kRopSub, 0x300, RopPatToSrcMap[c.rop >> 2]);
  c.fifo.write(kRectSub, 0x3FC, c.tr.colour(b.pixel(0, 0)));
  c.fifo.write(kRectSub, 0x400, XY(r.dy, r.dx));
  c.fifo.write(kRectSub, 0x404, XY(r.h, r.w));
  c.fifo.command_fence();
}

template <int Bits>
void Pattern(HwCall<Bits>& c, const HwBrushChoice& ch) {
  const BltRect& r = c.frame->rect;
  // Five pattern writes, the ROP and three rectangle writes make 36 bytes; the reset of 0x310
  // below makes 40. The surplus of the 44 goes back to the count.
  c.fifo.wait_for_group(44, ch.opaque ? 36 : 40, kPatternSub);
  WritePattern(c, ch.rows, ch.fg, ch.bg_sent());
  c.fifo.write(kRopSub, 0x300, c.rop_word);
  c.fifo.write(kRectSub, 0x3FC, 0);
  c.fifo.write(kRectSub, 0x400, XY(r.dy, r.dx));
  c.fifo.write(kRectSub, 0x404, XY(r.h, r.w));
  // Must follow the rectangle, which still draws with the value WritePattern sent.
  if (!ch.opaque) c.fifo.write(kPatternSub, 0x310, HwBuild<Bits>::kMark);
  c.fifo.command_fence();
}

// One blit of the replication: w x h from the rectangle's origin to (x, y).
template <int Bits>
void CopyTile(HwCall<Bits>& c, int32_t x, int32_t y, int32_t w, int32_t h) {
  const BltRect& r = c.frame->rect;
  c.fifo.wait_for_room(12, kBlitSub);
  c.fifo.write(kBlitSub, 0x300, XY(r.dx, r.dy));
  c.fifo.write(kBlitSub, 0x304, XY(x, y));
  c.fifo.write(kBlitSub, 0x308, XY(w, h));
}

// PATCOPY: an 8 x 8 tile (narrower for narrow rectangles) at the origin, then copies of what is
// drawn, doubling each time; the clip rectangle cuts what falls outside.
template <int Bits>
void TileAndCopies(HwCall<Bits>& c, const HwBrush<Bits>& b) {
  using Build = HwBuild<Bits>;
  const BltRect& r = c.frame->rect;
  Fifo& f = c.fifo;
  f.wait_for_room(4, kRopSub);
  // The tile and its copies arrive as source data, so PATCOPY becomes SRCCOPY.
  f.write(kRopSub, 0x300, 0xCC);
  const bool wide = r.w > 8, tall = r.h > 8;
  if (wide || tall) {
    const bool bind = !c.blit_bound();
    // Two clip writes, two binds, pitch and offset make 24 bytes; binding the blit object adds 4.
    f.wait_for_room(bind ? 28 : 24, kClipSub);
    c.write_clip(r.dx, r.dy, r.w, r.h);
    // The source surface gets the destination's own pitch and offset, because the copies read what
    // was just drawn. The destination surface is bound again before any of them.
    f.bind(kSurfaceSub, kSourceSurface);
    f.write(kSurfaceSub, 0x308, c.dest_pitch());
    f.write(kSurfaceSub, 0x30C, c.dest_offset());
    f.bind(kSurfaceSub, kDestSurface);
    c.bind_blit();
  }

  const int32_t th = std::min(8, r.h);
  // Width 3 gives a tile 4 wide, of which the size at 0x308 draws only 3.
  const int32_t tw = Build::kTileBothOnly ? 8 : r.w > 4 ? 8 : r.w > 2 ? 4 : 2;
  f.wait_for_room(12, kImageSub);
  f.write(kImageSub, 0x304, XY(r.dx, r.dy));
  f.write(kImageSub, 0x308, XY(std::min(r.w, tw), th));
  f.write(kImageSub, 0x30C, XY(tw, th));
  if constexpr (Build::kTileBothOnly) {
    std::vector<uint32_t> tile;
    for (int32_t i = 0; i < th; ++i) {
      const std::vector<uint32_t> row = BrushRow(b, r.dx, r.dy + i, tw);
      tile.insert(tile.end(), row.begin(), row.end());
    }
    SendBursts(f, kImageSub, tile.data(), tile.size(), {uint32_t(tile.size())});
  } else {
    for (int32_t i = 0; i < th; ++i) {
      const std::vector<uint32_t> row = BrushRow(b, r.dx, r.dy + i, tw);
      SendBursts(f, kImageSub, row.data(), row.size(), {uint32_t(row.size())});
    }
  }

  // The limits are twice the size, but doubling stops at 0x4000 so that they stay below 0x8000:
  // 0x3FFF gives 0x7FFE.
  const int32_t bx = r.w < 0x4000 ? 2 * r.w : r.w, by = r.h < 0x4000 ? 2 * r.h : r.h;
  int32_t w = 8, h = 8;
  if (wide && tall) {
    // For 20 x 20 the limits are 40: the passes run with w = h = 8, 16 and 32, then both become 41
    // and the loop ends. A direction that finishes first waits at its limit + 1, which stops its
    // own copies while the other goes on.
    while (!(w > bx && h > by)) {
      if (w < bx) CopyTile(c, r.dx + w, r.dy, w, h);
      // Twice as wide, since the copy before it has just doubled the band.
      if (h < by) CopyTile(c, r.dx, r.dy + h, 2 * w, h);
      w = std::min(2 * w, bx + 1);
      h = std::min(2 * h, by + 1);
    }
  } else if (tall) {
    // Copies are 8 wide even when the rectangle is narrower; the clip cuts the excess columns.
    for (; h <= by; h = std::min(2 * h, by + 1))
      if (h < by) CopyTile(c, r.dx, r.dy + h, 8, h);
  } else if (wide) {
    for (; w <= bx; w = std::min(2 * w, bx + 1))
      if (w < bx) CopyTile(c, r.dx + w, r.dy, w, 8);
  }
  if (wide || tall) c.default_clip();
}

// Any other code: every row uploaded whole.
template <int Bits>
void FullUpload(HwCall<Bits>& c, const HwBrush<Bits>& b) {
  const BltRect& r = c.frame->rect;
  Fifo& f = c.fifo;
  f.wait_for_room(16, kRopSub);
  f.write(kRopSub, 0x300, RopPatToSrcMap[c.rop >> 2]);
  f.write(kImageSub, 0x304, XY(r.dx, r.dy));
  f.write(kImageSub, 0x308, XY(r.w, r.h));
  // Rows are sent EvenUp(r.w) wide but drawn r.w wide, so BrushRow must be given the same padded
  // width.
  f.write(kImageSub, 0x30C, XY(EvenUp(r.w), r.h));
  for (int32_t i = 0; i < r.h; ++i) {
    const std::vector<uint32_t> row = BrushRow(b, r.dx, r.dy + i, EvenUp(r.w));
    SendBursts(f, kImageSub, row.data(), row.size(), kBrushRowBursts);
  }
}

// The 8-bit build's three-colour brush: the pattern object holds one plane and the colour
// expansion the other, so that pattern XOR source gives each pixel one of the three colours.
template <int Bits>
void ThreeColour(HwCall<Bits>& c, const HwBrush<Bits>& b) {
  const BltRect& r = c.frame->rect;
  Fifo& f = c.fifo;
  const uint32_t c0 = c.tr.colour(b.u8(pbrush8::kColour)), c1 = c.tr.colour(b.u8(pb::kBgColor)),
                 c2 = c.tr.colour(b.u8(pb::kDitherColor));
  // The expansion starts at a multiple of 8 so that plane bytes line up with the pattern, and the
  // clip at 0x13E4 hides the lead. With dx = 13 and w = 10, lead is 5 and bits is 15, sent as one
  // 32-bit dword a row.
  const int32_t lead = r.dx & 7, bits = r.w + lead;
  f.wait_for_room(52, kPatternSub);
  f.write(kPatternSub, 0x308, 0);
  f.write(kPatternSub, 0x318, b.u16(0x30) | b.u16(0x34) << 16);
  f.write(kPatternSub, 0x31C, b.u16(0x38) | b.u16(0x3C) << 16);
  // XOR of these two values with the two at 0x13EC and 0x13F0 gives c0, c1 or c2 in three
  // pairings. The fourth, c0 ^ c2 with c1, gives c0 ^ c1 ^ c2, so the colours rely on the planes
  // not meeting there.
  f.write(kPatternSub, 0x310, c.mark(c1 ^ c2));
  f.write(kPatternSub, 0x314, c.mark(c0 ^ c2));
  // Bits 4-5 and 0-1 of the code hold its whole pattern and destination truth table: 0x5A gives
  // index 6.
  f.write(kRopSub, 0x300, RopPatXorSrcMap[((c.rop >> 2) & 0x0C) | (c.rop & 3)]);
  f.write(kRectSub, 0x13E4, XY(r.dx, r.dy));
  f.write(kRectSub, 0x13E8, XY(r.dx + r.w, r.dy + r.h));
  f.write(kRectSub, 0x13EC, c.mark(c0 ^ c1 ^ c2));
  f.write(kRectSub, 0x13F0, c.mark(c1));
  f.write(kRectSub, 0x13F4, XY((bits + 31) & 0xFFE0, r.h));
  f.write(kRectSub, 0x13F8, XY(bits, r.h));
  f.write(kRectSub, 0x13FC, XY(r.dx - lead, r.dy));
  for (int32_t i = 0; i < r.h; ++i) {
    // The row follows the destination's y, so clipping does not shift the brush; the
    // multiplication repeats its byte across the dword.
    const uint32_t plane = b.u8(pbrush8::kPlaneRows + uint32_t((r.dy + i) & 7)) * 0x01010101u;
    for (int32_t k = 0; k < (bits + 31) / 32; ++k) {
      f.wait_for_room(4, kRectSub);
      f.write(kRectSub, 0x1400, plane);
    }
  }
}

}  // namespace

template <int Bits>
uint32_t HwBitBltPat(BlitEnv& env) {
  HwCall<Bits> c(env);
  if (!c.ok() || c.frame->brush.is_null()) return 0;
  const std::optional<HwBrush<Bits>> b = HwBrush<Bits>::Open(env, c.frame->brush);
  if (!b) return 0;
  const uint16_t style = b->style();
  if (style == pb::kStyleHollow || style > pb::kStyleLast) return 0;
  const std::optional<DrawMode> dm = ReadDrawMode(env.m(), c.frame->draw_mode);
  if (!dm) return 0;
  const bool spans = dm->bk_mode & core::drawmode::kSpanListFlag;
  std::optional<HwSpanList> list;
  // With the span flag set, the frame's source field locates the span list instead.
  if (spans && !(list = ReadHwSpanList(env, c.frame->src_dword))) return 0;
  const std::optional<HwBrushChoice> ch = SortHwBrush(c, *b, *dm, false);
  if (!ch) return 0;
  BltRect& r = c.frame->rect;
  if (spans ? !ClipSpanList(c, *list) : !c.clip_to_dest(r, false)) return 1;

  c.surface_to_bitmap();
  if (spans) {
    FillSpans(c, *b, *ch, *list);
  } else {
    switch (ch->kind) {
      case HwBrushKind::Solid: Solid(c, *b); break;
      case HwBrushKind::TwoColour: Pattern(c, *ch); break;
      case HwBrushKind::ThreeColour: ThreeColour(c, *b); break;
      case HwBrushKind::Colour:
        // Replication reads back drawn pixels, so it suits only PATCOPY, which ignores the old
        // destination. A kTileBothOnly build also needs both sides over 8: there 20 x 8 is
        // uploaded whole.
        if (c.rop == 0xF0 && (!HwBuild<Bits>::kTileBothOnly || (r.w > 8 && r.h > 8)))
          TileAndCopies(c, *b);
        else
          FullUpload(c, *b);
        break;
    }
  }
  c.surface_to_screen();
  return 1;
}

template uint32_t HwBitBltPat<8>(BlitEnv&);
template uint32_t HwBitBltPat<16>(BlitEnv&);
template uint32_t HwBitBltPat<32>(BlitEnv&);

}  // namespace kz::gen1
