// The 8-bit build's colour matching on the host-visible tables: the palette is HwColorTable
// (HostSharedBlock+0x4C), the host's index translation cores/depth8/host_translation.h.
#include "cores/common/host_shared_block.h"
#include "cores/depth8/host_translation.h"
#include "cores/gen1/core.h"

namespace kz::gen1 {

namespace {

depth8::PaletteBytes HwPalette(const core::CoreGlue& glue) {
  return glue.mem().span(glue.shared().u32(core::hsb::kColorTable), 1024).first<1024>();
}

}  // namespace

template <int Bits>
uint8_t Core<Bits>::NearerPaletteEntry(uint32_t rgb, uint8_t a, uint8_t b) const
  requires(Bits == 8)
{
  return depth8::NearerPaletteEntry(HwPalette(glue_), rgb, a, b);
}

template <int Bits>
uint8_t Core<Bits>::RgbToPaletteIndex(uint32_t rgb)
  requires(Bits == 8)
{
  return colour_.RgbToPaletteIndex(rgb, depth8::HostTranslation(glue_, engine_.pixel_mask));
}

template <int Bits>
int Core<Bits>::NearerToBackground(uint32_t index) const
  requires(Bits == 8)
{
  return colour_.NearerToBackground(HwPalette(glue_), index);
}

template uint8_t Core<8>::NearerPaletteEntry(uint32_t, uint8_t, uint8_t) const;
template uint8_t Core<8>::RgbToPaletteIndex(uint32_t);
template int Core<8>::NearerToBackground(uint32_t) const;

}  // namespace kz::gen1
