// Capabilities of the screen device (GetDeviceCaps on a screen device context).
#pragma once

#include <cstdint>

namespace kz::cpl {

class ScreenCaps {
 public:
  virtual ~ScreenCaps() = default;
  virtual int32_t BitsPerPixel() = 0;  // BITSPIXEL
};

}  // namespace kz::cpl
