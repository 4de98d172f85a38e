// The fields of the platform's DRAWMODE record that the drawing cores read.
#pragma once

#include <cstdint>

namespace kz::core::drawmode {
inline constexpr uint32_t kRop2 = 0x00;       // 16: ROP2 code 1..16
inline constexpr uint32_t kBkMode = 0x02;     // 16: low byte TRANSPARENT/OPAQUE and two flags
inline constexpr uint32_t kBkColor = 0x04;    // 32
inline constexpr uint32_t kTextColor = 0x08;  // 32
inline constexpr uint32_t kSize = 0x0C;       // the bytes read here
// The stretch entries also read the stretch mode (STRETCH_DELETESCANS is 3).
inline constexpr uint32_t kStretchBltMode = 0x24;  // 16
inline constexpr uint32_t kStretchSize = 0x26;

// The low byte of bkMode.
inline constexpr uint8_t kTransparent = 1;
inline constexpr uint8_t kOpaque = 2;
inline constexpr uint8_t kTransparentBltFlag = 0x04;  // draw a source transparently
inline constexpr uint8_t kSpanListFlag = 0x08;        // the frame's source field is a span list
}  // namespace kz::core::drawmode
