// The controls of a dialog or property page, reached by the dialog's window and a control id:
// texts, enabling, check and radio boxes, drop-down lists, trackbars, and the page's link to its
// property sheet.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "cpl/platform/win_types.h"

namespace kz::cpl {

class PageHandler;

class DialogControls {
 public:
  virtual ~DialogControls() = default;

  virtual void SetItemText(WindowHandle dialog, int32_t id, std::string_view text) = 0;
  // The text of a window itself: a dialog's caption (SetWindowTextA).
  virtual void SetWindowText(WindowHandle window, std::string_view text) = 0;
  virtual std::string GetItemText(WindowHandle dialog, int32_t id) = 0;
  virtual void EnableItem(WindowHandle dialog, int32_t id, bool enable) = 0;

  // Check boxes and radio buttons.
  virtual void CheckButton(WindowHandle dialog, int32_t id, bool checked) = 0;
  virtual bool IsButtonChecked(WindowHandle dialog, int32_t id) = 0;
  virtual void CheckRadioButton(WindowHandle dialog, int32_t first, int32_t last,
                                int32_t checked) = 0;

  // Drop-down lists (combo boxes); an index of -1 is no entry.
  virtual void ComboReset(WindowHandle dialog, int32_t id) = 0;
  virtual int32_t ComboAddString(WindowHandle dialog, int32_t id, std::string_view text) = 0;
  virtual void ComboSetItemData(WindowHandle dialog, int32_t id, int32_t index,
                                uintptr_t data) = 0;
  virtual uintptr_t ComboGetItemData(WindowHandle dialog, int32_t id, int32_t index) = 0;
  virtual void ComboSetSelection(WindowHandle dialog, int32_t id, int32_t index) = 0;
  virtual int32_t ComboGetSelection(WindowHandle dialog, int32_t id) = 0;
  virtual int32_t ComboCount(WindowHandle dialog, int32_t id) = 0;

  // Trackbars.
  virtual void TrackbarSetRange(WindowHandle dialog, int32_t id, int32_t min, int32_t max) = 0;
  virtual void TrackbarSetTicFrequency(WindowHandle dialog, int32_t id, int32_t every) = 0;
  virtual void TrackbarSetPosition(WindowHandle dialog, int32_t id, int32_t position) = 0;
  virtual int32_t TrackbarGetPosition(WindowHandle dialog, int32_t id) = 0;

  // Scroll-bar controls (SBM_SETRANGE, SBM_SETPOS, SBM_GETPOS), and a scroll bar made as a
  // visible child of the dialog with a tab stop at a rectangle in pixels (CreateWindowA of class
  // "scrollbar", SBS_HORZ); false when it cannot be made.
  virtual void ScrollSetRange(WindowHandle dialog, int32_t id, int32_t min, int32_t max) = 0;
  virtual void ScrollSetPosition(WindowHandle dialog, int32_t id, int32_t position) = 0;
  virtual int32_t ScrollGetPosition(WindowHandle dialog, int32_t id) = 0;
  virtual bool CreateScrollBar(WindowHandle dialog, int32_t id, int32_t x, int32_t y,
                               int32_t width, int32_t height) = 0;
  // The id of a control window (GetDlgCtrlID); the keyboard focus to a control (SetFocus); a
  // window to be painted again, its background erased (InvalidateRect).
  virtual int32_t ControlId(WindowHandle control) = 0;
  virtual void SetFocus(WindowHandle dialog, int32_t id) = 0;
  virtual void Invalidate(WindowHandle window) = 0;

  // The window's user data (GWL_USERDATA).
  virtual void SetUserData(WindowHandle window, intptr_t value) = 0;
  virtual intptr_t GetUserData(WindowHandle window) = 0;

  // PSM_CHANGED to the sheet that holds `page`.
  virtual void NotifySheetChanged(WindowHandle page) = 0;
  virtual void UpdateWindow(WindowHandle window) = 0;
  // A modal dialog of the module's template `templateId`, owned by `owner`, whose messages go
  // to `handler` (RoutePageMessage) until EndDialog; returns the EndDialog result.
  virtual intptr_t RunModal(uint16_t templateId, WindowHandle owner, PageHandler& handler) = 0;
  virtual void EndDialog(WindowHandle dialog, intptr_t result) = 0;
};

}  // namespace kz::cpl
