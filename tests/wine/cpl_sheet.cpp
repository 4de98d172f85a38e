// The Display control panel's part, for the extension's end-to-end test: loads QVRXCPL.dll, asks
// its class object for the property-sheet extension through DllGetClassObject, lets it add its
// pages and shows them in a property sheet until the sheet is closed. It prints each step.
//
//   cpl_sheet DLL [OPTION]...      the extension as it is: its escapes go to the display driver
//     --driver-standin  the extension's escape 0x80DE calls (and only those) go to a scripted
//                       stand-in of its display driver: KZ_ESCAPE_SCRIPT names the script,
//                       KZ_ESCAPE_LOG the log of the calls
//     --apply           the sheet has an Apply button (the Display control panel's has one)
//     --refuse N        the sheet refuses the page offered N-th (from 0)
//
// The script, one command a line (unlisted commands answer 0):
//   IC <result>                  QR <current rate> <rate>...      MS <result>
//   BV <major> <minor> <sub> <build>   ID <word> <word>   VG <result> <byte 0>
//   TS <result>                  TR <register> <value>   (TW writes change what TR reads)
#include <windows.h>
#include <commctrl.h>
#include <prsht.h>
#include <shlobj.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "escape_standin.h"

namespace {

// {6B2E9A14-3C7D-4F81-A25E-90D4C73B1F68}
const CLSID kExtensionClass = {0x6B2E9A14, 0x3C7D, 0x4F81,
                               {0xA2, 0x5E, 0x90, 0xD4, 0xC7, 0x3B, 0x1F, 0x68}};
const CLSID kForeignClass = {0x6B2E9A14, 0x3C7D, 0x4F81,
                             {0xA2, 0x5E, 0x90, 0xD4, 0xC7, 0x3B, 0x1F, 0x69}};
const IID kIShellPropSheetExt = {0x000214E9, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

void Say(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vprintf(format, args);
  va_end(args);
  std::fflush(stdout);
}

// The pages the sheet took, and the offer it refuses.
struct Offers {
  std::vector<HPROPSHEETPAGE> pages;
  int offered = 0;
  int refuse = -1;
};

BOOL CALLBACK AddPage(HPROPSHEETPAGE page, LPARAM argument) {
  auto* offers = reinterpret_cast<Offers*>(argument);
  if (offers->offered++ == offers->refuse) {
    Say("refused page %d\n", offers->refuse);
    return FALSE;
  }
  offers->pages.push_back(page);
  return TRUE;
}

void PrintTabs(HWND sheet) {
  HWND tabs = PropSheet_GetTabControl(sheet);
  int count = TabCtrl_GetItemCount(tabs);
  for (int i = 0; i < count; ++i) {
    char text[128] = "";
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    SendMessageA(tabs, TCM_GETITEMA, WPARAM(i), LPARAM(&item));
    Say("tab %d \"%s\"\n", i, text);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  bool standin = false, apply = false;
  Offers offers;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--driver-standin") == 0) {
      standin = true;
    } else if (std::strcmp(argv[i], "--apply") == 0) {
      apply = true;
    } else if (std::strcmp(argv[i], "--refuse") == 0 && i + 1 < argc) {
      offers.refuse = std::atoi(argv[++i]);
    } else {
      Say("unknown option %s\n", argv[i]);
      return 2;
    }
  }
  InitCommonControls();
  HMODULE library = LoadLibraryA(argv[1]);
  if (!library) {
    Say("LoadLibrary failed: %lu\n", GetLastError());
    return 1;
  }
  if (standin) {
    char path[MAX_PATH] = "", log[MAX_PATH] = "";
    GetEnvironmentVariableA("KZ_ESCAPE_LOG", log, sizeof log);
    if (!GetEnvironmentVariableA("KZ_ESCAPE_SCRIPT", path, sizeof path) ||
        !LoadEscapeScript(path, log) || !PatchExtEscape(library)) {
      Say("no driver stand-in\n");
      return 1;
    }
    Say("escapes: stand-in\n");
  }
  using GetClassObject = HRESULT(WINAPI*)(REFCLSID, REFIID, void**);
  using CanUnloadNow = HRESULT(WINAPI*)();
  auto get = reinterpret_cast<GetClassObject>(
      reinterpret_cast<void*>(GetProcAddress(library, "DllGetClassObject")));
  auto can_unload = reinterpret_cast<CanUnloadNow>(
      reinterpret_cast<void*>(GetProcAddress(library, "DllCanUnloadNow")));
  if (!get || !can_unload) {
    Say("exports missing\n");
    return 1;
  }
  void* object = nullptr;
  Say("DllGetClassObject(other class) = 0x%08lX\n", get(kForeignClass, IID_IClassFactory, &object));
  IClassFactory* factory = nullptr;
  Say("DllGetClassObject = 0x%08lX\n",
      get(kExtensionClass, IID_IClassFactory, reinterpret_cast<void**>(&factory)));
  if (!factory) return 1;
  IShellPropSheetExt* extension = nullptr;
  Say("CreateInstance = 0x%08lX\n",
      factory->CreateInstance(nullptr, kIShellPropSheetExt, reinterpret_cast<void**>(&extension)));
  if (!extension) return 1;
  std::vector<HPROPSHEETPAGE>& pages = offers.pages;
  Say("AddPages = 0x%08lX\n", extension->AddPages(AddPage, LPARAM(&offers)));
  Say("pages %u\n", unsigned(pages.size()));
  Say("hidden window %s\n", FindWindowA("MyClass", "SortDemo Sample Application") ? "yes" : "no");

  if (!pages.empty()) {
    PROPSHEETHEADERA header{};
    header.dwSize = PROPSHEETHEADERA_V1_SIZE;
    header.dwFlags = PSH_MODELESS | (apply ? 0 : PSH_NOAPPLYNOW);
    header.pszCaption = "Display Properties";
    header.nPages = UINT(pages.size());
    header.phpage = pages.data();
    HWND sheet = reinterpret_cast<HWND>(PropertySheetA(&header));
    PrintTabs(sheet);
    Say("sheet shown\n");
    MSG message;
    while (PropSheet_GetCurrentPageHwnd(sheet) && GetMessageA(&message, nullptr, 0, 0) > 0) {
      if (!PropSheet_IsDialogMessage(sheet, &message)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
      }
    }
    DestroyWindow(sheet);
    Say("sheet closed\n");
  }
  extension->Release();
  factory->Release();
  Say("DllCanUnloadNow = 0x%08lX\n", can_unload());
  return 0;
}
