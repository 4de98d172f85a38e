// The Wine harness of the pages and dialogs that this edition of the extension does not create:
// the extension's module and Win32 backends linked into this program with the extension's
// resources, the scripted driver stand-in in place of the display driver's escapes, and the
// page table's rows shown in a property sheet, or one of the further dialogs run.
//
//   cpl_pages --rows ROW...     the pages of those page-table rows (2 to 5) in a sheet
//   cpl_pages --dialog ID       the dialog 104 (cursor colour) or 110 (generic OK), modal
//
// KZ_ESCAPE_SCRIPT and KZ_ESCAPE_LOG as for cpl_sheet. It prints each step.
// The extension's own headers first: they name the platform's constants before its headers do.
#include "cpl/win32/win32_host.h"
#include "cpl/dll/module_host.h"
#include "cpl/pages/further_dialogs.h"
#include "escape_standin.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The title string of each row's tab.
uint16_t TitleOf(size_t row) {
  switch (row) {
    case 2: return 534;
    case 3: return 563;
    case 4: return 577;
    case 5: return 576;
    default: return 533;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  InitCommonControls();
  HMODULE self = GetModuleHandleA(nullptr);
  char script[MAX_PATH] = "", log[MAX_PATH] = "";
  GetEnvironmentVariableA("KZ_ESCAPE_LOG", log, sizeof log);
  if (!GetEnvironmentVariableA("KZ_ESCAPE_SCRIPT", script, sizeof script) ||
      !LoadEscapeScript(script, log) || !PatchExtEscape(self)) {
    std::printf("no driver stand-in\n");
    return 1;
  }
  kz::cpl::HostBackends().instance = self;
  kz::cpl::ExtensionModule& module = kz::cpl::HostModule();
  module.OnLibraryNotification(DLL_PROCESS_ATTACH,
                               reinterpret_cast<kz::cpl::ModuleHandle>(self));

  if (std::strcmp(argv[1], "--dialog") == 0) {
    const auto id = static_cast<uint16_t>(std::atoi(argv[2]));
    kz::cpl::CursorColourDialog cursor;
    kz::cpl::GenericDialog generic;
    kz::cpl::PageHandler& handler =
        id == 104 ? static_cast<kz::cpl::PageHandler&>(cursor) : generic;
    const intptr_t result = kz::cpl::HostBackends().controls.RunModal(id, nullptr, handler);
    std::printf("dialog %u = %d\n", id, int(result));
    if (id == 104)
      std::printf("values %d %d %d\n", cursor.values()[0], cursor.values()[1],
                  cursor.values()[2]);
    std::fflush(stdout);
    return 0;
  }
  if (std::strcmp(argv[1], "--rows") != 0) return 2;
  std::vector<HPROPSHEETPAGE> pages;
  for (int i = 2; i < argc; ++i) {
    const size_t row = size_t(std::atoi(argv[i]));
    if (auto page = module.MakePage(row, TitleOf(row)))
      pages.push_back(reinterpret_cast<HPROPSHEETPAGE>(page));
  }
  std::printf("pages %u\n", unsigned(pages.size()));
  if (pages.empty()) return 1;
  PROPSHEETHEADERA header{};
  header.dwSize = PROPSHEETHEADERA_V1_SIZE;
  header.dwFlags = PSH_MODELESS;
  header.pszCaption = "Display Properties";
  header.nPages = UINT(pages.size());
  header.phpage = pages.data();
  HWND sheet = reinterpret_cast<HWND>(PropertySheetA(&header));
  std::printf("sheet shown\n");
  std::fflush(stdout);
  MSG message;
  // PropSheet_GetCurrentPageHwnd and PropSheet_IsDialogMessage, by their messages.
  while (SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0) &&
         ::GetMessageA(&message, nullptr, 0, 0) > 0) {
    if (!SendMessageA(sheet, PSM_ISDIALOGMESSAGE, 0, reinterpret_cast<::LPARAM>(&message))) {
      TranslateMessage(&message);
      ::DispatchMessageA(&message);
    }
  }
  DestroyWindow(sheet);
  std::printf("sheet closed\n");
  std::fflush(stdout);
  return 0;
}
