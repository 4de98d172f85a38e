// What the first generation gives the shared offscreen manager: its parameters and its clip reset,
// which goes through the command FIFO.
#pragma once

#include <cstdint>

#include "cores/common/offscreen/offscreen_manager.h"
#include "sim/machine/machine.h"

namespace kz::gen1 {

// The manager's parameters for a build whose bytes per pixel are 1 << shift.
core::OffscreenParams offscreen_params(int shift);

// Subchannel 0's clip back to 2048 x 16384 at the origin, while the heap is built.
void offscreen_reset_clip(sim::Machine& m, uint32_t hw_info);

// Waits until the FIFO reports itself empty (everything written before is done), unless the
// engine has no channel recorded (before the first set-up).
void offscreen_wait_chip(sim::Machine& m, uint32_t hw_info);

}  // namespace kz::gen1
