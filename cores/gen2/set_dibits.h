// SetDIBitsToDevice of the second generation (slot 36): the same frame, header checks, band and
// clip arithmetic, row conversions and run-length walk as the first generation's
// (cores/common/dib), written as commands into the ring for the second generation's objects.
//
// What each build sends:
// - 1 bpp: the colour expansion on subchannel 5 (its clip, the two table colours with the opaque
//   mark, the sizes and the point), then each line's dwords unchanged, four to a command.
// - 4 bpp, and 8 bpp unless a single line of at most 32 pixels (rounded up to 4): the indexed image
//   0x1E00 on subchannel 4, whose colour table the processor writes into the host's index buffer
//   (HwInfoBlock+0x50) at +0x800; the DIB's bytes go unchanged, one dword a command. Before it
//   rewrites that table the core waits until the chip has finished every earlier command (a
//   notification on record 0): an image still queued reads its colours from there.
//   16-bit build: the entries by the table rule (each channel less 4, green less 2, when above
//   that, then cut to 5-6-5's bits: (4, 2, 4) gives black, white gives 0x00F8FCF8); 32-bit build:
//   the entries as they are.
// - 8 bpp, one line of at most 32 pixels: the image from the processor, two 5-6-5 pixels (16-bit
//   build, by truncation) or one 8-8-8 pixel (32-bit build) a dword.
// - 16 bpp: the pixels unchanged: a 5-6-5 DIB through 0x1300 (16-bit build) or 0x1600 (32-bit
//   build), a 5-5-5 DIB through 0x1680; the chip widens what is not the screen's format.
// - 24 and 32 bpp: by truncation to 5-6-5 through 0x1300 (16-bit build); at 32 bits a 24-bit DIB
//   goes one pixel a dword through 0x1300, a 32-bit DIB is written into video memory by the
//   processor once the chip has finished every earlier command.
// - 8-bit build: no indexed image; indices (the colour table's, the host's lpColorInfo table for
//   16-bit pixels, or the colour match) through 0x1300 four to a dword, except an 8-bit DIB of more
//   than one line or of a line wider than 64 pixels, which the processor writes into video memory
//   after the chip has finished; a single line narrower than 67 pixels keeps its left clip a
//   multiple of 4.
// - Run-length-encoded DIBs: every run a horizontal line of the line object 0x1100 on subchannel
//   2, colours by the run-length rule (16-bit build: each channel less 4 when above 4, red and
//   blue to 5 bits and green to 6; 32-bit build: the entry; 8-bit build: the index).
// Pixel data goes four dwords to a command, the rest one dword each. Results as the first
// generation's: the line count L, 0, -1, -2 (8-bit build, a 5-6-5 DIB without the host's table).
#pragma once

#include <cstdint>

#include "sim/machine/machine.h"

namespace kz::gen2 {

template <int Bits>
class Core;

template <int Bits>
uint32_t HwSetDIBitsToDevice(Core<Bits>& core, sim::Regs& r);

}  // namespace kz::gen2
