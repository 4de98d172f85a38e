// The device-independent bitmap as a transfer reads it: the BITMAPINFOHEADER with its bit-field
// masks and colour table, the checks every transfer makes before it draws, and the bytes per DIB
// line. The same for both generations.
//
// Every read stays inside what the header's selector covers: a header the selector does not
// cover answers 0, colour-table entries past biClrUsed or past the selector are black (0) and
// are not read.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "sim/machine/far_ptr.h"
#include "sim/machine/machine.h"

namespace kz::core::dib {

// BITMAPINFOHEADER.
inline constexpr uint32_t kBiSize = 0x00;         // 32
inline constexpr uint32_t kBiWidth = 0x04;        // 32, signed
inline constexpr uint32_t kBiHeight = 0x08;       // 32, signed; negative: top-down
inline constexpr uint32_t kBiPlanes = 0x0C;       // 16
inline constexpr uint32_t kBiBitCount = 0x0E;     // 16
inline constexpr uint32_t kBiCompression = 0x10;  // 32
inline constexpr uint32_t kBiSizeImage = 0x14;    // 32
inline constexpr uint32_t kBiClrUsed = 0x20;      // 32
inline constexpr uint32_t kInfoHeaderSize = 40;   // the smallest header a transfer takes
inline constexpr uint32_t kMasks = 40;            // BI_BITFIELDS: red, green, blue

inline constexpr uint32_t kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitfields = 3;

// The answer of a transfer that stops before it draws.
using Early = std::optional<uint32_t>;
inline constexpr uint32_t kRefused = 0xFFFFFFFF;  // -1

struct DibHeader {
  sim::FarPtr16 info;
  uint32_t linear = 0;  // linear address of the header
  uint32_t size = 0;    // biSize: the colour table follows here
  int32_t width = 0, height = 0;
  uint16_t planes = 0, bit_count = 0;
  uint32_t compression = 0, size_image = 0, clr_used = 0;
  bool rgb565 = false;  // a 16-bit BI_BITFIELDS DIB with 5-6-5 masks

  bool top_down() const { return height <= 0; }
  // |biHeight|, in 32 bits.
  int64_t lines() const { return height < 0 ? -int64_t(height) : int64_t(height); }
  uint32_t stride() const;
};

// Bytes per DIB line of `bit_count` bits per pixel and `width` pixels (lines are whole dwords);
// 0 for a depth without a layout.
uint32_t DibStride(uint32_t bit_count, int64_t width);

// Reads the header and makes the checks that every transfer makes first: a null or unreadable
// header answers 0, one smaller than 40 bytes -1, biPlanes other than 1 0; BI_BITFIELDS masks
// (read at offset 40) other than 5-5-5 or 5-6-5 at 16 bits and 8-8-8 at 32 bits -1. Nothing
// when the header may be drawn.
Early ReadDibHeader(sim::Machine& m, sim::FarPtr16 info, DibHeader& out);

// The run-length formats: RLE8 needs 8 bits per pixel, RLE4 4, and both a bottom-up DIB;
// anything else -1, as is a compression above BI_RLE4.
Early CheckRleHeader(const DibHeader& h);

// The checks of an uncompressed DIB: a compression other than BI_RGB and BI_BITFIELDS -1, a depth
// other than 1, 4, 8, 16, 24 and 32 bits 0, a 1-bit DIB whose table has a single colour -1.
Early CheckUncompressedHeader(const DibHeader& h);

// Colour-table entries converted (at most `count`): biClrUsed, 0 or more than `count` meaning
// `count`.
uint32_t TableEntries(const DibHeader& h, uint32_t count);

// The first `count` colour-table entries, each `entry_bytes` (4: RGBQUAD dwords, 2: palette-index
// words) wide, as dwords; entries past TableEntries or past what the header's selector covers are
// 0 and are not read.
std::array<uint32_t, 256> ReadColourTable(sim::Machine& m, const DibHeader& h, uint32_t count,
                                          uint32_t entry_bytes);

}  // namespace kz::core::dib
