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

// What the last "Center It! " came to. The window shows no more than its message boxes; a front
// end may tell the user what was not done and why.
struct Centring {
  enum Kind {
    NotRun,
    Recentred,      // the record was rewritten
    KeyNotFound,    // the driver's key is missing (the box said so)
    NoPosition,     // the stick's position could not be read: nothing written
    NoRecord,       // no calibration value under the key: nothing written
    ShortRecord,    // the value holds fewer than 112 bytes: nothing written
    RegistryError,  // the registry refused (the box said so)
  } kind = NotRun;
  uint32_t bytes = 0;  // bytes of the calibration value read
};

class TForm1 {
 public:
  TForm1(JoystickApi& joystick, tools::RegistryApi& registry, tools::MessageBoxApi& messages)
      : joystick_(joystick), registry_(registry), messages_(messages) {}

  bool closed() const { return closed_; }
  const Centring& last_centring() const { return centring_; }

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
  Centring centring_;
};

}  // namespace kz::joycenter
