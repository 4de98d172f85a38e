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

// One message taken from the thread's queue (MSG): the cursor's screen position when it was
// posted comes with it.
struct QueuedMessage {
  WindowHandle window = nullptr;
  uint32_t message = 0;
  uintptr_t wParam = 0;
  intptr_t lParam = 0;
  int32_t x = 0, y = 0;  // pt
};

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
  // The message to every top-level window, each given at most `timeoutMs` and none waited on
  // that does not answer (SendMessageTimeoutA to HWND_BROADCAST, SMTO_ABORTIFHUNG).
  virtual void Broadcast(uint32_t message, uintptr_t wParam, intptr_t lParam,
                         uint32_t timeoutMs) = 0;
  // The mouse to one window (SetCapture, ReleaseCapture), and the up-arrow cursor (SetCursor).
  virtual void SetCapture(WindowHandle window) = 0;
  virtual void ReleaseCapture() = 0;
  virtual void ShowUpArrowCursor() = 0;
  // The thread's message queue: the next message, waited for (GetMessageA; false on WM_QUIT),
  // handed to its window (TranslateMessage, DispatchMessageA), and WM_QUIT posted again
  // (PostQuitMessage).
  virtual bool GetMessage(QueuedMessage& message) = 0;
  virtual void DispatchMessage(const QueuedMessage& message) = 0;
  virtual void PostQuit(int32_t exitCode) = 0;
};

}  // namespace kz::cpl
