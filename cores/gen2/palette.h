// The chip's colour table in the second generation, and the pixels it indexes: slot 3 uploads a range of HwColorTable (the
// host has filled it) and waits until the chip has taken it, slot 21 sets the gamma ramp into
// HwColorTable and uploads the whole table, or reads the table back as a ramp. Both work at every
// depth: at 16 and 32 bits the table is the gamma table. Slot 45 retranslates screen pixels after
// a palette change at 8 bits.
#pragma once

#include <cstdint>

#include "sim/machine/machine.h"

namespace kz::gen2 {

template <int Bits>
class Core;

inline constexpr uint32_t kColourTableObject = 0x1F10;

// HwSetPalette, slot 3: frame +0x0A count, +0x0C start (entries). The range is cut at entry 255;
// an empty one sends nothing. The upload follows a notification request on record 0 and the call
// returns once the chip has finished it: the host may rewrite HwColorTable right after. Result 1;
// 0 when the frame cannot be read.
template <int Bits>
uint32_t HwSetPalette(Core<Bits>& core, sim::Regs& r);

// GammaRamp, slot 21 (cores/common/gamma_ramp.h for the frame and the conversion). Setting first
// waits until the chip has finished every earlier command (an upload may still be reading the
// table), then uploads the whole table without waiting for it. Result 1; 0 when the frame, the
// ramp or the table cannot be reached.
template <int Bits>
uint32_t GammaRamp(Core<Bits>& core, sim::Regs& r);

// HwUpdateColors, slot 45 (cores/common/update_colors.h for the frame): at 8 bits, the pixels of a
// screen rectangle, cut to the visible screen, through the translate table: each line is read
// back through the memory-to-memory copy into one half of BounceBuffer at its screen x while the
// other half's line, translated, goes back to the screen as an image. Result 1 (also at 16 and 32
// bits, where nothing is written, and for an empty rectangle); 0 when the frame or the table
// cannot be read.
template <int Bits>
uint32_t HwUpdateColors(Core<Bits>& core, sim::Regs& r);

}  // namespace kz::gen2
