// The host of the library on Windows: the module and its backends live from the process attach
// until the library is unloaded; DllMain hands the load notifications to the module.
#include "cpl/win32/win32_host.h"

#include <utility>

#include "cpl/dll/module_host.h"

namespace kz::cpl {
namespace {

// The order of the members matters: the module is built from the bundle over `backends`, so these
// come first, and they are destroyed after it.
struct Host {
  Win32Platform backends;
  ExtensionModule module{backends.platform()};
};

// Built at the first call, which DllMain makes, and shared by all the procedures below.
Host& TheHost() {
  static Host host;
  return host;
}

// The platform passes a dialog procedure no row number, so each row gets its own instance with the
// row compiled in.
template <size_t Row>
INT_PTR CALLBACK PageProc(HWND window, UINT message, WPARAM wParam, ::LPARAM lParam) {
  return TheHost().module.DispatchPage(Row, W(window),
                                       DecodeDialogMessage(message, wParam, lParam));
}

template <size_t... Rows>
constexpr std::array<DLGPROC, sizeof...(Rows)> PageProcs(std::index_sequence<Rows...>) {
  return {PageProc<Rows>...};
}

// Entry i holds PageProc<i>, so the table's index is the row.
constexpr auto kPageProcs = PageProcs(std::make_index_sequence<kPageRows>());

}  // namespace

ExtensionModule& HostModule() { return TheHost().module; }
Win32Platform& HostBackends() { return TheHost().backends; }

DLGPROC PageDialogProc(size_t row) { return row < kPageProcs.size() ? kPageProcs[row] : nullptr; }

INT_PTR CALLBACK ModalDialogProc(HWND window, UINT message, WPARAM wParam, ::LPARAM lParam) {
  if (message == WM_INITDIALOG) SetWindowLongPtrA(window, DWLP_USER, lParam);
  auto* handler = reinterpret_cast<PageHandler*>(GetWindowLongPtrA(window, DWLP_USER));
  // Messages sent ahead of WM_INITDIALOG, such as WM_SETFONT, find no handler yet; FALSE leaves
  // them to the default handling.
  if (!handler) return FALSE;
  PageContext context{TheHost().module, W(window)};
  return RoutePageMessage(*handler, context, DecodeDialogMessage(message, wParam, lParam));
}

// The lookup is repeated for each message, and a window whose class has no procedure gets the
// default behaviour.
LRESULT CALLBACK ClassWindowProc(HWND window, UINT message, WPARAM wParam, ::LPARAM lParam) {
  if (WindowProcedure* procedure = TheHost().backends.windows.ProcedureOf(window))
    return procedure->HandleMessage(W(window), message, wParam, lParam);
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace kz::cpl

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  kz::cpl::Win32Platform& backends = kz::cpl::HostBackends();
  // Must precede the notification below, so that the module's handling of the attach already finds
  // the handle in the backends.
  if (reason == DLL_PROCESS_ATTACH) backends.instance = instance;
  return kz::cpl::HostModule().OnLibraryNotification(
      reason, reinterpret_cast<kz::cpl::ModuleHandle>(instance));
}
