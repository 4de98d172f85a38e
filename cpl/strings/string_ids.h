// Ids of the string table that the extension's frame loads.
#pragma once

#include <cstdint>

namespace kz::cpl::str {

inline constexpr uint16_t kDesktopInfoProblem = 1;  // the display settings cannot be read
inline constexpr uint16_t kCardPageTitle = 533;
inline constexpr uint16_t kMonitorPageTitle = 537;
inline constexpr uint16_t kTvPageTitle = 613;

}  // namespace kz::cpl::str
