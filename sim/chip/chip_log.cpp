/*
 * Turns recorded chip events into the short text lines that tests compare and print, and picks the
 * method writes out of a log in the order they were added.
 */
#include "sim/chip/chip_log.h"

#include <cstdio>

namespace kz::sim {

std::string to_string(const ChipEvent& e) {
  char buf[96];
  switch (e.kind) {
    case ChipEvent::Write:
      // Method 0 binds a handle to the subchannel, so the value stands alone: subchannel 7 with
      // value 0x1700 prints "7 <- 0x1700".
      if (e.method == 0)
        std::snprintf(buf, sizeof buf, "%u <- 0x%X", e.subch, e.value);
      else
        std::snprintf(buf, sizeof buf, "%u: 0x%03X = 0x%X", e.subch, e.method, e.value);
      break;
    case ChipEvent::FreeRead: std::snprintf(buf, sizeof buf, "free? %u", e.value); break;
    case ChipEvent::Fence: std::snprintf(buf, sizeof buf, "fence"); break;
    case ChipEvent::Notified:
      // Record 0 prints no number, the same text as an event that leaves subch at its default.
      if (e.subch) std::snprintf(buf, sizeof buf, "notified %u", e.subch);
      else std::snprintf(buf, sizeof buf, "notified");
      break;
    case ChipEvent::Put: std::snprintf(buf, sizeof buf, "put 0x%06X", e.value); break;
    case ChipEvent::GetRead: std::snprintf(buf, sizeof buf, "get? 0x%06X", e.value); break;
    case ChipEvent::Jump: std::snprintf(buf, sizeof buf, "jump at 0x%06X", e.value); break;
    case ChipEvent::Port: std::snprintf(buf, sizeof buf, "port 0x%02X", e.value); break;
  }
  return buf;
}

std::vector<ChipEvent> ChipLog::writes() const {
  std::vector<ChipEvent> w;
  for (const auto& e : events_)
    if (e.kind == ChipEvent::Write) w.push_back(e);
  return w;
}

}  // namespace kz::sim
