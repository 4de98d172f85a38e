// The 8-bit build's colour matching on the host-visible tables (cores/depth8/host_tables.h).
#include "cores/depth8/host_tables.h"
#include "cores/gen1/core.h"

namespace kz::gen1 {

using depth8::HostTranslation;
using depth8::HwPalette;

// The palette view is rebuilt from the glue on each call; no engine_ state is used.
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
  // pixel_mask is part of what slot 1 sets up, so the engine must be ready first. The matcher also
  // holds a cached colour between calls, hence no const.
  return colour_.RgbToPaletteIndex(rgb, HostTranslation(glue_, engine_.pixel_mask));
}

template <int Bits>
int Core<Bits>::NearerToBackground(uint32_t index) const
  requires(Bits == 8)
{
  return colour_.NearerToBackground(HwPalette(glue_), index);
}

// core.cpp instantiates Core<8> without seeing these bodies; its calls to RgbToPaletteIndex link
// through the instantiations here.
template uint8_t Core<8>::NearerPaletteEntry(uint32_t, uint8_t, uint8_t) const;
template uint8_t Core<8>::RgbToPaletteIndex(uint32_t);
template int Core<8>::NearerToBackground(uint32_t) const;

}  // namespace kz::gen1
