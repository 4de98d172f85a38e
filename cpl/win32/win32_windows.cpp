// The backends of window classes, windows and messages, and of property-sheet pages.
#include "cpl/win32/win32_backends.h"
#include "cpl/win32/win32_host.h"

namespace kz::cpl {
namespace {

// A string_view need not end in a zero byte, which the ANSI calls require, so the text is copied.
// A temporary made in a call's argument lives until that call returns.
std::string Z(std::string_view text) { return std::string(text); }
HINSTANCE I(ModuleHandle module) { return reinterpret_cast<HINSTANCE>(module); }

}  // namespace

uint32_t Win32WindowManager::RegisterWindowMessage(std::string_view name) {
  return RegisterWindowMessageA(Z(name).c_str());
}

bool Win32WindowManager::RegisterClass(const WindowClassDesc& desc) {
  // Held in a local because lpszClassName points into it until RegisterClassA returns.
  const std::string name = Z(desc.name);
  procedures_[name] = desc.procedure;  // before any message of a window of the class arrives
  WNDCLASSA windowClass{};
  windowClass.style = desc.style;
  windowClass.lpfnWndProc = ClassWindowProc;
  windowClass.hInstance = I(desc.instance);
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  windowClass.lpszClassName = name.c_str();
  return RegisterClassA(&windowClass) != 0;
}

WindowHandle Win32WindowManager::CreateWindow(const WindowDesc& desc) {
  // The window has no parent, menu or creation parameter. WM_CREATE and other messages reach the
  // window procedure before this call returns, so RegisterClass must have run first.
  return W(CreateWindowExA(0, Z(desc.className).c_str(), Z(desc.title).c_str(), desc.style,
                           desc.x, desc.y, desc.width, desc.height, nullptr, nullptr,
                           I(desc.instance), nullptr));
}

intptr_t Win32WindowManager::DefWindowProc(WindowHandle window, uint32_t message,
                                           uintptr_t wParam, intptr_t lParam) {
  return DefWindowProcA(H(window), message, wParam, lParam);
}

intptr_t Win32WindowManager::SendMessage(WindowHandle window, uint32_t message, uintptr_t wParam,
                                         intptr_t lParam) {
  return SendMessageA(H(window), message, wParam, lParam);
}

void Win32WindowManager::Broadcast(uint32_t message, uintptr_t wParam, intptr_t lParam,
                                   uint32_t timeoutMs) {
  DWORD_PTR ignored = 0;
  // For a broadcast the timeout applies to each top-level window in turn, so the whole call can
  // take far longer than timeoutMs. SMTO_ABORTIFHUNG gives up early on windows that have stopped
  // responding.
  SendMessageTimeoutA(HWND_BROADCAST, message, wParam, lParam, SMTO_ABORTIFHUNG, timeoutMs,
                      &ignored);
}

void Win32WindowManager::SetCapture(WindowHandle window) { ::SetCapture(H(window)); }

// The :: is needed: without it the method would call itself without end.
void Win32WindowManager::ReleaseCapture() { ::ReleaseCapture(); }

void Win32WindowManager::ShowUpArrowCursor() { SetCursor(LoadCursorA(nullptr, IDC_UPARROW)); }

bool Win32WindowManager::GetMessage(QueuedMessage& message) {
  MSG msg{};
  const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
  message = {W(msg.hwnd), msg.message, msg.wParam, msg.lParam, msg.pt.x, msg.pt.y};
  // GetMessageA gives 0 for WM_QUIT and -1 for an error, and both end the caller's loop. The
  // message is filled in before this, so after WM_QUIT its wParam still carries the exit code.
  return got > 0;
}

void Win32WindowManager::DispatchMessage(const QueuedMessage& message) {
  MSG msg{H(message.window), message.message, message.wParam, message.lParam, 0,
          {message.x, message.y}};
  TranslateMessage(&msg);
  DispatchMessageA(&msg);
}

void Win32WindowManager::PostQuit(int32_t exitCode) { PostQuitMessage(exitCode); }

WindowProcedure* Win32WindowManager::ProcedureOf(HWND window) const {
  char name[256];
  int n = GetClassNameA(window, name, sizeof name);
  // If the class name cannot be read, n is 0 and an empty name is looked up. A class that did not
  // come through RegisterClass gives null.
  auto it = procedures_.find(std::string(name, n > 0 ? size_t(n) : 0));
  return it == procedures_.end() ? nullptr : it->second;
}

PageHandle Win32PropertySheets::CreatePage(const PageDescription& page) {
  // titles_ keeps its own copy, so pszTitle does not hang on the caller's description.
  const std::string& title = titles_.emplace_back(page.title);
  PROPSHEETPAGEA sheetPage{};
  // The V1 size tells the common controls library that the structure ends before the members added
  // later, so it does not look for them.
  sheetPage.dwSize = PROPSHEETPAGEA_V1_SIZE;
  sheetPage.dwFlags = page.flags;
  sheetPage.hInstance = I(page.instance);
  sheetPage.pszTemplate = MAKEINTRESOURCEA(page.dialogId);
  if (page.flags & PSP_USEHICON)
    sheetPage.hIcon = LoadIconA(I(page.instance), MAKEINTRESOURCEA(page.iconId));
  sheetPage.pszTitle = title.c_str();
  sheetPage.pfnDlgProc = PageDialogProc(page.row);
  sheetPage.lParam = page.lParam;
  sheetPage.pcRefParent = page.refParent;
  return reinterpret_cast<PageHandle>(CreatePropertySheetPageA(&sheetPage));
}

void Win32PropertySheets::DestroyPage(PageHandle page) {
  DestroyPropertySheetPage(reinterpret_cast<HPROPSHEETPAGE>(page));
}

}  // namespace kz::cpl
