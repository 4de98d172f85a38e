// The native stand-in's process and loader calls: the launcher's own name, the system folder
// and the OLE library's state come from the command line; changing folders and starting
// programs are printed, not done.
#pragma once

#include <iosfwd>
#include <string>

#include "tools/discstart/launcher_platform.h"

namespace kz::discstart {

enum class OleLibrary { WithDcom, WithoutDcom, Missing };

struct StandinPlatformSettings {
  std::string module_name = "D:\\discstart.exe";
  std::string system_directory = "C:\\WINDOWS\\SYSTEM";
  OleLibrary ole = OleLibrary::WithDcom;
};

class StandinPlatform final : public LauncherPlatform {
 public:
  StandinPlatform(StandinPlatformSettings settings, std::ostream& out)
      : settings_(std::move(settings)), out_(out) {}
  uint32_t module_file_name(char* buffer, uint32_t size) override;
  bool set_current_directory(const char* path) override;
  uint32_t system_directory(char* buffer, uint32_t size) override;
  LibraryHandle load_library(const char* path) override;
  bool has_export(LibraryHandle library, const char* name) override;
  void free_library(LibraryHandle library) override;
  bool create_process(const char* application, const char* command_line,
                      const char* directory) override;

 private:
  StandinPlatformSettings settings_;
  std::ostream& out_;
};

}  // namespace kz::discstart
