// The page procedures translate dialog messages into handler calls and answer what the handler
// answers; the pages this edition never creates leave every message to the dialog manager.
#include "cpl/frame/page_handler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame_fixture.h"

namespace kz::cpl {
namespace {

// Writes down each call as text, with its arguments, so that one list comparison checks both the
// order and the decoding. Destruction is the exception: it records nothing and answers false,
// which lets the test see a handler's false come back as 0.
class RecordingPage final : public PageHandler {
 public:
  std::vector<std::string> calls;
  bool OnInitDialog(PageContext&, intptr_t p) override { return Note("init " + std::to_string(p)); }
  bool OnPaint(PageContext&) override { return Note("paint"); }
  bool OnSetActive(PageContext&) override { return Note("setactive"); }
  bool OnApply(PageContext&) override { return Note("apply"); }
  bool OnReset(PageContext&) override { return Note("reset"); }
  // Receives the notifications that have no method of their own; activation, Apply and Reset must
  // not arrive here.
  bool OnNotify(PageContext&, int32_t code) override { return Note("notify " + std::to_string(code)); }
  bool OnCommand(PageContext&, int32_t id, int32_t code) override {
    return Note("command " + std::to_string(id) + " " + std::to_string(code));
  }
  bool OnScroll(PageContext&, const ScrollEvent& e) override {
    return Note(std::string(e.vertical ? "vscroll " : "hscroll ") + std::to_string(e.code) + " " +
                std::to_string(e.position));
  }
  bool OnDrawItem(PageContext&, const DrawItem& item) override {
    return Note("draw " + std::to_string(item.controlId) + (item.selected ? " pressed" : ""));
  }
  bool OnDisplayChange(PageContext&) override { return Note("displaychange"); }
  bool OnDestroy(PageContext&) override { return false; }

 private:
  // The constant true lets each handler record and answer in one expression, and the router has to
  // turn it into 1.
  bool Note(std::string call) {
    calls.push_back(std::move(call));
    return true;
  }
};

using PageRoutingTest = test::FrameTest;

// The draw item stays at its defaults, so a test of WM_DRAWITEM must fill it in as well as wParam.
DialogMessage Msg(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0, int32_t code = 0) {
  DialogMessage m;
  m.message = message;
  m.wParam = wParam;
  m.lParam = lParam;
  m.notifyCode = code;
  return m;
}

TEST_F(PageRoutingTest, MessagesBecomeHandlerCalls) {
  RecordingPage page;
  PageContext context{*module, reinterpret_cast<WindowHandle>(0x7000)};
  // Every message goes to the same page object, so its calls pile up in the order they were sent.
  auto route = [&](const DialogMessage& m) { return RoutePageMessage(page, context, m); };
  EXPECT_EQ(route(Msg(WM_INITDIALOG, 0, 1234)), 1);
  EXPECT_EQ(route(Msg(WM_PAINT)), 1);
  EXPECT_EQ(route(Msg(WM_NOTIFY, 0, 0, PSN_SETACTIVE)), 1);
  EXPECT_EQ(route(Msg(WM_NOTIFY, 0, 0, PSN_APPLY)), 1);
  EXPECT_EQ(route(Msg(WM_NOTIFY, 0, 0, PSN_RESET)), 1);
  EXPECT_EQ(route(Msg(WM_NOTIFY, 0, 0, PSN_KILLACTIVE)), 1);
  // The low word 0x0457 is 1111 and the high word is 1; the handler gets the id first and the code
  // second.
  EXPECT_EQ(route(Msg(WM_COMMAND, 0x00010457, 0)), 1);  // notification code 1 of control 1111
  EXPECT_EQ(route(Msg(WM_HSCROLL, 0x00330005, 0)), 1);  // thumb track at 51
  // The high word 0xFFFF must be read as a signed 16-bit number, giving -1 and not 65535.
  EXPECT_EQ(route(Msg(WM_VSCROLL, 0xFFFF0000, 0)), 1);  // the position is signed
  DialogMessage draw = Msg(WM_DRAWITEM, 1227);
  // The recorded id and pressed state come from the draw item, not from wParam.
  draw.drawItem.controlId = 1227;
  draw.drawItem.selected = true;
  EXPECT_EQ(route(draw), 1);
  EXPECT_EQ(route(Msg(WM_DISPLAYCHANGE)), 1);
  EXPECT_EQ(route(Msg(WM_DESTROY)), 0);
  EXPECT_EQ(route(Msg(0x0200)), 0);  // not a page event
  // Thirteen messages leave eleven entries: destruction reaches a handler that records nothing,
  // and 0x0200 reaches none. The deactivation code -201 arrives through the general notification
  // method.
  EXPECT_EQ(page.calls, (std::vector<std::string>{
                            "init 1234", "paint", "setactive", "apply", "reset", "notify -201",
                            "command 1111 1", "hscroll 5 51", "vscroll 0 -1", "draw 1227 pressed",
                            "displaychange"}));
}

TEST_F(PageRoutingTest, ARowPastTheTableAnswersFalse) {
  const auto window = reinterpret_cast<WindowHandle>(0x7000);
  // kPageRows is the first index past the table, and the row 9 further on shows that the bound is
  // a range check, not a test for one value. Answering 0 leaves the message to the dialog manager.
  EXPECT_EQ(module->DispatchPage(kPageRows, window, Msg(WM_PAINT)), 0);
  EXPECT_EQ(module->DispatchPage(kPageRows + 9, window, Msg(WM_INITDIALOG)), 0);
  EXPECT_EQ(module->ActivePage(), PageKind::None);
}

TEST(PageTableRows, DialogsAndKinds) {
  // The order is part of the contract, because pages are dispatched by row number: moving a row
  // would send messages to another page's handler. The loop runs to kPageRows and indexes both
  // tables, so this list must have an entry for each row.
  const std::pair<uint16_t, PageKind> expected[] = {
      {101, PageKind::CardInformation}, {102, PageKind::MonitorControl},
      {175, PageKind::DesktopGamma},    {180, PageKind::VideoChroma},
      {103, PageKind::VirtualDesktop},  {105, PageKind::HardwareAcceleration},
      {204, PageKind::TvOutput}};
  for (size_t row = 0; row < kPageRows; ++row) {
    EXPECT_EQ(PageTable()[row].dialogId, expected[row].first);
    EXPECT_EQ(PageTable()[row].kind, expected[row].second);
  }
}

}  // namespace
}  // namespace kz::cpl
