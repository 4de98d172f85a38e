// A scripted stand-in of the extension's display driver for the Wine harnesses: the module's
// import of ExtEscape is pointed at it, so that the escape 0x80DE (and only it) is answered from
// a script, and each call is logged.
//
// The script, one command a line (unlisted commands answer 0):
//   IC <result>                  QR <current rate> <rate>...      MS <result>
//   BV <major> <minor> <sub> <build>   ID <word> <word>   VG <result> <byte 0>
//   TS <result>                  TR <register> <value>   (TW writes change what TR reads)
#pragma once

#include <windows.h>

// Reads the script at `path`; the calls go to the file `log` (none when it is empty).
bool LoadEscapeScript(const char* path, const char* log);
// Points `module`'s import of ExtEscape from gdi32.dll at the stand-in.
bool PatchExtEscape(HMODULE module);
