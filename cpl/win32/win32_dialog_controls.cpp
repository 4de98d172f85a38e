// The backend of the dialogs' controls, and the decoding of the dialog messages that carry a
// pointer to a platform structure.
#include "cpl/win32/win32_backends.h"
#include "cpl/win32/win32_host.h"

namespace kz::cpl {
namespace {

// A view need not end in a NUL, which the platform's calls require. In a call such as
// Z(text).c_str() the temporary string lives until the full expression ends, hence long enough for
// the call.
std::string Z(std::string_view text) { return std::string(text); }

// The message is sent, not posted: the control has handled it when this returns, so a pointer in
// `lParam` has to stay good only for the call.
LRESULT ToItem(WindowHandle dialog, int32_t id, UINT message, WPARAM wParam, ::LPARAM lParam) {
  return SendDlgItemMessageA(H(dialog), id, message, wParam, lParam);
}

}  // namespace

// The raw parameters are kept for every message; the decoded fields are filled only for the two
// messages below, and only when `lParam` is not null.
DialogMessage DecodeDialogMessage(UINT message, WPARAM wParam, ::LPARAM lParam) {
  DialogMessage m;
  m.message = message;
  m.wParam = wParam;
  m.lParam = lParam;
  if (message == WM_NOTIFY && lParam) m.notifyCode = reinterpret_cast<const NMHDR*>(lParam)->code;
  if (message == WM_DRAWITEM && lParam) {
    // The structure belongs to the sender and is good only while the message is handled, so its
    // fields are copied out.
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    // itemState is a set of flags, so the selected bit is masked out: a button that is both
    // selected and focused still counts as selected.
    m.drawItem = {int32_t(item->CtlID), (item->itemState & ODS_SELECTED) != 0,
                  reinterpret_cast<uintptr_t>(item->hDC), item->rcItem.left, item->rcItem.top,
                  item->rcItem.right, item->rcItem.bottom};
  }
  return m;
}

void Win32DialogControls::SetItemText(WindowHandle dialog, int32_t id, std::string_view text) {
  SetDlgItemTextA(H(dialog), id, Z(text).c_str());
}

void Win32DialogControls::SetWindowText(WindowHandle window, std::string_view text) {
  SetWindowTextA(H(window), Z(text).c_str());
}

// The buffer holds 1023 characters and the NUL; longer text is cut. The count excludes the NUL and
// is 0 on failure, which gives an empty string.
std::string Win32DialogControls::GetItemText(WindowHandle dialog, int32_t id) {
  char buffer[1024];
  UINT n = GetDlgItemTextA(H(dialog), id, buffer, sizeof buffer);
  return std::string(buffer, n);
}

void Win32DialogControls::EnableItem(WindowHandle dialog, int32_t id, bool enable) {
  EnableWindow(GetDlgItem(H(dialog), id), enable);
}

// Sets the state directly and sends the dialog no click notification.
void Win32DialogControls::CheckButton(WindowHandle dialog, int32_t id, bool checked) {
  CheckDlgButton(H(dialog), id, checked ? BST_CHECKED : BST_UNCHECKED);
}

// The third state of a three-state button, BST_INDETERMINATE, reads as not checked.
bool Win32DialogControls::IsButtonChecked(WindowHandle dialog, int32_t id) {
  return IsDlgButtonChecked(H(dialog), id) == BST_CHECKED;
}

void Win32DialogControls::CheckRadioButton(WindowHandle dialog, int32_t first, int32_t last,
                                           int32_t checked) {
  ::CheckRadioButton(H(dialog), first, last, checked);
}

void Win32DialogControls::ComboReset(WindowHandle dialog, int32_t id) {
  ToItem(dialog, id, CB_RESETCONTENT, 0, 0);
}

// Returns the new entry's index, or a negative code (CB_ERR, CB_ERRSPACE) if it was not added.
int32_t Win32DialogControls::ComboAddString(WindowHandle dialog, int32_t id,
                                            std::string_view text) {
  const std::string t = Z(text);
  return int32_t(ToItem(dialog, id, CB_ADDSTRING, 0, reinterpret_cast<::LPARAM>(t.c_str())));
}

void Win32DialogControls::ComboSetItemData(WindowHandle dialog, int32_t id, int32_t index,
                                           uintptr_t data) {
  ToItem(dialog, id, CB_SETITEMDATA, WPARAM(index), ::LPARAM(data));
}

// A bad index gives CB_ERR, which is -1 and arrives here as the largest uintptr_t; stored data of
// that value could not be told from it.
uintptr_t Win32DialogControls::ComboGetItemData(WindowHandle dialog, int32_t id, int32_t index) {
  return uintptr_t(ToItem(dialog, id, CB_GETITEMDATA, WPARAM(index), 0));
}

// An index of -1 clears the selection. The control sends no CBN_SELCHANGE for this message, so
// code that depends on a new selection has to be run by the caller.
void Win32DialogControls::ComboSetSelection(WindowHandle dialog, int32_t id, int32_t index) {
  ToItem(dialog, id, CB_SETCURSEL, WPARAM(index), 0);
}

// CB_ERR, -1, when nothing is selected; check for it before using the result as an index.
int32_t Win32DialogControls::ComboGetSelection(WindowHandle dialog, int32_t id) {
  return int32_t(ToItem(dialog, id, CB_GETCURSEL, 0, 0));
}

int32_t Win32DialogControls::ComboCount(WindowHandle dialog, int32_t id) {
  return int32_t(ToItem(dialog, id, CB_GETCOUNT, 0, 0));
}

// Both limits travel in one parameter, the minimum in the low 16 bits and the maximum in the high
// 16, so each must fit there: 0 and 300 become 0x012C0000. TRUE redraws the control.
void Win32DialogControls::TrackbarSetRange(WindowHandle dialog, int32_t id, int32_t min,
                                           int32_t max) {
  ToItem(dialog, id, TBM_SETRANGE, TRUE, MAKELPARAM(min, max));
}

// Takes effect only on a trackbar with the TBS_AUTOTICKS style. With a range of 0 to 100 and
// `every` at 10, there is a mark at each tenth position.
void Win32DialogControls::TrackbarSetTicFrequency(WindowHandle dialog, int32_t id,
                                                  int32_t every) {
  ToItem(dialog, id, TBM_SETTICFREQ, WPARAM(every), 0);
}

// The control moves a position outside its range to the nearer limit, so the range has to be set
// first.
void Win32DialogControls::TrackbarSetPosition(WindowHandle dialog, int32_t id,
                                              int32_t position) {
  ToItem(dialog, id, TBM_SETPOS, TRUE, position);
}

int32_t Win32DialogControls::TrackbarGetPosition(WindowHandle dialog, int32_t id) {
  return int32_t(ToItem(dialog, id, TBM_GETPOS, 0, 0));
}

void Win32DialogControls::SetUserData(WindowHandle window, intptr_t value) {
  SetWindowLongPtrA(H(window), GWLP_USERDATA, value);
}

// 0 for a window on which no value has been set.
intptr_t Win32DialogControls::GetUserData(WindowHandle window) {
  return GetWindowLongPtrA(H(window), GWLP_USERDATA);
}

// `page` must be the page's own dialog window: its parent is the property sheet, which then marks
// the page as changed and enables the Apply button.
void Win32DialogControls::NotifySheetChanged(WindowHandle page) {
  ::SendMessageA(GetParent(H(page)), PSM_CHANGED, reinterpret_cast<WPARAM>(H(page)), 0);
}

// Paints at once if part of the window is invalid, without waiting for the message queue; with
// nothing invalid it does nothing.
void Win32DialogControls::UpdateWindow(WindowHandle window) { ::UpdateWindow(H(window)); }

// The handler's address travels as the parameter of WM_INITDIALOG, from which ModalDialogProc
// stores it for the messages that follow.
intptr_t Win32DialogControls::RunModal(uint16_t templateId, WindowHandle owner,
                                       PageHandler& handler) {
  return DialogBoxParamA(instance_, MAKEINTRESOURCEA(templateId), H(owner), ModalDialogProc,
                         reinterpret_cast<::LPARAM>(&handler));
}

void Win32DialogControls::EndDialog(WindowHandle dialog, intptr_t result) {
  ::EndDialog(H(dialog), result);
}

// SBM_SETRANGE does not redraw the bar. Calling ScrollSetPosition afterwards does, as it passes
// TRUE for the redraw.
void Win32DialogControls::ScrollSetRange(WindowHandle dialog, int32_t id, int32_t min,
                                         int32_t max) {
  ToItem(dialog, id, SBM_SETRANGE, WPARAM(min), ::LPARAM(max));
}

void Win32DialogControls::ScrollSetPosition(WindowHandle dialog, int32_t id, int32_t position) {
  ToItem(dialog, id, SBM_SETPOS, WPARAM(position), TRUE);
}

int32_t Win32DialogControls::ScrollGetPosition(WindowHandle dialog, int32_t id) {
  return int32_t(ToItem(dialog, id, SBM_GETPOS, 0, 0));
}

// Position and size are pixels in the dialog's client area, not dialog units. For a child window
// the menu parameter carries the control's id, which is how the Scroll methods find the bar later.
// The dialog destroys it along with its other children.
bool Win32DialogControls::CreateScrollBar(WindowHandle dialog, int32_t id, int32_t x, int32_t y,
                                          int32_t width, int32_t height) {
  return CreateWindowExA(0, "scrollbar", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | SBS_HORZ, x,
                         y, width, height, H(dialog), reinterpret_cast<HMENU>(intptr_t(id)),
                         instance_, nullptr) != nullptr;
}

// Turns a control's handle, such as the one WM_HSCROLL carries in `lParam`, back into the id the
// other methods take.
int32_t Win32DialogControls::ControlId(WindowHandle control) { return GetDlgCtrlID(H(control)); }

void Win32DialogControls::SetFocus(WindowHandle dialog, int32_t id) {
  ::SetFocus(GetDlgItem(H(dialog), id));
}

// Marks the whole client area for repainting with its background erased. The painting itself comes
// later, or at once through UpdateWindow.
void Win32DialogControls::Invalidate(WindowHandle window) {
  InvalidateRect(H(window), nullptr, TRUE);
}

}  // namespace kz::cpl
