// The page model: each property page (and each dialog of a page) is a handler with one method
// per event it reacts to. A page's dialog procedure only translates the window messages into
// these calls (RoutePageMessage); a handler that does not override an event leaves it to the
// dialog manager by answering FALSE.
#pragma once

#include <cstdint>

#include "cpl/platform/win_types.h"

namespace kz::cpl {

class ExtensionModule;

// What a handler works with: the module-wide state and platform, and the page's own window.
struct PageContext {
  ExtensionModule& module;
  WindowHandle window;
};

// WM_DRAWITEM of an owner-drawn control, decoded by the platform.
struct DrawItem {
  int32_t controlId = 0;
  bool selected = false;  // the button is pressed
  uintptr_t deviceContext = 0;
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// WM_HSCROLL / WM_VSCROLL: the scroll code, the position carried with it and the control.
struct ScrollEvent {
  bool vertical = false;
  int32_t code = 0;
  int32_t position = 0;
  WindowHandle control = nullptr;
};

// WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP: the message and the point in the window's client
// coordinates (signed 16-bit halves of lParam).
struct MouseEvent {
  uint32_t message = 0;
  int32_t x = 0, y = 0;
};

// One dialog message as the platform hands it on: the raw message and, for the messages whose
// lParam points at a platform structure, the decoded content.
struct DialogMessage {
  uint32_t message = 0;
  uintptr_t wParam = 0;
  intptr_t lParam = 0;
  int32_t notifyCode = 0;  // WM_NOTIFY: the code of the notification header
  DrawItem drawItem;       // WM_DRAWITEM
};

class PageHandler {
 public:
  virtual ~PageHandler() = default;

  // Each answers the dialog procedure's result: true for TRUE.
  virtual bool OnInitDialog(PageContext&, intptr_t /*parameter*/) { return false; }
  virtual bool OnPaint(PageContext&) { return false; }
  virtual bool OnSetActive(PageContext&) { return false; }  // PSN_SETACTIVE
  virtual bool OnApply(PageContext&) { return false; }      // PSN_APPLY
  virtual bool OnReset(PageContext&) { return false; }      // PSN_RESET, the sheet's Cancel
  virtual bool OnNotify(PageContext&, int32_t /*code*/) { return false; }  // other WM_NOTIFY
  virtual bool OnCommand(PageContext&, int32_t /*id*/, int32_t /*code*/) { return false; }
  virtual bool OnScroll(PageContext&, const ScrollEvent&) { return false; }
  virtual bool OnDrawItem(PageContext&, const DrawItem&) { return false; }
  virtual bool OnDisplayChange(PageContext&) { return false; }
  virtual bool OnDestroy(PageContext&) { return false; }
  virtual bool OnClose(PageContext&) { return false; }
  virtual bool OnMouse(PageContext&, const MouseEvent&) { return false; }
};

// The dialog procedure: calls the handler's method for `message` and answers TRUE or FALSE.
intptr_t RoutePageMessage(PageHandler& handler, PageContext& context,
                          const DialogMessage& message);

}  // namespace kz::cpl
