// The row converters of the 16- and 32-bit builds: each turns one source row into the data format
// of the chip's scaling object, either streamed into the command FIFO (the LineToCommand members)
// or stored in a BounceBuffer half (the LineToBuffer members). The engine picks a member through
// LineDepthMap and the two tables, which are data: six members at the positions the map yields.
//
// Output formats (a pair is a dword of two 16-bit pixels, the first in the low half):
//   1 bpp   pairs from the 4-entry pair table
//   4 bpp   pairs from the 256-entry pair table
//   8 bpp   pairs of table entries (32-bit build: one 32-bit table entry a dword)
//   16 bpp  pairs, copied (5-6-5 turned into 5-5-5 when the record asks)
//   24 bpp  one pixel a dword: blue, green, red in bytes 0-2 (byte 3 is the next pixel's first)
//   32 bpp  one pixel a dword, copied
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "cores/common/stretch/stretch_channel.h"
#include "cores/common/stretch/stretch_record.h"

namespace kz::core::stretch {

// The bytes of one source row from the byte of its first pixel. A converter reads at most
// ReadBytes() of them; the band hands it that many (an end row's bytes past its source row
// replaced by 0, so nothing past the row is read).
struct RowSource {
  const uint8_t* bytes = nullptr;
};

// Converts `count` source pixels of a row into dwords; returns the number of dwords written.
using ConvertFn = size_t (*)(const StretchRecord& rec, RowSource src, uint32_t count,
                             uint32_t* out);

struct LineToCommandMember {
  ConvertFn convert = nullptr;
  RowGrouping grouping;
};
struct LineToBufferMember {
  ConvertFn convert = nullptr;
};

// Source bits per pixel to the table position; -1 where no member serves the depth.
inline constexpr std::array<int32_t, 33> kLineDepthMap = {
    -1, 0,  -1, -1, 2,  -1, -1, -1, 4,  -1, -1, -1, -1, -1, -1, -1, 8,
    -1, -1, -1, -1, -1, -1, -1, 12, -1, -1, -1, -1, -1, -1, -1, 16};
inline constexpr size_t kLineTableSize = 20;

// The tables of a build (16 or 32 bits per pixel on the screen).
const std::array<LineToCommandMember, kLineTableSize>& LineToCommandTable(int screen_bits);
const std::array<LineToBufferMember, kLineTableSize>& LineToBufferTable(int screen_bits);

// The members' conversions, for tests and for the other transport.
size_t Convert1(const StretchRecord&, RowSource, uint32_t count, uint32_t* out);
size_t Convert4(const StretchRecord&, RowSource, uint32_t count, uint32_t* out);
size_t Convert8Pairs(const StretchRecord&, RowSource, uint32_t count, uint32_t* out);
size_t Convert8Wide(const StretchRecord&, RowSource, uint32_t count, uint32_t* out);
size_t Convert16(const StretchRecord&, RowSource, uint32_t count, uint32_t* out);
size_t Convert24(const StretchRecord&, RowSource, uint32_t count, uint32_t* out);
size_t Convert32(const StretchRecord&, RowSource, uint32_t count, uint32_t* out);

// The bytes a member reads for `count` pixels of a row of the record's source (from the first
// pixel's byte).
uint32_t ReadBytes(const StretchRecord& rec, uint32_t count);

}  // namespace kz::core::stretch
