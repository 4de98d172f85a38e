// The gamma ramp of the first generation's 16- and 32-bit builds (slot 21): HwColorTable holds it
// and the colour-table object takes it to the chip.
#pragma once

#include <cstdint>

#include "cores/common/entry_glue.h"
#include "cores/gen1/fifo.h"

namespace kz::gen1 {

// GammaRamp: frame +0x06 a 16:16 pointer to the caller's ramp (red, green and blue, 256 16-bit
// values each), +0x0A non-zero to set it, 0 to read it back. Setting keeps the top byte of each
// value and uploads the whole table; reading gives each byte back as the high byte of its value.
// Result 1; 0 when the frame, the ramp or the table cannot be reached as the direction needs.
uint32_t GammaRamp(core::CoreGlue& glue, Fifo& fifo, sim::Regs& r);

}  // namespace kz::gen1
