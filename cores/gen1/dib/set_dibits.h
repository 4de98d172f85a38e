// SetDIBitsToDevice of the first generation (slot 36): the scan lines of a device-independent
// bitmap onto the screen or a device bitmap in video memory. The processor converts the DIB's
// pixels to the build's and feeds them to the chip: 1-bit DIBs through colour expansion, the
// others as an image from the processor, except that 8-bit DIBs of more than one short line are
// written into video memory directly once the FIFO is empty. Run-length-encoded DIBs are
// decoded by the processor and drawn as runs of the line object.
//
// Answers the number of lines drawn (also when the left clip leaves nothing of them), 0 when
// nothing is drawn or an argument is unusable, -1 when the DIB's format is refused (bit-field
// masks, headers smaller than 40 bytes, unknown compressions, RLE with the wrong depth or
// top-down), and in the 8-bit build -2 for a 5-6-5 DIB without the host's translate table.
#pragma once

#include <cstdint>

#include "cores/gen1/blit/blit_env.h"
#include "cores/gen1/dib/dib_build.h"

namespace kz::gen1 {

template <int Bits>
uint32_t HwSetDIBitsToDevice(BlitEnv& env, const ColourMatch& match);

}  // namespace kz::gen1
