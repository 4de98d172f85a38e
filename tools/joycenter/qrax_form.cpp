/*
 * Carries out what the window's controls ask for. Click and KeyDown look up handlers in the
 * control table and pass them to run, which drops them once the form has closed. Centring first
 * gathers the driver's key name, the rudder flag and the stick position, then reads, recentres and
 * rewrites the calibration record, and leaves its outcome in centring_. The front ends watch
 * closed_ to end the program.
 */
#include "tools/joycenter/qrax_form.h"

#include <optional>
#include <string>

#include "tools/joycenter/calibration.h"
#include "tools/joycenter/win_registry.h"
#include "tools/platform/bounded_text.h"

namespace kz::joycenter {

using namespace kz::tools;

void TForm1::Click(std::string_view control) {
  if (const ControlDef* c = FindControl(control)) run(c->on_click);
}

void TForm1::KeyDown(FormKey key) {
  if (key != FormKey::Escape) return;
  // The table decides which button Esc stands for; run would ignore a second match after the first
  // had closed the form.
  for (const ControlDef& c : kForm1Controls)
    if (c.kind == ControlKind::BitButton && c.cancel) run(c.on_click);
}

void TForm1::run(ClickHandler handler) {
  if (closed_) return;
  switch (handler) {
    case ClickHandler::BitBtn1Click: BitBtn1Click(); break;
    case ClickHandler::BitBtn2Click: BitBtn2Click(); break;
    case ClickHandler::None: break;
  }
}

void TForm1::BitBtn1Click() { closed_ = true; }

void TForm1::BitBtn2Click() {
  // The driver's key name: up to its first NUL, at most 31 characters.
  JoyCaps driver;
  joystick_.get_dev_caps(kJoyIdDriver, driver);
  std::string path =
      kJoystickKeyPrefix + BoundedText(driver.reg_key.data(), driver.reg_key.size() - 1);

  JoyCaps caps;
  joystick_.get_dev_caps(kJoyIdFirst, caps);
  bool rudder = (caps.caps & kJoyCapsHasR) != 0;
  JoyPosition position;
  // The rudder position is asked for only when the stick has one, and is used below under the same
  // condition.
  position.flags = kJoyReturnX | kJoyReturnY | kJoyReturnRawData | (rudder ? kJoyReturnR : 0);
  bool have_position = joystick_.get_pos_ex(kJoyIdFirst, position) == kJoyErrNoError;

  std::string error;
  centring_ = {};
  {
    // A block of its own, so that the registry object is gone before an error box opens or the
    // driver is told.
    TWinRegistry registry(registry_, kHkeyLocalMachine, path);
    if (registry.KeyNotFound()) {
      centring_.kind = Centring::KeyNotFound;
      messages_.message_box(kKeyNotFoundText, kInformationCaption, kMbOk | kMbIconInformation);
    } else {
      CalibrationRecord record{};
      SectionResult read = registry.ReadSectionBinary(kSettingsSubkey, kConfigurationValue,
                                                      kCalibrationRecordSize, record.data());
      error = read.error;
      centring_.bytes = read.bytes;
      // Only a whole record, recentred on a position that was really read, goes back.
      if (read.failed())
        centring_.kind = Centring::RegistryError;
      else if (read.bytes == 0)
        centring_.kind = Centring::NoRecord;
      else if (read.bytes != kCalibrationRecordSize)
        centring_.kind = Centring::ShortRecord;
      else if (!have_position)
        centring_.kind = Centring::NoPosition;
      if (!read.failed() && read.bytes == kCalibrationRecordSize && have_position) {
        RecentreRecord(record, position.x, position.y,
                       rudder ? std::optional<uint32_t>(position.r) : std::nullopt);
        error = registry.WriteSectionBinary(kSettingsSubkey, kConfigurationValue,
                                            kCalibrationRecordSize, record.data())
                    .error;
        centring_.kind = error.empty() ? Centring::Recentred : Centring::RegistryError;
      }
    }
  }
  if (!error.empty()) {
    messages_.message_box(error.c_str(), kApplicationTitle, kMbOk | kMbIconStop);
    return;
  }
  // Also reached when the key, the record or the position was missing: only a registry error
  // returns early and keeps the form open for another try.
  joystick_.config_changed(0);
  closed_ = true;
}

}  // namespace kz::joycenter
