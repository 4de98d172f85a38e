// The BitBlt HostFrame as every BitBlt entry receives it (offsets from the frame pointer; the last
// declared argument lies lowest). The span frame that Output builds for its interior fills has
// the same layout.
#pragma once

#include <cstdint>

namespace kz::core::bitblt_frame {
inline constexpr uint32_t kDrawMode = 0x06;  // 16:16 DRAWMODE
inline constexpr uint32_t kPBrush = 0x0A;    // 16:16 physical brush; 0:0 = none
inline constexpr uint32_t kRop3 = 0x0E;      // dword; its high word holds the ROP3 code
inline constexpr uint32_t kRopCode = 0x10;   // word: the ROP3 code in its low byte
inline constexpr uint32_t kYExt = 0x12;      // signed 16
inline constexpr uint32_t kXExt = 0x14;      // signed 16
inline constexpr uint32_t kSrcY = 0x16;      // signed 16
inline constexpr uint32_t kSrcX = 0x18;      // signed 16
inline constexpr uint32_t kSrcDev = 0x1A;    // 16:16 source header, or the flat address of a span list
inline constexpr uint32_t kDestY = 0x1E;     // signed 16
inline constexpr uint32_t kDestX = 0x20;     // signed 16
inline constexpr uint32_t kDestDev = 0x22;   // 16:16 destination header
inline constexpr uint32_t kSize = 0x26;
}  // namespace kz::core::bitblt_frame
