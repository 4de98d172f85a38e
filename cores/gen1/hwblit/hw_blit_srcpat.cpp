// Slot 7 (HwBitBltSrcPat): a solid or two-colour brush sits in the pattern object while the
// source goes the way slot 5 sends it (blit, image upload, colour expansion) in one pass; a
// multicoloured brush is drawn pixel by pixel (hw_pixel_pairs.cpp).
#include "cores/gen1/hwblit/hw_blit.h"
#include "cores/gen1/hwblit/hw_pixel_pairs.h"
#include "cores/gen1/hwblit/hw_stream.h"

namespace kz::gen1 {

namespace pb = core::pbrush;
namespace dmf = core::drawmode;

namespace {

// The pattern object for a solid brush (both colours the solid colour) or a two-colour one.
uint32_t PatternWrites(const HwBrushChoice& ch) {
  return ch.kind == HwBrushKind::Solid ? 2 : 5;
}
template <int Bits>
void WriteBrush(HwCall<Bits>& c, const HwBrush<Bits>& b, const HwBrushChoice& ch, uint32_t bg) {
  if (ch.kind == HwBrushKind::Solid) {
    const uint32_t solid = c.mark(c.tr.colour(b.pixel(0, 0)));
    c.fifo.write(kPatternSub, 0x310, solid);
    c.fifo.write(kPatternSub, 0x314, solid);
  } else {
    WritePattern(c, ch.rows, ch.fg, bg);
  }
}

template <int Bits>
uint32_t Blit(HwCall<Bits>& c, const HwSource& s, const HwBrush<Bits>& b, const HwBrushChoice& ch) {
  const BltRect& r = c.frame->rect;
  Fifo& f = c.fifo;
  f.wait_for_group(24, c.dest.tagged ? 24 : 16, kSurfaceSub);
  f.bind(kSurfaceSub, kSourceSurface);
  f.write(kSurfaceSub, 0x308, s.chip.pitch);
  f.write(kSurfaceSub, 0x30C, s.chip.offset);
  f.bind(kSurfaceSub, kDestSurface);
  if (c.dest.tagged) {
    f.write(kSurfaceSub, 0x30C, c.dest.offset);
    f.write(kSurfaceSub, 0x308, c.dest.pitch);
  }
  f.wait_for_room(4 * ((c.blit_bound() ? 0 : 1) + 1 + PatternWrites(ch) + 3), kBlitSub);
  c.bind_blit();
  f.write(kRopSub, 0x300, c.rop_word);
  WriteBrush(c, b, ch, ch.bg);  // on this path both colours are drawn
  f.write(kBlitSub, 0x300, XY(r.sx, r.sy));
  f.write(kBlitSub, 0x304, XY(r.dx, r.dy));
  f.write(kBlitSub, 0x308, XY(r.w, r.h));
  f.command_fence();
  c.surface_to_screen();
  return 1;
}

template <int Bits>
uint32_t Upload(HwCall<Bits>& c, const HwSource& s, const HwBrush<Bits>& b, const HwBrushChoice& ch) {
  const BltRect& r = c.frame->rect;
  const UploadShape u = ShapeUpload<Bits>(r, s.surface.width);
  const bool one_image = !RowsBottomUp(s, r);
  c.surface_to_bitmap();
  c.fifo.wait_for_group(4 * (2 + 1 + PatternWrites(ch) + 3),
                        4 * (2 + 1 + PatternWrites(ch) + (one_image ? 3 : 0)), kClipSub);
  c.write_clip(r.dx, r.dy, r.w, r.h);
  c.fifo.write(kRopSub, 0x300, c.rop_word);
  WriteBrush(c, b, ch, ch.bg_sent());
  if (one_image) WriteImageHeader(c, r, u, 0, r.h);
  SendUploadRows(c, s, r, u, true);
  c.fifo.wait_for_room(4, kPatternSub);
  c.fifo.write(kPatternSub, 0x310, HwBuild<Bits>::kMark);
  c.default_clip();
  c.surface_to_screen();
  return 1;
}

template <int Bits>
uint32_t Expand(HwCall<Bits>& c, const HwSource& s, const HwBrush<Bits>& b, const HwBrushChoice& ch,
                const DrawMode& dm) {
  // A transparent blit leaves the destination under the 1 bits: their colour goes unmarked.
  const bool transparent = dm.bk_mode & dmf::kTransparentBltFlag;
  const uint32_t one = c.tr.colour(dm.bk_color);
  c.surface_to_bitmap();
  c.fifo.wait_for_room(4 * PatternWrites(ch), kPatternSub);
  WriteBrush(c, b, ch, ch.bg_sent());
  SendExpansion(c, s, c.frame->rect, c.mark(c.tr.colour(dm.text_color)),
                transparent ? one & ~HwBuild<Bits>::kMark : c.mark(one));
  if (!ch.opaque) {
    c.fifo.wait_for_room(4, kPatternSub);
    c.fifo.write(kPatternSub, 0x310, HwBuild<Bits>::kMark);
  }
  c.surface_to_screen();
  return 1;
}

}  // namespace

template <int Bits>
uint32_t HwBitBltSrcPat(BlitEnv& env) {
  constexpr uint32_t mask = BlitTraits<Bits>::kPixelMask;
  HwCall<Bits> c(env);
  if (!c.ok()) return 0;
  HeaderInfo info;
  if (const Early e = ClipToHwSource(c, info)) return *e;
  if (!c.clip_to_dest(c.frame->rect, true)) return 1;
  if (c.frame->brush.is_null()) return 0;
  const std::optional<HwBrush<Bits>> b = HwBrush<Bits>::Open(env, c.frame->brush);
  if (!b || b->style() > pb::kStyleLast) return 0;
  const std::optional<DrawMode> dm = ReadDrawMode(env.m(), c.frame->draw_mode);
  if (!dm) return 0;
  HwSource s;
  if (const Early e = SortHwSource(c, info, false, s)) return *e;
  std::optional<HwBrushChoice> ch = SortHwBrush(c, *b, *dm, true);
  if (!ch) return 0;

  // What this entry draws pixel by pixel, and what it draws with two colours besides.
  const uint16_t style = b->style();
  const bool plain = !b->extended() || !(b->u8(pb::kPrivate) & (pb::kPrivateDither | pb::kPrivateColour));
  if (ch->kind == HwBrushKind::ThreeColour) ch->kind = HwBrushKind::Colour;
  if (plain && ch->kind == HwBrushKind::TwoColour && style == pb::kStyleHatched &&
      s.kind == HwSourceKind::Chip && (dm->bk_mode & dmf::kTransparent) &&
      (b->u32(pb::kFgColor) & mask) != (dm->bk_color & mask))
    ch->kind = HwBrushKind::Colour;
  if (plain && ch->kind == HwBrushKind::Colour && style == pb::kStyleHollow &&
      s.kind == HwSourceKind::Mono)
    ch->kind = HwBrushKind::TwoColour;

  // A transparent blit: only the colour expansion leaves the background bits alone; the chip has
  // no colour key for colour sources, and the pixel-by-pixel way none for either.
  if ((dm->bk_mode & dmf::kTransparentBltFlag) &&
      (s.kind != HwSourceKind::Mono || ch->kind == HwBrushKind::Colour))
    return 0xFFFFFFFF;
  if (ch->kind == HwBrushKind::Colour) return PixelPairs(c, s, *b, *dm);
  switch (s.kind) {
    case HwSourceKind::Chip: return Blit(c, s, *b, *ch);
    case HwSourceKind::Memory: return Upload(c, s, *b, *ch);
    case HwSourceKind::Mono: return Expand(c, s, *b, *ch, *dm);
  }
  return 0;
}

template uint32_t HwBitBltSrcPat<8>(BlitEnv&);
template uint32_t HwBitBltSrcPat<16>(BlitEnv&);
template uint32_t HwBitBltSrcPat<32>(BlitEnv&);

}  // namespace kz::gen1
