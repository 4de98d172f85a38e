// The backends of the driver's escape, the registry, the profile files, the system files, the
// ports, the message boxes and help, the string table, the screen and the debugger.
#include "cpl/win32/win32_backends.h"

namespace kz::cpl {
namespace {

// A temporary made in a call's arguments lasts until that call is over, so its c_str() may be
// passed directly.
std::string Z(std::string_view text) { return std::string(text); }  // NUL-terminated

// Every root other than CurrentConfig maps to the local machine's.
HKEY RootKey(RegRoot root) {
  return root == RegRoot::CurrentConfig ? HKEY_CURRENT_CONFIG : HKEY_LOCAL_MACHINE;
}

// All leaves the switch and shares the last return with any value outside the enumeration.
REGSAM Sam(RegAccess access) {
  switch (access) {
    case RegAccess::Read: return KEY_READ;
    case RegAccess::Write: return KEY_WRITE;
    case RegAccess::All: break;
  }
  return KEY_ALL_ACCESS;
}

HKEY K(RegKey key) { return reinterpret_cast<HKEY>(key); }

}  // namespace

int32_t Win32DriverChannel::Escape(std::span<const uint8_t> in, std::span<uint8_t> out) {
  // The context of the whole screen leads to the display driver.
  HDC dc = ::GetDC(nullptr);
  // A driver asked for no output gets a null pointer with the size 0.
  LPSTR output = out.empty() ? nullptr : reinterpret_cast<LPSTR>(out.data());
  int result = ExtEscape(dc, kDriverEscape, int(in.size()), reinterpret_cast<LPCSTR>(in.data()),
                         int(out.size()), output);
  ::ReleaseDC(nullptr, dc);
  return result;
}

uint32_t Win32DriverChannel::LastError() { return GetLastError(); }

RegStatus Win32Registry::Open(RegRoot root, std::string_view path, RegAccess access,
                              RegKey& key) {
  HKEY opened = nullptr;
  LONG r = RegOpenKeyExA(RootKey(root), Z(path).c_str(), 0, Sam(access), &opened);
  // The caller sees 0 and not a leftover value when the open fails.
  key = r == ERROR_SUCCESS ? reinterpret_cast<RegKey>(opened) : 0;
  return r;
}

RegStatus Win32Registry::Create(RegRoot root, std::string_view path, RegAccess access,
                                RegKey& key) {
  HKEY created = nullptr;
  // Non-volatile, so the key is kept when the system restarts. Missing keys along the path are
  // created too.
  LONG r = RegCreateKeyExA(RootKey(root), Z(path).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                           Sam(access), nullptr, &created, nullptr);
  key = r == ERROR_SUCCESS ? reinterpret_cast<RegKey>(created) : 0;
  return r;
}

RegStatus Win32Registry::Query(RegKey key, std::string_view name, uint32_t& type,
                               std::span<uint8_t> buffer, size_t& size) {
  // The registry call needs a DWORD for the size, so the value is copied in and out around it.
  DWORD t = 0, n = DWORD(size);
  LONG r = RegQueryValueExA(K(key), Z(name).c_str(), nullptr, &t,
                            buffer.empty() ? nullptr : buffer.data(), &n);
  type = t;
  // Copied back on failure as well: with a buffer that is too small the result is ERROR_MORE_DATA
  // and this is the size needed.
  size = n;
  return r;
}

RegStatus Win32Registry::Set(RegKey key, std::string_view name, uint32_t type,
                             std::span<const uint8_t> data) {
  return RegSetValueExA(K(key), Z(name).c_str(), 0, type, data.data(), DWORD(data.size()));
}

RegStatus Win32Registry::DeleteValue(RegKey key, std::string_view name) {
  return RegDeleteValueA(K(key), Z(name).c_str());
}

void Win32Registry::Close(RegKey key) { RegCloseKey(K(key)); }

std::string Win32Profile::GetString(ProfileFile file, std::string_view section,
                                    std::string_view key, std::string_view fallback,
                                    size_t bufferSize) {
  if (bufferSize == 0) return {};
  std::string buffer(bufferSize, '\0');
  // Named copies, since the three strings are used in several branches. Their pointers are never
  // null, so the platform's listing of all sections or keys, asked for by a null name, is not
  // reached.
  const std::string s = Z(section), k = Z(key), f = Z(fallback);
  DWORD n = 0;
  switch (file) {
    case ProfileFile::WinIni:
      n = GetProfileStringA(s.c_str(), k.c_str(), f.c_str(), buffer.data(), DWORD(bufferSize));
      break;
    case ProfileFile::SystemIni:
      // A file name without a path is looked up in the Windows directory.
      n = GetPrivateProfileStringA(s.c_str(), k.c_str(), f.c_str(), buffer.data(),
                                   DWORD(bufferSize), "system.ini");
      break;
    case ProfileFile::DriverIni:
      n = GetPrivateProfileStringA(s.c_str(), k.c_str(), f.c_str(), buffer.data(),
                                   DWORD(bufferSize), Z(kDriverIniName).c_str());
      break;
  }
  // `n` excludes the NUL, so this cuts the unused end. It is still 0 if no case matched, which
  // gives an empty string.
  buffer.resize(n);
  return buffer;
}

bool Win32Profile::WriteString(ProfileFile file, std::string_view section, std::string_view key,
                               std::string_view value) {
  const std::string s = Z(section), k = Z(key), v = Z(value);
  // The same three destinations as in GetString, so what is written for a file is read back from
  // it.
  switch (file) {
    case ProfileFile::WinIni:
      return WriteProfileStringA(s.c_str(), k.c_str(), v.c_str()) != 0;
    case ProfileFile::SystemIni:
      return WritePrivateProfileStringA(s.c_str(), k.c_str(), v.c_str(), "system.ini") != 0;
    case ProfileFile::DriverIni:
      return WritePrivateProfileStringA(s.c_str(), k.c_str(), v.c_str(),
                                        Z(kDriverIniName).c_str()) != 0;
  }
  return false;
}

std::string Win32SystemFiles::SystemDirectory() {
  char buffer[128];
  UINT n = GetSystemDirectoryA(buffer, sizeof buffer);
  // On a buffer that is too small the call returns the size needed, which is not below 128; the
  // test then gives an empty string and not a partial path.
  return n > 0 && n < sizeof buffer ? std::string(buffer, n) : std::string();
}

std::optional<FileVersion> Win32SystemFiles::ProductVersion(std::string_view path) {
  const std::string file = Z(path);
  DWORD ignored = 0;
  DWORD size = GetFileVersionInfoSizeA(file.c_str(), &ignored);
  if (size == 0) return std::nullopt;
  // At most 512 bytes are read. The fixed part of the version data lies at its beginning, and the
  // strings after it are not used here.
  std::string data(size < 512 ? size : 512, '\0');
  if (!GetFileVersionInfoA(file.c_str(), 0, DWORD(data.size()), data.data())) return std::nullopt;
  void* fixed = nullptr;
  UINT length = 0;
  // The path "\\" names that fixed part. The length is checked before the pointer is used as a
  // VS_FIXEDFILEINFO.
  if (!VerQueryValueA(data.data(), "\\", &fixed, &length) || length < sizeof(VS_FIXEDFILEINFO))
    return std::nullopt;
  const auto* info = static_cast<const VS_FIXEDFILEINFO*>(fixed);
  // Copied by value, as `info` points into `data`, which ends with this function. Each half packs
  // two numbers: 4.10.0.1998 is 0x0004000A and 0x000007CE.
  return FileVersion{info->dwProductVersionMS, info->dwProductVersionLS};
}

bool Win32SystemFiles::WriteTextFile(std::string_view path, std::string_view text) {
  // No sharing, so others cannot open the file while it is written; an existing file is emptied
  // first.
  HANDLE file = CreateFileA(Z(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  // A write can succeed with fewer bytes than asked for, so the count is compared as well.
  const bool ok = WriteFile(file, text.data(), DWORD(text.size()), &written, nullptr) &&
                  written == text.size();
  // CloseHandle stands first so that it runs even after a failed write; the other order would skip
  // it and leak the handle.
  return CloseHandle(file) && ok;
}

// The high bit of the version is clear on the NT family: NT 4.0, build 1381, reports 0x05650004,
// which gives false.
bool IsWindows9x() { return (GetVersion() & 0x80000000u) != 0; }

uint8_t Win9xVgaPorts::In(uint16_t port) {
  uint8_t value;
  // `volatile` keeps the compiler from dropping or merging reads, since reading a port can change
  // the device's state. The port goes in DX or, if a constant below 256, in the instruction.
  asm volatile("inb %1, %0" : "=a"(value) : "Nd"(port));
  return value;
}

void Win9xVgaPorts::Out(uint16_t port, uint8_t value) {
  asm volatile("outb %0, %1" : : "a"(value), "Nd"(port));
}

int32_t Win32UserInterface::MessageBox(WindowHandle owner, std::string_view text,
                                       std::optional<std::string_view> caption, uint32_t style) {
  // Both strings are named so that their text lasts through the message box, which returns only
  // once the user has answered.
  const std::string t = Z(text), c = caption ? Z(*caption) : std::string();
  return MessageBoxA(H(owner), t.c_str(), caption ? c.c_str() : nullptr, style);
}

void Win32UserInterface::WinHelp(WindowHandle owner, std::string_view file, uint32_t command,
                                 uintptr_t data) {
  WinHelpA(H(owner), Z(file).c_str(), command, data);
}

void Win32UserInterface::Beep() { ::Beep(0, 0); }

bool Win32UserInterface::EndSession(uint32_t flags) { return ExitWindowsEx(flags, 0) != 0; }

std::string Win32StringResources::Load(uint16_t id, size_t bufferSize) {
  if (bufferSize == 0) return {};
  std::string buffer(bufferSize, '\0');
  int n = LoadStringA(instance_, id, buffer.data(), int(bufferSize));
  // The count excludes the NUL, and 0 means that the string was not found.
  buffer.resize(n > 0 ? size_t(n) : 0);
  return buffer;
}

int32_t Win32ScreenCaps::BitsPerPixel() {
  HDC dc = ::GetDC(nullptr);
  // BITSPIXEL counts the bits of one colour plane; the number of planes is a separate capability.
  int bits = GetDeviceCaps(dc, BITSPIXEL);
  ::ReleaseDC(nullptr, dc);
  return bits;
}

// The text goes out as it is, with no line break added.
void Win32DebugOutput::Write(std::string_view line) { OutputDebugStringA(Z(line).c_str()); }

}  // namespace kz::cpl
