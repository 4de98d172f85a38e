/*
 * Passes the launcher's platform calls on to the ANSI Win32 functions and reduces their results to
 * plain integers and bools, so that callers need no Windows types.
 */
#include "tools/discstart/win32/win32_launcher_platform.h"

#include <windows.h>

#include <string>

namespace kz::discstart {

namespace {
HMODULE H(LibraryHandle library) { return reinterpret_cast<HMODULE>(library); }
}  // namespace

uint32_t Win32LauncherPlatform::module_file_name(char* buffer, uint32_t size) {
  // The null module stands for the running program's own executable.
  return GetModuleFileNameA(nullptr, buffer, size);
}

bool Win32LauncherPlatform::set_current_directory(const char* path) {
  return SetCurrentDirectoryA(path) != 0;
}

uint32_t Win32LauncherPlatform::system_directory(char* buffer, uint32_t size) {
  return GetSystemDirectoryA(buffer, size);
}

LibraryHandle Win32LauncherPlatform::load_library(const char* path) {
  // A failed load gives a null module, which becomes the 0 that callers test for.
  return reinterpret_cast<LibraryHandle>(LoadLibraryA(path));
}

bool Win32LauncherPlatform::has_export(LibraryHandle library, const char* name) {
  return GetProcAddress(H(library), name) != nullptr;
}

void Win32LauncherPlatform::free_library(LibraryHandle library) { FreeLibrary(H(library)); }

bool Win32LauncherPlatform::create_process(const char* application, const char* command_line,
                                           const char* directory) {
  std::string line = command_line;  // the call may write into its command line
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  // Without this flag the wShowWindow value is ignored.
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOW;
  PROCESS_INFORMATION process{};
  // Naming the application separately keeps the system from working out the program from the
  // command line; FALSE keeps this process's handles from being inherited.
  if (!CreateProcessA(application, line.data(), nullptr, nullptr, FALSE, 0, nullptr, directory,
                      &startup, &process))
    return false;
  // Closing both handles only gives up this process's hold on them; the started program runs on.
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

}  // namespace kz::discstart
