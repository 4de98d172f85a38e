// The three pages of a module whose driver passes every gate, and the dialog messages a test
// sends them: the page procedure of a row, or a modal dialog's handler, in the platform's terms.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "cpl/driver/driver_registry.h"
#include "frame_fixture.h"

namespace kz::cpl::test {

// Leaves notifyCode and drawItem at their defaults; the helpers below fill them where a message
// needs them.
inline DialogMessage Message(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0) {
  DialogMessage m;
  m.message = message;
  m.wParam = wParam;
  m.lParam = lParam;
  return m;
}
// The code goes into its own field, so no notification structure has to exist behind lParam.
inline DialogMessage Notify(int32_t code) {
  DialogMessage m = Message(WM_NOTIFY);
  m.notifyCode = code;
  return m;
}
// Packs the notification code above the control id: id 1111 with code 1 gives 0x00010457. The
// 16-bit cast keeps a negative id from spilling into the code.
inline DialogMessage Command(int32_t id, int32_t code = 0) {
  return Message(WM_COMMAND, static_cast<uintptr_t>(code) << 16 | static_cast<uint16_t>(id));
}
// The position passes through 16 bits, so -1 becomes 0xFFFF in the high word and the code below it
// stays intact.
inline DialogMessage Scroll(int32_t code, int32_t position = 0) {
  return Message(WM_HSCROLL, static_cast<uintptr_t>(static_cast<uint16_t>(position)) << 16 |
                                 static_cast<uint16_t>(code));
}
inline DialogMessage DrawPad(int32_t id, bool pressed) {
  DialogMessage m = Message(WM_DRAWITEM, static_cast<uintptr_t>(id));
  m.drawItem.controlId = id;
  m.drawItem.selected = pressed;
  return m;
}

// Version 4.4.0 lets the pages be created, which the constructor checks before a derived fixture
// sends them messages.
class PageTest : public FrameTest {
 protected:
  static inline const WindowHandle kPage = reinterpret_cast<WindowHandle>(0x7100);
  static inline const WindowHandle kDialog = reinterpret_cast<WindowHandle>(0x7200);

  PageTest() {
    DriverWithVersion(4, 4, 0);
    uint32_t count = 0;
    EXPECT_TRUE(module->CreateExtensionPages(count));
  }

  intptr_t Send(size_t row, const DialogMessage& m) { return module->DispatchPage(row, kPage, m); }
  // A modal dialog has no row in the page table, so its handler is called through the router
  // directly, with a context that lasts for this one message.
  intptr_t SendDialog(PageHandler& dialog, const DialogMessage& m) {
    PageContext context{*module, kDialog};
    return RoutePageMessage(dialog, context, m);
  }
  // Indexing the map adds a missing control, so one that was never set reads as an empty text, or
  // as unchecked below.
  std::string Text(int32_t id, WindowHandle w = kPage) { return f.controls.texts[{w, id}]; }
  bool Checked(int32_t id, WindowHandle w = kPage) { return f.controls.checks[{w, id}]; }
  std::optional<std::string> DriverValue(DriverKeyKind kind, std::string_view name) {
    return f.registry.Text(RegRoot::LocalMachine, DriverKeyPath(kind), name);
  }
  void SetDriverValue(DriverKeyKind kind, std::string_view name, std::string_view text) {
    f.registry.SetText(RegRoot::LocalMachine, DriverKeyPath(kind), name, text);
  }
};

}  // namespace kz::cpl::test
