// The scripted stand-in of the extension's display driver (see escape_standin.h).
#include "escape_standin.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kDriverEscape = 0x80DE;

// The scripted display driver.
struct Driver {
  // Values by two-letter command; a later line for the same command replaces the earlier one. TR
  // lines go to the registers instead.
  std::map<std::string, std::vector<long>> script;
  std::map<unsigned, unsigned> registers;  // of the TV encoder
  std::string log;
};
// One instance for the process, because the replaced function's signature leaves no room for a
// context argument.
Driver driver;

// Opens and closes the file for each line, so what was logged is on disk even if the process ends
// abruptly.
void Log(const std::string& line) {
  if (driver.log.empty()) return;
  if (FILE* f = std::fopen(driver.log.c_str(), "ab")) {
    std::fprintf(f, "%s\n", line.c_str());
    std::fclose(f);
  }
}

// Values left out of a script line read as 0.
long Value(const std::vector<long>& v, size_t i) { return i < v.size() ? v[i] : 0; }

int WINAPI StandinExtEscape(HDC dc, int escape, int inSize, LPCSTR in, int outSize, LPSTR out) {
  if (escape != kDriverEscape) return ExtEscape(dc, escape, inSize, in, outSize, out);
  std::string command = inSize >= 2 ? std::string(in, 2) : std::string();
  auto* o = reinterpret_cast<unsigned char*>(out);
  // Indexing adds an empty list for an unlisted command, which makes its result 0.
  const std::vector<long>& s = driver.script[command];
  char line[128];
  int result = int(Value(s, 0));
  // The first value is the result; up to eight more become little-endian words. With "QR 60 60
  // 300" the result is 60 and the bytes are 3C 00 2C 01. Words beyond the list keep what the
  // caller had there.
  if (command == "QR" && outSize >= 16) {
    for (size_t i = 1; i < s.size() && i <= 8; ++i) {
      o[2 * (i - 1)] = uint8_t(s[i]);
      o[2 * (i - 1) + 1] = uint8_t(s[i] >> 8);
    }
  } else if (command == "BV" && outSize >= 4) {
    // Here the values start at index 0, since the result is fixed at 1.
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
    // The output buffer also carries input: the register number is in its first two bytes and the
    // value goes into the third.
    unsigned reg = o[0] | o[1] << 8;
    o[2] = uint8_t(driver.registers[reg]);
    std::snprintf(line, sizeof line, "TR %u -> %u", reg, o[2]);
    Log(line);
    return 1;
  } else if (command == "TW" && outSize >= 4) {
    unsigned reg = o[0] | o[1] << 8;
    // Stored under the same key that TR reads, so a later TR returns this byte.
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
    // Copied bytewise because the value's address in the caller's buffer need not be aligned.
    std::memcpy(&value, in + 4, 4);
    std::snprintf(line, sizeof line, "SM %u %d", unsigned(uint8_t(in[2]) | uint8_t(in[3]) << 8),
                  value);
    Log(line);
    return 1;
  }
  // Commands that did not return above end here, including those whose buffer was too small to
  // fill.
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
    // Base 0 accepts decimal and 0x hexadecimal; a leading 0 means octal.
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
    // Module names in import tables vary in case, so the comparison ignores it.
    if (lstrcmpiA(reinterpret_cast<char*>(base + import->Name), library) != 0) continue;
    // The loader overwrites FirstThunk with addresses, so names come from the parallel
    // OriginalFirstThunk array; both pointers must advance together.
    auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + import->OriginalFirstThunk);
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + import->FirstThunk);
    for (; names->u1.AddressOfData; ++names, ++slots) {
      // An import by ordinal has no name entry to follow.
      if (names->u1.Ordinal & IMAGE_ORDINAL_FLAG) continue;
      auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      if (std::strcmp(reinterpret_cast<char*>(byName->Name), name) != 0) continue;
      DWORD old;
      // The slot may lie in a read-only page, so it is made writable for the store and its
      // protection then put back.
      VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &old);
      slots->u1.Function = reinterpret_cast<DWORD_PTR>(replacement);
      VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, old, &old);
      return true;
    }
  }
  return false;
}

}  // namespace

// The log path must not be null, as it is assigned to a string; pass an empty one for no log.
bool LoadEscapeScript(const char* path, const char* log) {
  driver.log = log;
  return LoadScript(path);
}

// Affects only calls made through this module's import table; an address obtained with
// GetProcAddress bypasses it.
bool PatchExtEscape(HMODULE module) {
  return PatchImport(module, "gdi32.dll", "ExtEscape", reinterpret_cast<void*>(StandinExtEscape));
}
