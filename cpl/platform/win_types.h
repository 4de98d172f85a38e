// Handles and the numeric constants of the window system that the extension's logic passes
// through its platform interfaces: window messages, property-sheet notifications, message-box
// styles and answers, help commands. The values are the platform's own.
#pragma once

#include <cstdint>

namespace kz::cpl {

struct WindowTag;
using WindowHandle = WindowTag*;  // HWND
struct ModuleTag;
using ModuleHandle = ModuleTag*;  // HINSTANCE of this library

// Window messages.
inline constexpr uint32_t WM_DESTROY = 0x0002;
inline constexpr uint32_t WM_PAINT = 0x000F;
inline constexpr uint32_t WM_CLOSE = 0x0010;
inline constexpr uint32_t WM_DRAWITEM = 0x002B;
inline constexpr uint32_t WM_NOTIFY = 0x004E;
inline constexpr uint32_t WM_DISPLAYCHANGE = 0x007E;
inline constexpr uint32_t WM_INITDIALOG = 0x0110;
inline constexpr uint32_t WM_COMMAND = 0x0111;
inline constexpr uint32_t WM_HSCROLL = 0x0114;
inline constexpr uint32_t WM_VSCROLL = 0x0115;
inline constexpr uint32_t WM_QUIT = 0x0012;
inline constexpr uint32_t WM_KEYDOWN = 0x0100;
inline constexpr uint32_t WM_SYSKEYDOWN = 0x0104;
inline constexpr uint32_t WM_MOUSEMOVE = 0x0200;
inline constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
inline constexpr uint32_t WM_LBUTTONUP = 0x0202;

// Control notifications (the high word of WM_COMMAND's wParam).
inline constexpr int32_t CBN_SELCHANGE = 1;
inline constexpr int32_t EN_CHANGE = 0x0300;

// Property-sheet notification codes (the code of the NMHDR that WM_NOTIFY carries).
inline constexpr int32_t PSN_SETACTIVE = -200;
inline constexpr int32_t PSN_KILLACTIVE = -201;
inline constexpr int32_t PSN_APPLY = -202;
inline constexpr int32_t PSN_RESET = -203;

// Message-box styles and answers.
inline constexpr uint32_t MB_OK = 0x00;
inline constexpr uint32_t MB_OKCANCEL = 0x01;
inline constexpr uint32_t MB_YESNO = 0x04;
inline constexpr uint32_t MB_ICONERROR = 0x10;
inline constexpr uint32_t MB_ICONQUESTION = 0x20;
inline constexpr uint32_t MB_ICONINFORMATION = 0x40;
inline constexpr int32_t IDOK = 1;
inline constexpr int32_t IDCANCEL = 2;
inline constexpr int32_t IDYES = 6;
inline constexpr int32_t IDNO = 7;

// WinHelp command.
inline constexpr uint32_t HELP_CONTENTS = 0x0003;

// Trackbar scroll codes (the low word of WM_HSCROLL's wParam).
inline constexpr int32_t TB_LINEUP = 0;
inline constexpr int32_t TB_LINEDOWN = 1;
inline constexpr int32_t TB_PAGEUP = 2;
inline constexpr int32_t TB_PAGEDOWN = 3;
inline constexpr int32_t TB_THUMBPOSITION = 4;
inline constexpr int32_t TB_THUMBTRACK = 5;
inline constexpr int32_t TB_TOP = 6;
inline constexpr int32_t TB_BOTTOM = 7;
inline constexpr int32_t TB_ENDTRACK = 8;
// Scroll-bar codes (the low word of WM_HSCROLL's wParam); the same numbers as the trackbar's.
inline constexpr int32_t SB_LINELEFT = 0;
inline constexpr int32_t SB_LINERIGHT = 1;
inline constexpr int32_t SB_PAGELEFT = 2;
inline constexpr int32_t SB_PAGERIGHT = 3;
inline constexpr int32_t SB_THUMBPOSITION = 4;
inline constexpr int32_t SB_THUMBTRACK = 5;
inline constexpr int32_t SB_LEFT = 6;
inline constexpr int32_t SB_RIGHT = 7;

// ExitWindowsEx: restart the system.
inline constexpr uint32_t EWX_REBOOT = 0x0002;

// Window class and window styles of the hidden window.
inline constexpr uint32_t CS_VREDRAW = 0x0001;
inline constexpr uint32_t CS_HREDRAW = 0x0002;
inline constexpr uint32_t WS_OVERLAPPEDWINDOW = 0x00CF0000;
inline constexpr int32_t CW_USEDEFAULT = static_cast<int32_t>(0x80000000u);

// Property-sheet page flags.
inline constexpr uint32_t PSP_USEHICON = 0x0002;
inline constexpr uint32_t PSP_USETITLE = 0x0008;
inline constexpr uint32_t PSP_USEREFPARENT = 0x0040;

// Library notification reasons.
inline constexpr uint32_t DLL_PROCESS_DETACH = 0;
inline constexpr uint32_t DLL_PROCESS_ATTACH = 1;

}  // namespace kz::cpl
