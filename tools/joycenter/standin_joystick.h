// The native stand-in's joystick: a driver key name and a fixed stick position given on the
// command line; the driver notification is printed.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

#include "tools/joycenter/joystick.h"

namespace kz::joycenter {

struct StandinJoystickSettings {
  std::string driver_key = "joystick.drv<0000>";
  uint32_t x = 32768;
  uint32_t y = 32768;
  std::optional<uint32_t> rudder;  // given: the stick has a rudder
  bool unplugged = false;          // the position read fails
};

class StandinJoystick final : public JoystickApi {
 public:
  StandinJoystick(StandinJoystickSettings settings, std::ostream& out)
      : settings_(std::move(settings)), out_(out) {}
  uint32_t get_dev_caps(uint32_t joy_id, JoyCaps& caps) override;
  uint32_t get_pos_ex(uint32_t joy_id, JoyPosition& position) override;
  uint32_t config_changed(uint32_t flags) override;

 private:
  StandinJoystickSettings settings_;
  std::ostream& out_;
};

}  // namespace kz::joycenter
