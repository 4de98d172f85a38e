// LauncherPlatform on the platform's process and loader calls.
#pragma once

#include "tools/discstart/launcher_platform.h"

namespace kz::discstart {

// Holds no data of its own: the handle that load_library returns is what ties that call to later
// has_export and free_library calls. Each text buffer is passed together with its size.
class Win32LauncherPlatform final : public LauncherPlatform {
 public:
  uint32_t module_file_name(char* buffer, uint32_t size) override;
  bool set_current_directory(const char* path) override;
  uint32_t system_directory(char* buffer, uint32_t size) override;
  LibraryHandle load_library(const char* path) override;
  bool has_export(LibraryHandle library, const char* name) override;
  void free_library(LibraryHandle library) override;
  bool create_process(const char* application, const char* command_line,
                      const char* directory) override;
};

}  // namespace kz::discstart
