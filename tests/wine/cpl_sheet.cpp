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

namespace {

// {6B2E9A14-3C7D-4F81-A25E-90D4C73B1F68}
const CLSID kExtensionClass = {0x6B2E9A14, 0x3C7D, 0x4F81,
                               {0xA2, 0x5E, 0x90, 0xD4, 0xC7, 0x3B, 0x1F, 0x68}};
const CLSID kForeignClass = {0x6B2E9A14, 0x3C7D, 0x4F81,
                             {0xA2, 0x5E, 0x90, 0xD4, 0xC7, 0x3B, 0x1F, 0x69}};
const IID kIShellPropSheetExt = {0x000214E9, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr int kDriverEscape = 0x80DE;

void Say(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vprintf(format, args);
  va_end(args);
  std::fflush(stdout);
}

// The scripted display driver.
struct Driver {
  std::map<std::string, std::vector<long>> script;
  std::map<unsigned, unsigned> registers;  // of the TV encoder
  std::string log;
};
Driver driver;

void Log(const std::string& line) {
  if (driver.log.empty()) return;
  if (FILE* f = std::fopen(driver.log.c_str(), "ab")) {
    std::fprintf(f, "%s\n", line.c_str());
    std::fclose(f);
  }
}

long Value(const std::vector<long>& v, size_t i) { return i < v.size() ? v[i] : 0; }

int WINAPI StandinExtEscape(HDC dc, int escape, int inSize, LPCSTR in, int outSize, LPSTR out) {
  if (escape != kDriverEscape) return ExtEscape(dc, escape, inSize, in, outSize, out);
  std::string command = inSize >= 2 ? std::string(in, 2) : std::string();
  auto* o = reinterpret_cast<unsigned char*>(out);
  const std::vector<long>& s = driver.script[command];
  char line[128];
  int result = int(Value(s, 0));
  if (command == "QR" && outSize >= 16) {
    for (size_t i = 1; i < s.size() && i <= 8; ++i) {
      o[2 * (i - 1)] = uint8_t(s[i]);
      o[2 * (i - 1) + 1] = uint8_t(s[i] >> 8);
    }
  } else if (command == "BV" && outSize >= 4) {
    for (int i = 0; i < 4; ++i) o[i] = uint8_t(Value(s, size_t(i)));
    result = 1;
  } else if (command == "ID" && outSize >= 4) {
    for (int i = 0; i < 2; ++i) {
      o[2 * i] = uint8_t(Value(s, size_t(i)));
      o[2 * i + 1] = uint8_t(Value(s, size_t(i)) >> 8);
    }
    result = 1;
  } else if (command == "VG" && outSize >= 1) {
    o[0] = uint8_t(Value(s, 1));
  } else if (command == "TR" && outSize >= 4) {
    unsigned reg = o[0] | o[1] << 8;
    o[2] = uint8_t(driver.registers[reg]);
    std::snprintf(line, sizeof line, "TR %u -> %u", reg, o[2]);
    Log(line);
    return 1;
  } else if (command == "TW" && outSize >= 4) {
    unsigned reg = o[0] | o[1] << 8;
    driver.registers[reg] = o[2];
    std::snprintf(line, sizeof line, "TW %u %u", reg, o[2]);
    Log(line);
    return 1;
  } else if (command == "TC" && outSize >= 1) {
    std::snprintf(line, sizeof line, "TC %c", o[0]);
    Log(line);
    return 1;
  } else if (command == "SM" && inSize >= 8) {
    int32_t value;
    std::memcpy(&value, in + 4, 4);
    std::snprintf(line, sizeof line, "SM %u %d", unsigned(uint8_t(in[2]) | uint8_t(in[3]) << 8),
                  value);
    Log(line);
    return 1;
  }
  std::snprintf(line, sizeof line, "%s -> %d", command.c_str(), result);
  Log(line);
  return result;
}

bool LoadScript(const char* path) {
  std::ifstream in(path);
  if (!in) return false;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string command;
    if (!(words >> command)) continue;
    std::vector<long> values;
    for (std::string w; words >> w;) values.push_back(std::strtol(w.c_str(), nullptr, 0));
    if (command == "TR")
      driver.registers[unsigned(Value(values, 0))] = unsigned(Value(values, 1));
    else
      driver.script[command] = values;
  }
  return true;
}

// Points the module's import of `name` from `library` at `replacement`.
bool PatchImport(HMODULE module, const char* library, const char* name, void* replacement) {
  auto* base = reinterpret_cast<BYTE*>(module);
  auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(
      base + reinterpret_cast<IMAGE_DOS_HEADER*>(base)->e_lfanew);
  const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  for (auto* import = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress);
       import->Name; ++import) {
    if (lstrcmpiA(reinterpret_cast<char*>(base + import->Name), library) != 0) continue;
    auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + import->OriginalFirstThunk);
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + import->FirstThunk);
    for (; names->u1.AddressOfData; ++names, ++slots) {
      if (names->u1.Ordinal & IMAGE_ORDINAL_FLAG) continue;
      auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      if (std::strcmp(reinterpret_cast<char*>(byName->Name), name) != 0) continue;
      DWORD old;
      VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &old);
      slots->u1.Function = reinterpret_cast<DWORD_PTR>(replacement);
      VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, old, &old);
      return true;
    }
  }
  return false;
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
    driver.log = log;
    if (!GetEnvironmentVariableA("KZ_ESCAPE_SCRIPT", path, sizeof path) || !LoadScript(path) ||
        !PatchImport(library, "gdi32.dll", "ExtEscape",
                     reinterpret_cast<void*>(StandinExtEscape))) {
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
