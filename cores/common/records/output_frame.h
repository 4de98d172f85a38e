// The HostFrame of the display-driver call Output (offsets from the frame pointer; the last
// declared argument lies lowest), and the records it points at that Output reads besides the
// DRAWMODE and the brush.
#pragma once

#include <cstdint>

namespace kz::core::output_frame {
inline constexpr uint32_t kClipRect = 0x06;  // 16:16 RECT, may be null
inline constexpr uint32_t kDrawMode = 0x0A;  // 16:16 DRAWMODE
inline constexpr uint32_t kPBrush = 0x0E;    // 16:16 physical brush, may be null
inline constexpr uint32_t kPPen = 0x12;      // 16:16 physical pen, may be null
inline constexpr uint32_t kPoints = 0x16;    // 16:16 array of POINT (x, y: signed 16-bit)
inline constexpr uint32_t kCount = 0x1A;     // signed 16: wCount
inline constexpr uint32_t kStyle = 0x1C;     // 16: wStyle
inline constexpr uint32_t kDestDev = 0x1E;   // 16:16 DIBENGINE header, or BITMAP
inline constexpr uint32_t kSize = 0x22;
}  // namespace kz::core::output_frame

// The physical pen: its style and its colour.
namespace kz::core::ppen {
inline constexpr uint32_t kStyle = 0x00;  // 16
inline constexpr uint32_t kColor = 0x08;  // 32
inline constexpr uint32_t kSize = 0x0C;
}  // namespace kz::core::ppen
