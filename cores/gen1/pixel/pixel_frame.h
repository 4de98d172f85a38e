// The HostFrames of Pixel and ScanLR, and the build's PixelMask and pixel answers.
#pragma once

#include <cstdint>
#include <optional>

#include "cores/gen1/blit/blit_traits.h"
#include "sim/machine/far_ptr.h"
#include "sim/machine/machine.h"

namespace kz::gen1 {

struct PixelCall {
  sim::FarPtr16 dest;
  sim::FarPtr16 draw_mode;  // Pixel: null to read
  int32_t x = 0, y = 0;
  uint32_t colour = 0;      // dwPhysColor
  uint16_t style = 0;       // ScanLR
};

// ScanLR: +0x06 wStyle, +0x08 dwPhysColor, +0x0C wY, +0x0E wX, +0x10 lpDestDev.
std::optional<PixelCall> ReadScanFrame(sim::Machine& m, const sim::Regs& r);
// Pixel: +0x06 lpDrawMode, +0x0A dwPhysColor, +0x0E wY, +0x10 wX, +0x12 lpDestDev.
std::optional<PixelCall> ReadPixelFrame(sim::Machine& m, const sim::Regs& r);

// A pixel read's answer: the value with bit 31 set (the 8-bit build sets the whole top byte).
template <int Bits>
constexpr uint32_t PixelAnswer(uint32_t v) {
  return v | (Bits == 8 ? 0xFF000000u : 0x80000000u);
}

// Where ScanLR stops from x, walking in the style's direction over `width` pixels; `hit(x)`
// tells whether the pixel at x is the one looked for. -1 when none is.
template <class Hit>
uint32_t ScanWalk(int32_t x, int32_t width, uint16_t style, Hit hit) {
  const int32_t dx = style & 2 ? -1 : 1;
  for (; x >= 0 && x < width; x += dx)
    if (hit(x)) return uint32_t(x);
  return 0xFFFFFFFF;
}

// The DRAWMODE's ROP2 code, 0 when the record cannot be read.
uint32_t ReadRop2(sim::Machine& m, sim::FarPtr16 draw_mode);

}  // namespace kz::gen1
