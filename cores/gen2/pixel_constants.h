// The second generation's per-depth pixel constants: PixelMask keeps the bits of a pixel value
// that count, OpaqueMark is ORed into the pattern and colour-expansion colours sent to the chip.
// At 16 bits the pixels are 5-6-5.
#pragma once

#include <cstdint>

namespace kz::gen2 {

constexpr uint32_t PixelMask(int bits) {
  return bits == 8 ? 0xFFu : bits == 16 ? 0xFFFFu : 0x00FFFFFFu;
}
constexpr uint32_t OpaqueMark(int bits) {
  return bits == 8 ? 0xFF00u : bits == 16 ? 0xFFFF0000u : 0xFF000000u;
}

}  // namespace kz::gen2
