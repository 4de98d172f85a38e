// HwInfoBlock of the first generation: the core's field-by-field copy of the host's
// HostInitBlock. The offsets are those of the host's record.
#pragma once

#include <cstdint>

namespace kz::gen1::hwinfo {

inline constexpr uint32_t kPixelsPerLine = 0x00;   // 16
inline constexpr uint32_t kVramLines = 0x02;       // 16
inline constexpr uint32_t kVramBase = 0x04;        // 32, linear
inline constexpr uint32_t kBitsPerPixel = 0x09;    // 8
inline constexpr uint32_t kFlags = 0x0A;           // 16
inline constexpr uint32_t kFifo = 0x0C;            // 32, linear address of ChannelFifo
inline constexpr uint32_t kFreeCount = 0x10;       // 32, core: cached free bytes
inline constexpr uint32_t kCopyOf1C = 0x14;        // 32, host record +0x1C again
inline constexpr uint32_t kBounceBuffer = 0x18;    // 32, core
inline constexpr uint32_t kHost1C = 0x1C;          // 32
inline constexpr uint32_t kNotifierArea = 0x20;    // 32, linear
inline constexpr uint32_t kSubch7Handle = 0x24;    // 32, core
inline constexpr uint32_t kVramTag = 0x28;         // 32
inline constexpr uint32_t kScreenHeader = 0x2C;    // 32, 16:16
inline constexpr uint32_t kPitch = 0x30;           // 32, bytes
inline constexpr uint32_t kHost34 = 0x34;          // 32
inline constexpr uint32_t kColorEntries = 0x38;    // 32, host record only: 256 colour entries
inline constexpr uint32_t kHeapStart = 0x3C;       // 32, core
inline constexpr uint32_t kVisibleWidth = 0x40;    // 16
inline constexpr uint32_t kVisibleHeight = 0x42;   // 16
inline constexpr uint32_t kHostValues = 0x44;      // 6 x 32 (0x44 to 0x58)
inline constexpr uint32_t kOffscreenPolicy = 0x5C; // 32, address of a host record (+0x0C forbids)
inline constexpr uint32_t kTempMono = 0x60;        // 32 + 16, core: far pointer of the 1-bit header
inline constexpr uint32_t kTempMonoHandle = 0x66;  // 16, core
inline constexpr uint32_t kSize = 0x68;

}  // namespace kz::gen1::hwinfo
