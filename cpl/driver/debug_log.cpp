/*
 * Builds one bounded debugger line from a prefix, printf-style text and a line ending.
 */
#include "cpl/driver/debug_log.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace kz::cpl {

void DebugLog(DebugOutput& out, const char* format, ...) {
  static constexpr char kPrefix[] = "QVRX: ";
  static constexpr size_t kPrefixLength = sizeof kPrefix - 1;
  // 255 - 6 - 2 + 1 = 248 bytes: 247 characters and the terminator, which vsnprintf keeps even
  // when it cuts.
  char text[kDebugLineLimit - kPrefixLength - 2 + 1];  // room for the text and its terminator
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  std::string line = kPrefix;
  line += text;
  line += "\r\n";
  out.Write(line);
}

}  // namespace kz::cpl
