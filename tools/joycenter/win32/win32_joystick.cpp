#include "tools/joycenter/win32/win32_joystick.h"

#include <windows.h>
#include <mmsystem.h>

#include <algorithm>

// Declared by the driver kit's headers only; winmm exports it.
extern "C" MMRESULT WINAPI joyConfigChanged(DWORD flags);

namespace kz::joycenter {

static_assert(sizeof(JOYCAPSA) == 404);
static_assert(sizeof(JOYINFOEX) == kJoyInfoExSize);
static_assert(sizeof(JOYCAPSA::szRegKey) == sizeof(JoyCaps::reg_key));

uint32_t Win32Joystick::get_dev_caps(uint32_t joy_id, JoyCaps& caps) {
  JOYCAPSA platform{};
  // The identifier is pointer-sized there: -1 (the driver) must arrive as -1 in a 64-bit
  // program too, not as 0xFFFFFFFF.
  const auto id = static_cast<UINT_PTR>(static_cast<INT_PTR>(static_cast<int32_t>(joy_id)));
  MMRESULT r = joyGetDevCapsA(id, &platform, sizeof platform);
  std::copy_n(platform.szRegKey, caps.reg_key.size(), caps.reg_key.begin());
  caps.caps = platform.wCaps;
  return r;
}

uint32_t Win32Joystick::get_pos_ex(uint32_t joy_id, JoyPosition& position) {
  JOYINFOEX platform{};
  platform.dwSize = position.size;
  platform.dwFlags = position.flags;
  MMRESULT r = joyGetPosEx(joy_id, &platform);
  position.x = platform.dwXpos;
  position.y = platform.dwYpos;
  position.r = platform.dwRpos;
  return r;
}

uint32_t Win32Joystick::config_changed(uint32_t flags) { return joyConfigChanged(flags); }

}  // namespace kz::joycenter
