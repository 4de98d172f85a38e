/*
 * Checks writes to the pattern object and unpacks its colour pattern for the raster. The model
 * keeps no state: method() only faults on values or places it cannot serve, and
 * ColourPatternPixels later reads the dwords back from the engine.
 */
#include "sim/chip/gen2_pattern.h"

#include "sim/chip/gen1_raster.h"
#include "sim/machine/fault.h"

namespace kz::sim {

namespace {
constexpr uint16_t kShape = 0x308;

// Where the colour pattern of a pixel size starts, and its end.
uint16_t PixelsAt(uint32_t bytes) { return bytes == 1 ? 0x400 : bytes == 2 ? 0x500 : 0x700; }
}  // namespace

std::array<uint32_t, 64> ColourPatternPixels(const Gen1Engine& e, uint32_t bytes) {
  std::array<uint32_t, 64> px{};
  const uint16_t at = PixelsAt(bytes);
  const uint32_t per = 4 / bytes, bits = 8 * bytes;
  // A 32-bit shift of a 32-bit value is undefined, so the full mask is given apart.
  const uint32_t keep = bytes == 4 ? 0xFFFFFFFFu : (1u << bits) - 1;
  for (uint32_t i = 0; i < 64; ++i) {
    // At 16 bits, pixel 13 lies in method 0x500 + 4 * 6 = 0x518, and its shift of 16 takes the
    // high half.
    const uint32_t d = e.value(kPatternHandle, uint16_t(at + 4 * (i / per)));
    px[i] = d >> (bits * (i % per)) & keep;
  }
  return px;
}

void PatternModel2::method(Gen1Engine&, uint32_t handle, uint16_t method, uint32_t value) {
  if (method == kPatternKind && value != kMonochromePattern && value != kColourPattern)
    fault("chip: pattern object 0x%X: kind %u (1 monochrome, 2 colour)", handle, value);
  if (method == kShape && value > 2)
    fault("chip: pattern object 0x%X: shape %u (0: 8 x 8, 1: 64 x 1, 2: 1 x 64)", handle, value);
  if (method >= 0x400 && method < 0x800 && !(method < 0x440 || (method >= 0x500 && method < 0x580) || method >= 0x700))
    fault("chip: pattern object 0x%X: method 0x%X holds no colour-pattern pixels", handle, method);
}

}  // namespace kz::sim
