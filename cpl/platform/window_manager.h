// Window classes, windows and messages: what the hidden notification window needs.
#pragma once

#include <cstdint>
#include <string_view>

#include "cpl/platform/win_types.h"
#include "cpl/platform/window_procedure.h"

namespace kz::cpl {

// The class of the hidden window: arrow cursor, white stock brush, no icon, no menu, no extra
// bytes.
struct WindowClassDesc {
  std::string_view name;
  uint32_t style = 0;
  WindowProcedure* procedure = nullptr;
  ModuleHandle instance = nullptr;
};

// A top-level window without parent or menu.
struct WindowDesc {
  std::string_view className;
  std::string_view title;
  uint32_t style = 0;
  int32_t x = 0, y = 0, width = 0, height = 0;
  ModuleHandle instance = nullptr;
};

inline const WindowHandle kBroadcastWindow = reinterpret_cast<WindowHandle>(0xFFFF);

class WindowManager {
 public:
  virtual ~WindowManager() = default;
  // RegisterWindowMessageA: 0 when the message cannot be registered.
  virtual uint32_t RegisterWindowMessage(std::string_view name) = 0;
  // RegisterClassA: false when it fails, also when the class exists already.
  virtual bool RegisterClass(const WindowClassDesc& desc) = 0;
  // CreateWindowA: null when it fails.
  virtual WindowHandle CreateWindow(const WindowDesc& desc) = 0;
  virtual intptr_t DefWindowProc(WindowHandle window, uint32_t message, uintptr_t wParam,
                                 intptr_t lParam) = 0;
  virtual intptr_t SendMessage(WindowHandle window, uint32_t message, uintptr_t wParam,
                               intptr_t lParam) = 0;
};

}  // namespace kz::cpl
