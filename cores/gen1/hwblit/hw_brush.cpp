/*
 * Reads a brush record from host memory and turns it into what the drawing code needs. Open checks
 * the record once and keeps its linear address, which later reads use without another check.
 * SortHwBrush picks the kind and colours; for a monochrome brush it first has
 * take_drawmode_colours store new colours in the record, then reads them back. WritePattern sends
 * a two-colour result to the chip, and BrushRow packs colour pixels for streaming.
 */
#include "cores/gen1/hwblit/hw_brush.h"

#include <algorithm>

#include "cores/common/host_access.h"
#include "cores/gen1/hwblit/hw_stream.h"

namespace kz::gen1 {

namespace pb = core::pbrush;

template <int Bits>
std::optional<HwBrush<Bits>> HwBrush<Bits>::Open(BlitEnv& env, sim::FarPtr16 p) {
  // The 8-bit build asks for at least 0x9A bytes, so that the third colour at 0x99 can be read
  // too.
  const uint32_t size = std::max(pb::size(Bits / 8), Bits == 8 ? pbrush8::kSize : 0u);
  const sim::Machine& m = env.m();
  const std::optional<uint32_t> at = core::Reach(m, p, size, sim::Access::Read);
  if (p.is_null() || !at) return std::nullopt;
  HwBrush b;
  b.mem_ = &env.mem();
  b.m_ = &m;
  b.ptr_ = p;
  b.at_ = *at;
  return b;
}

template <int Bits>
uint64_t HwBrush<Bits>::rows() const {
  const uint32_t base = style() == pb::kStylePattern ? pb::kMonoRows : pb::kMaskRows;
  uint64_t q = 0;
  for (uint32_t r = 0; r < 8; ++r) q |= uint64_t(u8(base + pb::kRowStride * r)) << (8 * r);
  return q;
}

template <int Bits>
bool HwBrush<Bits>::take_drawmode_colours(const DrawMode& dm) const {
  constexpr uint32_t mask = BlitTraits<Bits>::kPixelMask;
  // Open asked for read access only, so write access is tested here, before either colour changes.
  if (!m_->desc.writable(ptr_.sel)) return false;
  const uint32_t bk = dm.bk_color & mask, text = dm.text_color & mask;
  mem_->write32(at_ + pb::kFgColor, bk);
  mem_->write32(at_ + pb::kBgColor, text);
  // A solid brush needs both fields equal: a first row of zeros means 0 bits and takes the text
  // colour, any other first row takes the background colour.
  if (flags() & pb::kSolid) {
    if (u8(pb::kMonoRows) == 0) mem_->write32(at_ + pb::kFgColor, text);
    else mem_->write32(at_ + pb::kBgColor, bk);
  }
  return true;
}

template <int Bits>
std::optional<HwBrushChoice> SortHwBrush(HwCall<Bits>& c, const HwBrush<Bits>& b,
                                         const DrawMode& dm, bool mono_styles_with_1) {
  HwBrushChoice ch;
  ch.opaque = dm.bk_mode & core::drawmode::kOpaque;
  ch.rows = b.rows();
  const uint8_t flags = b.flags();
  const uint16_t style = b.style();
  // Dithered and three-colour brushes return before the monochrome rule, so their records are not
  // written; a three-colour one leaves fg and bg at 0.
  if (b.extended()) {
    const uint8_t priv = uint8_t(b.u8(pb::kPrivate));
    if (priv & pb::kPrivateDither) {
      ch.kind = HwBrushKind::TwoColour;
      ch.opaque = true;
      ch.fg = c.mark(c.tr.colour(b.u16(pb::kDitherColor)));  // the high word of dword +0x0A
      ch.bg = c.mark(c.tr.colour(b.u32(pb::kBgColor)));
      return ch;
    }
    if (priv & pb::kPrivateColour) {
      ch.kind = HwBrushKind::ThreeColour;
      return ch;
    }
  }
  const bool mono = (flags & pb::kMonoPattern) &&
                    (style == pb::kStyleSolid || style >= pb::kStylePattern ||
                     (mono_styles_with_1 && style == pb::kStyleHollow));
  if (mono) {
    if (!b.take_drawmode_colours(dm)) return std::nullopt;
    ch.opaque = true;
  }
  if (flags & pb::kSolid) ch.kind = HwBrushKind::Solid;
  else if (mono || style == pb::kStyleHatched) ch.kind = HwBrushKind::TwoColour;
  else ch.kind = HwBrushKind::Colour;
  // Must follow take_drawmode_colours, whose new values are read back here.
  ch.fg = c.mark(c.tr.colour(b.u32(pb::kFgColor)));
  ch.bg = c.mark(c.tr.colour(b.u32(pb::kBgColor)));
  return ch;
}

// Sends five methods of 4 bytes, so the caller must have waited for 20 bytes.
template <int Bits>
void WritePattern(HwCall<Bits>& c, uint64_t rows, uint32_t fg, uint32_t bg) {
  c.fifo.write(kPatternSub, 0x308, 0);
  c.fifo.write(kPatternSub, 0x318, uint32_t(rows));
  c.fifo.write(kPatternSub, 0x31C, uint32_t(rows >> 32));
  c.fifo.write(kPatternSub, 0x314, fg);
  c.fifo.write(kPatternSub, 0x310, bg);
}

template <int Bits>
std::vector<uint32_t> BrushRow(const HwBrush<Bits>& b, int32_t x, int32_t y, int32_t n) {
  // A negative n gives an empty row. Columns wrap at 8: x = 6 and n = 4 take columns 6, 7, 0 and
  // 1.
  std::vector<uint32_t> px(size_t(std::max(n, 0)));
  for (size_t i = 0; i < px.size(); ++i) px[i] = b.pixel(x + int32_t(i), y);
  return PackPixels<Bits>(px.data(), px.size());
}

#define KZ_INSTANTIATE(B)                                                                    \
  template class HwBrush<B>;                                                                 \
  template std::optional<HwBrushChoice> SortHwBrush<B>(HwCall<B>&, const HwBrush<B>&,        \
                                                       const DrawMode&, bool);               \
  template void WritePattern<B>(HwCall<B>&, uint64_t, uint32_t, uint32_t);                   \
  template std::vector<uint32_t> BrushRow<B>(const HwBrush<B>&, int32_t, int32_t, int32_t);
KZ_INSTANTIATE(8)
KZ_INSTANTIATE(16)
KZ_INSTANTIATE(32)
#undef KZ_INSTANTIATE

}  // namespace kz::gen1
