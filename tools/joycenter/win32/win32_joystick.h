// JoystickApi on the platform's multimedia joystick services.
#pragma once

#include "tools/joycenter/joystick.h"

namespace kz::joycenter {

class Win32Joystick final : public JoystickApi {
 public:
  uint32_t get_dev_caps(uint32_t joy_id, JoyCaps& caps) override;
  uint32_t get_pos_ex(uint32_t joy_id, JoyPosition& position) override;
  uint32_t config_changed(uint32_t flags) override;
};

}  // namespace kz::joycenter
