// TForm1: the behaviour of the utility's window. A window backend builds the window from
// kForm1 and kForm1Controls and hands clicks and keys here; the form closing ends the program.
#pragma once

#include <string_view>

#include "tools/joycenter/form_layout.h"
#include "tools/joycenter/joystick.h"
#include "tools/platform/message_box.h"
#include "tools/platform/registry.h"

namespace kz::joycenter {

inline constexpr const char* kJoystickKeyPrefix =
    "System\\CurrentControlSet\\control\\MediaResources\\joystick\\";
inline constexpr const char* kSettingsSubkey = "CurrentJoystickSettings";
inline constexpr const char* kConfigurationValue = "Joystick1Configuration";
inline constexpr const char* kKeyNotFoundText = "Joystick Registry Key Not Found!";
// The caption of the message dialog of the information kind.
inline constexpr const char* kInformationCaption = "Information";

enum class FormKey { Escape, Other };

class TForm1 {
 public:
  TForm1(JoystickApi& joystick, tools::RegistryApi& registry, tools::MessageBoxApi& messages)
      : joystick_(joystick), registry_(registry), messages_(messages) {}

  bool closed() const { return closed_; }

  // A click on the named control runs its OnClick handler; a key goes to the form, where Esc
  // clicks the cancel button. Nothing happens once the form has closed.
  void Click(std::string_view control);
  void KeyDown(FormKey key);

  // "Cancel It!  ": closes the form.
  void BitBtn1Click();
  // "Center It! ": recentres the first joystick's calibration on the stick's position, tells
  // the driver and closes. A registry error is shown and leaves the form open.
  void BitBtn2Click();

 private:
  void run(ClickHandler handler);

  JoystickApi& joystick_;
  tools::RegistryApi& registry_;
  tools::MessageBoxApi& messages_;
  bool closed_ = false;
};

}  // namespace kz::joycenter
