// The bitmaps that calls draw on, by the names the script gave them, as the host knows them.
#pragma once

#include <cstdint>
#include <string>

#include "sim/runner/session.h"

namespace kz::runner {

// The 16:16 header pointer of "screen", a memory bitmap or a device bitmap.
uint32_t header_of(Session& s, const std::string& name);
// Whether the host sends a call on this destination to the chip's entries: the screen, or a
// device bitmap placed in video memory.
bool on_chip(Session& s, uint32_t header);

}  // namespace kz::runner
