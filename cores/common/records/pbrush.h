// The physical brush (PBRUSH) that the host realizes: the fields the drawing cores read. Colours
// and pattern pixels are those of the build's depth.
#pragma once

#include <cstdint>

namespace kz::core::pbrush {
inline constexpr uint32_t kFlags = 0x00;     // 8
inline constexpr uint32_t kStyle = 0x02;     // 16
inline constexpr uint32_t kFgColor = 0x04;   // 32: colour of the pattern bits that are 1
inline constexpr uint32_t kBgColor = 0x0A;   // 32: colour of the pattern bits that are 0
inline constexpr uint32_t kDitherColor = 0x0C;  // 8 (8-bit build): the 1 bits of a two-colour dither
inline constexpr uint32_t kMonoRows = 0x0E;  // 8 rows, 4 bytes apart: first byte = pattern byte
inline constexpr uint32_t kMaskRows = 0x2E;  // 8 rows, 4 bytes apart: hatch or converted pattern
inline constexpr uint32_t kColourPattern = 0x4E;  // 8 rows of 8 pixels; first pixel = solid colour
inline constexpr uint32_t kPrivate = 0x96;   // 8 (8-bit build)
inline constexpr uint32_t kRowStride = 4;    // bytes between monochrome rows

// Flags byte.
inline constexpr uint8_t kSolid = 0x01;       // one solid colour
inline constexpr uint8_t kMonoSolid = 0x02;   // the monochrome form is one solid value
inline constexpr uint8_t kMonoPattern = 0x04; // monochrome pattern; colours from the DRAWMODE
inline constexpr uint8_t kPrivateValid = 0x20;  // 8-bit build: +0x96 is valid

// Private byte (8-bit build).
inline constexpr uint8_t kPrivateColour = 0x10;  // colour pattern
inline constexpr uint8_t kPrivateDither = 0x20;  // two-colour dither

// Styles.
inline constexpr uint16_t kStyleSolid = 0;
inline constexpr uint16_t kStyleHollow = 1;
inline constexpr uint16_t kStyleHatched = 2;
inline constexpr uint16_t kStylePattern = 3;
inline constexpr uint16_t kStyleLast = 8;

// Bytes of a brush of pixel_bytes-byte pixels that the cores may read (the 8-bit build reads its
// private byte past the pattern).
constexpr uint32_t size(uint32_t pixel_bytes) {
  return pixel_bytes == 1 ? kPrivate + 1 : kColourPattern + 64 * pixel_bytes;
}
}  // namespace kz::core::pbrush
