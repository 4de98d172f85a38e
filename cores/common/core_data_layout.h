// How the engine divides the core's free data area (image::kCoreData up to image::kCoreDataEnd):
// every part of the engine that keeps records in linear memory owns one fixed range, named here
// by its offset from the start of the area. A new user takes the next range after the last one.
#pragma once

#include <cstdint>

#include "cores/common/image_layout.h"

namespace kz::core::core_data {

// The offscreen heap: its three list heads, the one-dword frame of its near calls and the 256
// OffscreenNode records.
inline constexpr uint32_t kOffscreen = 0x0000;
inline constexpr uint32_t kOffscreenSize = 0x3100;

// The first generation's 16-bit build: the CommandFence word, exchanged with and never read.
inline constexpr uint32_t kCommandFenceWord = kOffscreen + kOffscreenSize;

// Where the next range starts.
inline constexpr uint32_t kNextFree = kCommandFenceWord + 4;

static_assert(image::kCoreData + kNextFree <= image::kCoreDataEnd);

}  // namespace kz::core::core_data
