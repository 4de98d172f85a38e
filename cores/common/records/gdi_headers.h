// Offsets of the platform's bitmap headers as the cores and the host read them: the DIB engine's
// device header (DIBENGINE) and the GDI BITMAP header. Both start with a type word; a BITMAP has
// type 0, a DIB-engine surface 0x5250 ('RP').
#pragma once

#include <cstdint>

namespace kz::core::dibengine {
inline constexpr uint32_t kType = 0x00;          // 16: 0x5250
inline constexpr uint32_t kWidth = 0x02;         // 16
inline constexpr uint32_t kHeight = 0x04;        // 16
inline constexpr uint32_t kWidthBytes = 0x06;    // 16
inline constexpr uint32_t kPlanes = 0x08;        // 8
inline constexpr uint32_t kBitsPixel = 0x09;     // 8
inline constexpr uint32_t kReserved1 = 0x0A;     // 32
inline constexpr uint32_t kDeltaScan = 0x0E;     // 32, signed
inline constexpr uint32_t kPDevice = 0x12;       // 32
inline constexpr uint32_t kBitsOffset = 0x16;    // 32
inline constexpr uint32_t kBitsSelector = 0x1A;  // 16
inline constexpr uint32_t kFlags = 0x1C;         // 16
inline constexpr uint32_t kVersion = 0x1E;       // 16: 0x400
inline constexpr uint32_t kBitmapInfo = 0x20;    // 32
inline constexpr uint32_t kBeginAccess = 0x24;   // 32
inline constexpr uint32_t kEndAccess = 0x28;     // 32
inline constexpr uint32_t kDriverReserved = 0x2C;  // 32
inline constexpr uint32_t kSize = 0x30;

inline constexpr uint16_t kTypeValue = 0x5250;
inline constexpr uint16_t kVersionValue = 0x400;
}  // namespace kz::core::dibengine

namespace kz::core::gdi_bitmap {
inline constexpr uint32_t kType = 0x00;         // 16: 0
inline constexpr uint32_t kWidth = 0x02;        // 16
inline constexpr uint32_t kHeight = 0x04;       // 16
inline constexpr uint32_t kWidthBytes = 0x06;   // 16
inline constexpr uint32_t kPlanes = 0x08;       // 8
inline constexpr uint32_t kBitsPixel = 0x09;    // 8
inline constexpr uint32_t kBits = 0x0A;         // 32: 16:16
inline constexpr uint32_t kWidthPlanes = 0x0E;  // 32
inline constexpr uint32_t kPDevice = 0x12;      // 32
inline constexpr uint32_t kSegmentIndex = 0x16; // 16
inline constexpr uint32_t kScanSegment = 0x18;  // 16
inline constexpr uint32_t kFillBytes = 0x1A;    // 16
inline constexpr uint32_t kSize = 0x20;
}  // namespace kz::core::gdi_bitmap
