// The disc launcher: offers DCOM when the system lacks it, then starts the installed game or
// its setup. Every question is a Yes/No message box; nothing is reported on failure.
#pragma once

#include <optional>
#include <string>

#include "tools/discstart/launcher_platform.h"
#include "tools/platform/message_box.h"
#include "tools/platform/registry.h"

namespace kz::discstart {

class Launcher {
 public:
  Launcher(LauncherPlatform& platform, tools::RegistryApi& registry,
           tools::MessageBoxApi& messages)
      : platform_(platform), registry_(registry), messages_(messages) {}

  // The program's start; returns 0.
  int WinMain();

 private:
  // 1 to go on, 0 when the DCOM installer has been started and the launcher must end.
  int CheckDCOM();
  bool OleHasCoInitializeEx();
  void WriteRunOnce();
  std::optional<std::string> InstallationPath();
  bool Ask(const char* question);
  void Start(const std::string& folder, const char* program, const char* arguments);

  LauncherPlatform& platform_;
  tools::RegistryApi& registry_;
  tools::MessageBoxApi& messages_;
  std::string own_name_;  // the launcher's full file name
  std::string folder_;    // its folder
};

}  // namespace kz::discstart
