// A stand-in for the joystick services of winmm.dll, for the utility's end-to-end test (loaded
// in place of the system's library only where the test asks for it). It reports one joystick
// as the environment gives it:
//   KZ_JOY_DRIVER     the driver's registry key name (joystick -1)
//   KZ_JOY_POSITION   X,Y or X,Y,R: the raw position of joystick 0; R gives it a rudder
//   KZ_JOY_LOG        a file to which each call is appended, one line a call
#include <windows.h>
#include <mmsystem.h>

#include <cstdio>
#include <cstring>

namespace {

void Log(const char* line) {
  char path[MAX_PATH];
  if (!GetEnvironmentVariableA("KZ_JOY_LOG", path, sizeof path)) return;
  if (FILE* f = std::fopen(path, "ab")) {
    std::fprintf(f, "%s\n", line);
    std::fclose(f);
  }
}

// The position; returns how many axes were given (2 or 3), 0 when none was.
int Position(DWORD axes[3]) {
  char text[64];
  if (!GetEnvironmentVariableA("KZ_JOY_POSITION", text, sizeof text)) return 0;
  unsigned long x = 0, y = 0, r = 0;
  int n = std::sscanf(text, "%lu,%lu,%lu", &x, &y, &r);
  axes[0] = x;
  axes[1] = y;
  axes[2] = r;
  return n >= 2 ? n : 0;
}

}  // namespace

extern "C" MMRESULT WINAPI StandinJoyGetDevCaps(UINT_PTR id, JOYCAPSA* caps, UINT size) {
  char line[96];
  // The whole identifier: one that lost its upper half in a 64-bit caller shows as 4294967295.
  std::snprintf(line, sizeof line, "joyGetDevCapsA(%lld, %u)", static_cast<long long>(INT_PTR(id)),
                size);
  Log(line);
  if (!caps || size != sizeof(JOYCAPSA)) return MMSYSERR_INVALPARAM;
  std::memset(caps, 0, size);
  DWORD axes[3];
  int n = Position(axes);
  if (id == UINT_PTR(-1)) {
    GetEnvironmentVariableA("KZ_JOY_DRIVER", caps->szRegKey, sizeof caps->szRegKey);
    return JOYERR_NOERROR;
  }
  if (id != 0 || n == 0) return JOYERR_UNPLUGGED;
  caps->wCaps = n == 3 ? JOYCAPS_HASR : 0;
  caps->wNumAxes = WORD(n);
  return JOYERR_NOERROR;
}

extern "C" MMRESULT WINAPI StandinJoyGetPosEx(UINT id, JOYINFOEX* info) {
  char line[96];
  std::snprintf(line, sizeof line, "joyGetPosEx(%u, size=%lu, flags=0x%lX)", id,
                info ? info->dwSize : 0, info ? info->dwFlags : 0);
  Log(line);
  DWORD axes[3];
  if (!info || id != 0 || !Position(axes)) return JOYERR_UNPLUGGED;
  info->dwXpos = axes[0];
  info->dwYpos = axes[1];
  info->dwRpos = axes[2];
  return JOYERR_NOERROR;
}

extern "C" MMRESULT WINAPI StandinJoyConfigChanged(DWORD flags) {
  char line[64];
  std::snprintf(line, sizeof line, "joyConfigChanged(%lu)", flags);
  Log(line);
  return JOYERR_NOERROR;
}
