#include "sim/chip/chip_log.h"

#include <cstdio>

namespace kz::sim {

std::string to_string(const ChipEvent& e) {
  char buf[96];
  switch (e.kind) {
    case ChipEvent::Write:
      if (e.method == 0)
        std::snprintf(buf, sizeof buf, "%u <- 0x%X", e.subch, e.value);
      else
        std::snprintf(buf, sizeof buf, "%u: 0x%03X = 0x%X", e.subch, e.method, e.value);
      break;
    case ChipEvent::FreeRead: std::snprintf(buf, sizeof buf, "free? %u", e.value); break;
    case ChipEvent::Fence: std::snprintf(buf, sizeof buf, "fence"); break;
    case ChipEvent::Notified: std::snprintf(buf, sizeof buf, "notified"); break;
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
