/*
 * Shows a modal ANSI box and returns the pressed button's id, or zero on failure.
 */
#include "tools/platform/win32/win32_message_box.h"

#include <windows.h>

namespace kz::tools {

int32_t Win32MessageBox::message_box(const char* text, const char* caption, uint32_t style) {
  return MessageBoxA(nullptr, text, caption, style);
}

}  // namespace kz::tools
