/*
 * Formats into a fixed stack buffer; vsnprintf cuts longer results and still terminates them.
 */
#include "cpl/strings/format_text.h"

#include <cstdarg>
#include <cstdio>

namespace kz::cpl {

std::string FormatText(const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

}  // namespace kz::cpl
