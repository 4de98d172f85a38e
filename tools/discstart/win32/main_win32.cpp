// discstart.exe: the launcher on the platform's registry, message boxes, loader and processes.
#include <windows.h>

#include "tools/discstart/launcher.h"
#include "tools/discstart/win32/win32_launcher_platform.h"
#include "tools/platform/win32/win32_message_box.h"
#include "tools/platform/win32/win32_registry.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  kz::discstart::Win32LauncherPlatform platform;
  kz::tools::Win32Registry registry;
  kz::tools::Win32MessageBox messages;
  return kz::discstart::Launcher(platform, registry, messages).WinMain();
}
