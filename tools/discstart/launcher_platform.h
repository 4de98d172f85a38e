// The process and loader calls the launcher makes, in the shape of the platform's ANSI calls
// (GetModuleFileNameA, SetCurrentDirectoryA, GetSystemDirectoryA, LoadLibraryA, GetProcAddress,
// FreeLibrary, CreateProcessA).
#pragma once

#include <cstdint>

namespace kz::discstart {

using LibraryHandle = uintptr_t;

class LauncherPlatform {
 public:
  virtual ~LauncherPlatform() = default;
  // The program's own full file name: copies at most size bytes and returns how many were
  // copied (0 on failure). A name that does not fit returns size, and need not be terminated.
  virtual uint32_t module_file_name(char* buffer, uint32_t size) = 0;
  virtual bool set_current_directory(const char* path) = 0;
  // The system folder: its length without the NUL, the size needed when the buffer is too
  // small, 0 on failure.
  virtual uint32_t system_directory(char* buffer, uint32_t size) = 0;
  // Loads a library by full file name; 0 when it does not load.
  virtual LibraryHandle load_library(const char* path) = 0;
  // Whether the library exports a procedure of that name.
  virtual bool has_export(LibraryHandle library, const char* name) = 0;
  virtual void free_library(LibraryHandle library) = 0;
  // Starts a program shown normally, with its command line and working folder; the process is
  // not waited for.
  virtual bool create_process(const char* application, const char* command_line,
                              const char* directory) = 0;
};

}  // namespace kz::discstart
