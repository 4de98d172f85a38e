/*
 * Answers the form's joystick calls from fixed settings: get_dev_caps gives the driver key name or
 * the rudder flag depending on the identifier, get_pos_ex gives the stick position, and
 * config_changed only prints.
 */
#include "tools/joycenter/standin_joystick.h"

#include <algorithm>
#include <ostream>

namespace kz::joycenter {

uint32_t StandinJoystick::get_dev_caps(uint32_t joy_id, JoyCaps& caps) {
  caps = JoyCaps{};
  if (joy_id == kJoyIdDriver) {
    // A name of 32 or more characters fills the array and leaves no NUL.
    size_t n = std::min(settings_.driver_key.size(), caps.reg_key.size());
    std::copy_n(settings_.driver_key.begin(), n, caps.reg_key.begin());
  } else if (joy_id == kJoyIdFirst && settings_.rudder) {
    caps.caps = kJoyCapsHasR;
  }
  return kJoyErrNoError;
}

uint32_t StandinJoystick::get_pos_ex(uint32_t joy_id, JoyPosition& position) {
  if (joy_id != kJoyIdFirst || settings_.unplugged) return kJoyErrUnplugged;
  position.x = settings_.x;
  position.y = settings_.y;
  if (position.flags & kJoyReturnR) position.r = settings_.rudder.value_or(0);
  return kJoyErrNoError;
}

uint32_t StandinJoystick::config_changed(uint32_t flags) {
  out_ << "joyConfigChanged(" << flags << ")\n";
  return kJoyErrNoError;
}

}  // namespace kz::joycenter
