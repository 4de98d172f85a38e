// What the logic hands the window system in place of a window or dialog procedure.
#pragma once

#include <cstdint>

#include "cpl/platform/win_types.h"

namespace kz::cpl {

class WindowProcedure {
 public:
  virtual intptr_t HandleMessage(WindowHandle window, uint32_t message, uintptr_t wParam,
                                 intptr_t lParam) = 0;

 protected:
  ~WindowProcedure() = default;
};

}  // namespace kz::cpl
