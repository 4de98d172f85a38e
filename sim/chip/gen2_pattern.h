// The pattern object of the second generation's engine (0x1050, on subchannel 6 by default): the
// first generation's monochrome pattern (gen1_raster.h: 0x308 the shape, 0x310 the colour of the
// 0 bits, 0x314 that of the 1 bits, 0x318 and 0x31C the 64 bits), and an 8 x 8 colour pattern.
//
// - 0x30C the kind: 1 the monochrome pattern (the default), 2 the colour pattern; any other value
//   is a fault.
// - The colour pattern's 64 pixels, pixel (x & 7, y & 7) at index 8 * (y & 7) + (x & 7), in the
//   methods of the destination's pixel size: 16 dwords from 0x400 at 8 bits (four pixels a dword),
//   32 from 0x500 at 16 bits (two), 64 from 0x700 at 32 bits (one); a dword's low bits hold the
//   pixel of the lower index. Its pixels are drawn as they are (no opaque mark), aligned to the
//   destination surface's coordinates as the monochrome pattern is.
// The raster (gen1_raster.h) reads the pattern when an operation starts, the colour pattern when
// the kind is 2.
#pragma once

#include <array>
#include <cstdint>

#include "sim/chip/gen1_engine.h"

namespace kz::sim {

inline constexpr uint16_t kPatternKind = 0x30C;
inline constexpr uint32_t kMonochromePattern = 1, kColourPattern = 2;

// The colour pattern's 64 pixels for a destination of `bytes` bytes a pixel, as the pattern object
// holds them.
std::array<uint32_t, 64> ColourPatternPixels(const Gen1Engine& e, uint32_t bytes);

class PatternModel2 : public ObjectModel {
 public:
  void method(Gen1Engine& engine, uint32_t handle, uint16_t method, uint32_t value) override;
};

}  // namespace kz::sim
