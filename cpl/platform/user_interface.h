// Message boxes, the help viewer, the beep and the restart of the system.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "cpl/platform/win_types.h"

namespace kz::cpl {

class UserInterface {
 public:
  virtual ~UserInterface() = default;
  // MessageBoxA: `caption` none is a box without a caption of its own. Returns IDOK, IDCANCEL,
  // IDYES or IDNO.
  virtual int32_t MessageBox(WindowHandle owner, std::string_view text,
                             std::optional<std::string_view> caption, uint32_t style) = 0;
  // WinHelpA.
  virtual void WinHelp(WindowHandle owner, std::string_view file, uint32_t command,
                       uintptr_t data) = 0;
  // Beep(0, 0).
  virtual void Beep() = 0;
  // ExitWindowsEx(flags, 0): asks the system to end the session (EWX_REBOOT restarts it);
  // false when the system refuses. (Not named after the call: the platform's header defines
  // ExitWindows as a macro of two arguments.)
  virtual bool EndSession(uint32_t flags) = 0;
};

}  // namespace kz::cpl
