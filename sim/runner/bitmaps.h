// Bitmaps that runner calls name: "screen", a memory bitmap or a device bitmap.
#pragma once

#include <cstdint>
#include <string>

#include "sim/runner/session.h"

namespace kz::runner {

// The 16:16 pointer of a bitmap's header by name; fails for a name never created.
uint32_t header_of(Session& s, const std::string& name);

// Whether the host would send a call on this destination to the chip entries: the screen or a
// device bitmap placed in video memory.
bool on_chip(Session& s, uint32_t header);

}  // namespace kz::runner
