// The span list that Output hands to the BitBlt entries serving as its interior filler: words,
// signed, little-endian: the clip rectangle (left, top, right, bottom), then runs {y, n, n pairs
// (xLeft, xRight)} where pair i covers xLeft <= x < xRight of line y + i, then kEnd where the next
// run's y would stand.
#pragma once

#include <cstdint>

namespace kz::core::span_list {
inline constexpr uint32_t kClipLeft = 0;
inline constexpr uint32_t kClipTop = 2;
inline constexpr uint32_t kClipRight = 4;
inline constexpr uint32_t kClipBottom = 6;
inline constexpr uint32_t kFirstRun = 8;
inline constexpr uint16_t kEnd = 0x8000;
}  // namespace kz::core::span_list
