// qrax.exe: the utility on the platform's window, registry, message boxes and joystick services.
#include <windows.h>

#include "tools/joycenter/win32/qrax_window.h"
#include "tools/joycenter/win32/win32_joystick.h"
#include "tools/platform/win32/win32_message_box.h"
#include "tools/platform/win32/win32_registry.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  kz::joycenter::Win32Joystick joystick;
  kz::tools::Win32Registry registry;
  kz::tools::Win32MessageBox messages;
  kz::joycenter::TForm1 form(joystick, registry, messages);
  return kz::joycenter::RunQraxWindow(instance, form);
}
