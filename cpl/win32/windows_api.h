// The platform's headers for the backends, after the extension's own interfaces. Those name
// their constants as the platform does (WM_PAINT, MB_OK, ERROR_SUCCESS, ...) with the same
// values, so they come first and the platform's macros of the same names then stand for the same
// numbers. The platform also defines macros for the ANSI and wide forms of calls that share a
// name with interface methods (MessageBox, LoadBitmap, CreateWindow, ...): they are undefined
// here, and the backends call the ANSI forms by their own names.
#pragma once

#include "cpl/frame/page_handler.h"
#include "cpl/platform/platform.h"

#include <windows.h>
#include <commctrl.h>
#include <prsht.h>

#undef CreateWindow
#undef DispatchMessage
#undef GetMessage
#undef DefWindowProc
#undef LoadBitmap
#undef MessageBox
#undef RegisterClass
#undef RegisterWindowMessage
#undef SendMessage
#undef SetWindowText
#undef WinHelp
