/*
 * Turns a raw dialog message into one call on a page handler, and the handler's bool into the
 * dialog result. Route picks the method by message number, and for WM_NOTIFY by the notification
 * code as well, splitting the packed words of wParam and lParam on the way. Messages without a
 * case reach no handler and give 0.
 */
#include "cpl/frame/page_handler.h"

namespace kz::cpl {
namespace {

int32_t LowWord(uintptr_t v) { return static_cast<int32_t>(v & 0xFFFF); }
int32_t HighWord(uintptr_t v) { return static_cast<int32_t>((v >> 16) & 0xFFFF); }

bool Route(PageHandler& h, PageContext& c, const DialogMessage& m) {
  switch (m.message) {
    case WM_INITDIALOG:
      return h.OnInitDialog(c, m.lParam);
    case WM_PAINT:
      return h.OnPaint(c);
    case WM_NOTIFY:
      switch (m.notifyCode) {
        case PSN_SETACTIVE:
          return h.OnSetActive(c);
        case PSN_APPLY:
          return h.OnApply(c);
        case PSN_RESET:
          return h.OnReset(c);
        default:
          return h.OnNotify(c, m.notifyCode);
      }
    case WM_COMMAND:
      return h.OnCommand(c, LowWord(m.wParam), HighWord(m.wParam));
    case WM_HSCROLL:
    case WM_VSCROLL:
      // The cast of the position restores the sign that HighWord's mask removes: 0xFFFF arrives as
      // 65535 and becomes -1.
      return h.OnScroll(c, ScrollEvent{m.message == WM_VSCROLL, LowWord(m.wParam),
                                       static_cast<int16_t>(HighWord(m.wParam)),
                                       reinterpret_cast<WindowHandle>(m.lParam)});
    case WM_DRAWITEM:
      return h.OnDrawItem(c, m.drawItem);
    case WM_DISPLAYCHANGE:
      return h.OnDisplayChange(c);
    case WM_DESTROY:
      return h.OnDestroy(c);
    case WM_CLOSE:
      return h.OnClose(c);
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
      // Coordinates are signed too, as a captured mouse can be left of or above the window: a low
      // word of 0xFFF6 is x = -10.
      return h.OnMouse(c, MouseEvent{m.message, static_cast<int16_t>(LowWord(m.lParam)),
                                     static_cast<int16_t>(HighWord(m.lParam))});
    default:
      return false;
  }
}

}  // namespace

intptr_t RoutePageMessage(PageHandler& handler, PageContext& context,
                          const DialogMessage& message) {
  return Route(handler, context, message) ? 1 : 0;
}

}  // namespace kz::cpl
