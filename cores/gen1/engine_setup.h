// Slot 1 (EngineSetup) and slot 2 (EngineReset) of the first generation.
//
// EngineSetup copies the host's HostInitBlock into HwInfoBlock, places BounceBuffer, HwColorTable
// and the glyph slots in the host's notifier area, writes the build's object-graph stream and
// leaves every subchannel bound to its default object; the 8-bit build starts its palette with the
// 20 static colours and builds the inverse colour table. EngineReset writes the reset stream and
// forgets the pointers into host memory. Both answer 1.
#pragma once

#include <cstdint>

#include "cores/gen1/core.h"
#include "sim/machine/regs.h"

namespace kz::gen1 {

// r.frame_pointer: 16:16 pointer of the screen's DIBENGINE header; r.frame_selector: the flags
// (bit 1: leave out the "WND0:" look-up; bit 0, 8-bit build: upload the colour table).
template <int Bits>
uint32_t EngineSetup(Core<Bits>& core, sim::Regs& r);

template <int Bits>
uint32_t EngineReset(Core<Bits>& core, sim::Regs& r);

}  // namespace kz::gen1
