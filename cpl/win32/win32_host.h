// The library's one module on the Win32 backends, and the procedures the platform calls: one
// dialog procedure per page-table row, the procedure of the modal dialogs, and the window
// procedure of the classes the module registers.
#pragma once

#include "cpl/win32/win32_backends.h"

namespace kz::cpl {

Win32Platform& HostBackends();

// Null for a row beyond the page table.
DLGPROC PageDialogProc(size_t row);
// A modal dialog of a page: its WM_INITDIALOG parameter is the dialog's PageHandler.
INT_PTR CALLBACK ModalDialogProc(HWND window, UINT message, WPARAM wParam, ::LPARAM lParam);
LRESULT CALLBACK ClassWindowProc(HWND window, UINT message, WPARAM wParam, ::LPARAM lParam);

}  // namespace kz::cpl
