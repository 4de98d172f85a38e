// The description of the monitor the system detected: "DeviceDesc" and "Mfg" of the registry's
// default monitor, each at most 80 characters with its terminator. Nothing in this edition shows
// it.
#pragma once

#include <string>
#include <string_view>

#include "cpl/platform/platform.h"

namespace kz::cpl {

inline constexpr std::string_view kMonitorKey = "Enum\\Monitor\\DEFAULT_MONITOR\\0001";

struct MonitorDescription {
  std::string device;        // string 3 "Unknown device." when none is stored
  std::string manufacturer;  // "" when none is stored
};

MonitorDescription ReadMonitorDescription(const Platform& p);

}  // namespace kz::cpl
