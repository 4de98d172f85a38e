/*
 * Formats the message into a local buffer, cutting it at 511 characters, and throws it.
 */
#include "sim/machine/fault.h"

#include <cstdarg>
#include <cstdio>

namespace kz::sim {

void fault(const char* fmt, ...) {
  char buf[512];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  throw Fault(buf);
}

}  // namespace kz::sim
