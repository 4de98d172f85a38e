/*
 * Handles two small modal dialogs: one with colour scroll bars created at run time, and one that
 * only waits to be dismissed. Each scroll event is turned into a bar index, changes that bar's
 * stored value and moves the thumb to match. Both dialogs finish through EndDialog, whose result
 * tells the opener how they were closed.
 */
#include "cpl/pages/further_dialogs.h"

#include <algorithm>

#include "cpl/draw/keyed_bitmap.h"
#include "cpl/pages/desktop_pages_ids.h"
#include "cpl/pages/page_support.h"

namespace kz::cpl {
namespace {

constexpr int32_t kScrollX = 80, kScrollY = 99, kScrollGap = 50;
constexpr int32_t kScrollWidth = 200, kScrollHeight = 20;

}  // namespace

bool CursorColourDialog::OnInitDialog(PageContext& c, intptr_t) {
  DialogControls& controls = PlatformOf(c).controls;
  for (int32_t i = 0; i < kCursorScrollBars; ++i) {
    // The loop index serves as the control id and sets the height: bars 0, 1 and 2 sit at y 99,
    // 149 and 199. A bar that cannot be created is skipped and the others are still tried.
    if (!controls.CreateScrollBar(c.window, i, kScrollX, kScrollY + kScrollGap * i, kScrollWidth,
                                  kScrollHeight))
      continue;
    controls.ScrollSetRange(c.window, i, 0, 255);
    controls.ScrollSetPosition(c.window, i, kCursorStart);
  }
  return true;
}

bool CursorColourDialog::OnPaint(PageContext& c) {
  PaintPicture(PlatformOf(c), c.window, IDB_CURSOR_PICTURE, IDC_CURSOR_PICTURE, kKeyLightGrey);
  return true;
}

bool CursorColourDialog::OnScroll(PageContext& c, const ScrollEvent& event) {
  DialogControls& controls = PlatformOf(c).controls;
  const int32_t id = controls.ControlId(event.control);
  // The id becomes an array index below, so events from other controls are turned away first.
  if (id < 0 || id >= kCursorScrollBars) return false;
  int32_t& value = values_[static_cast<size_t>(id)];
  switch (event.code) {
    case SB_LINELEFT: value -= 1; break;
    case SB_LINERIGHT: value += 1; break;
    case SB_PAGELEFT: value += 15; break;
    case SB_PAGERIGHT: value -= 15; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: value = event.position; break;
    // Other codes leave before the clamp, so neither the value nor the thumb changes.
    default: return false;
  }
  // Stepping right from 255 gives 256, which is brought back to 255.
  value = std::clamp(value, 0, 255);
  controls.ScrollSetPosition(c.window, id, value);
  return true;
}

bool CursorColourDialog::OnCommand(PageContext& c, int32_t id, int32_t) {
  if (id != IDOK && id != IDCANCEL) return false;
  // The button id becomes the dialog's result, so the opener can tell OK from Cancel.
  PlatformOf(c).controls.EndDialog(c.window, id);
  return true;
}

bool CursorColourDialog::OnClose(PageContext& c) {
  PlatformOf(c).controls.EndDialog(c.window, IDCANCEL);
  return true;
}

bool GenericDialog::OnCommand(PageContext& c, int32_t id, int32_t) {
  if (id != IDOK) return false;
  PlatformOf(c).controls.EndDialog(c.window, IDOK);
  return true;
}

// Closing the window gives the same result as the OK button, so this dialog has no cancelled
// outcome.
bool GenericDialog::OnClose(PageContext& c) {
  PlatformOf(c).controls.EndDialog(c.window, IDOK);
  return true;
}

}  // namespace kz::cpl
