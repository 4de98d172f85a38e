// The palette of the first generation's 8-bit build: slot 3 uploads a range of HwColorTable (which
// the host has filled) to the chip's colour-table object; slot 45 retranslates the pixels of a
// screen rectangle through a table of new indices, each line read back into one half of
// BounceBuffer while the other half's line goes back to the screen as an image.
#pragma once

#include <cstdint>

#include "cores/common/entry_glue.h"
#include "sim/machine/machine.h"

namespace kz::gen1 {
class Fifo;
}

namespace kz::depth8 {

inline constexpr uint32_t kColourTableObject = 0x1F10;

// HwSetPalette, slot 3: frame +0x0A count, +0x0C start (entries). The range is cut to the 256
// entries of the table; nothing is uploaded for an empty one. Result 1.
uint32_t HwSetPalette(core::CoreGlue& glue, gen1::Fifo& fifo, sim::Regs& r);

// HwUpdateColors, slot 45: frame +0x06 lpTranslate (256 words, the low byte of word i the new
// index of i), +0x0A height, +0x0C width, +0x0E y, +0x10 x. The rectangle is cut to the visible
// screen (an empty one answers 1); no readable table answers 0, a line that one half of
// BounceBuffer cannot hold at its screen alignment -1. Result 1; the free count stored back is
// at most that of an empty FIFO.
uint32_t HwUpdateColors(core::CoreGlue& glue, gen1::Fifo& fifo, sim::Regs& r);

}  // namespace kz::depth8
