// The multimedia joystick calls the utility makes (joyGetDevCapsA, joyGetPosEx,
// joyConfigChanged), with the fields of their records that it uses.
#pragma once

#include <array>
#include <cstdint>

namespace kz::joycenter {

inline constexpr uint32_t kJoyErrNoError = 0;
inline constexpr uint32_t kJoyErrUnplugged = 167;

// Joystick identifier -1: asks for the driver's own capabilities, which name its registry key.
inline constexpr uint32_t kJoyIdDriver = 0xFFFFFFFF;
inline constexpr uint32_t kJoyIdFirst = 0;

inline constexpr uint32_t kJoyCapsHasR = 0x0002;

inline constexpr uint32_t kJoyReturnX = 0x001;
inline constexpr uint32_t kJoyReturnY = 0x002;
inline constexpr uint32_t kJoyReturnR = 0x008;
inline constexpr uint32_t kJoyReturnRawData = 0x100;

inline constexpr uint32_t kJoyInfoExSize = 52;

// From JOYCAPSA: szRegKey, copied whole (it need not hold a NUL), and wCaps.
struct JoyCaps {
  std::array<char, 32> reg_key{};
  uint32_t caps = 0;
};

// From JOYINFOEX: dwSize and dwFlags go in, the positions come back.
struct JoyPosition {
  uint32_t size = kJoyInfoExSize;
  uint32_t flags = 0;
  uint32_t x = 0;
  uint32_t y = 0;
  uint32_t r = 0;
};

class JoystickApi {
 public:
  virtual ~JoystickApi() = default;
  virtual uint32_t get_dev_caps(uint32_t joy_id, JoyCaps& caps) = 0;
  virtual uint32_t get_pos_ex(uint32_t joy_id, JoyPosition& position) = 0;
  virtual uint32_t config_changed(uint32_t flags) = 0;
};

}  // namespace kz::joycenter
