// What the second generation gives the shared offscreen manager: its parameters (32-byte
// alignment, video memory up to 32 MiB, its HwInfoBlock's fields), its clip reset and chip wait,
// which go through the command ring, and slots 22 and 23, which hand raw blocks of video memory
// to the host.
#pragma once

#include <cstdint>

#include "cores/common/offscreen/offscreen_manager.h"
#include "sim/machine/machine.h"

namespace kz::gen2 {

template <int Bits>
class Core;

// The manager's parameters for a build whose bytes per pixel are 1 << shift.
core::OffscreenParams offscreen_params(int shift);

// Subchannel 0's clip back to the origin, 2048 wide and as high as the lines of video memory
// HwInfoBlock+0x02 now holds, while the heap is built.
void offscreen_reset_clip(sim::Machine& m, uint32_t hw_info);

// Waits until the chip has done everything written before (a notification on record 0 after a
// NoOperation), unless the engine has no notifier records recorded (before set-up, after reset).
void offscreen_wait_chip(sim::Machine& m, uint32_t hw_info);

// OffscreenAllocForHost (slot 22): a raw block of `size` bytes; its offset from the start of
// video memory, or 0. OffscreenFreeForHost (slot 23): gives back the raw block at `offset`; 1, or
// 0 when no block that slot 22 handed out starts there.
uint32_t OffscreenAllocForHost(core::OffscreenManager& o, const core::RecordView& hw, uint32_t size);
uint32_t OffscreenFreeForHost(core::OffscreenManager& o, sim::Machine& m, const core::RecordView& hw,
                              uint32_t offset);

// Registers slots 22 and 23.
template <int Bits>
void install_raw_blocks(Core<Bits>& core);

}  // namespace kz::gen2
