// Slot 1 (EngineSetup) and slot 2 (EngineReset) of the second generation.
//
// EngineSetup copies the host's HostInitBlock into HwInfoBlock, points the HostSharedBlock at
// HwColorTable (and at 8 bits at the two translate tables) in the staging buffer, clears the
// notifier records, writes the object-graph stream into the command ring and waits until the chip
// has done it, and prepares the colours: at 8 bits the static colours (uploaded when flag bit 0
// asks) and the inverse colour table, at 16 and 32 bits the host's colour entries. EngineReset
// writes the removal stream and forgets the pointers into host memory. Both answer 1.
#pragma once

#include <cstdint>

#include "cores/gen2/core.h"
#include "sim/machine/regs.h"

namespace kz::gen2 {

// r.frame_pointer: 16:16 pointer of the screen's DIBENGINE header; r.frame_selector: the flags
// (bit 0, 8 bits: upload the palette; bit 1: do not create the surfaces object 0x1F00).
template <int Bits>
uint32_t EngineSetup(Core<Bits>& core, sim::Regs& r);

template <int Bits>
uint32_t EngineReset(Core<Bits>& core, sim::Regs& r);

}  // namespace kz::gen2
