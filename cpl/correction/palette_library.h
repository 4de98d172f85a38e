// The screen-depth query of the palette library: the only routine of it that runs in this edition.
#pragma once

#include <cstdint>

#include "cpl/platform/screen_caps.h"

namespace kz::cpl {

// BITSPIXEL of a screen device context.
inline int32_t GetScreenBitsPerPixel(ScreenCaps& screen) { return screen.BitsPerPixel(); }

}  // namespace kz::cpl
