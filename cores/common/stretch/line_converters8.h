// The row converters of the 8-bit builds: the screen holds palette indices, so every source row
// becomes index bytes, four to a dword (the leftmost pixel in byte 0), always through the command
// path's object 0x1B00. Seven members, at the rows that LineDepthMap8 yields; an 8-bpp source
// with an identity colour table takes the row after its own (a plain copy).
//
// Tables in the record: 1 bpp: 16 entries, entry n the dword whose bytes 0 to 3 are the indices of
// bits 3, 2, 1 and 0 of n; 4 bpp: 256 entries, entry b = index[b >> 4] | index[b & 15] << 8;
// 8 bpp: 256 entries whose low byte is the index of that source value. True-colour sources are
// matched through the record's colour matcher (0x00RRGGBB, the top byte ignored).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "cores/common/stretch/line_converters.h"

namespace kz::core::stretch {

inline constexpr std::array<int32_t, 33> kLineDepthMap8 = {
    -1, 0,  -1, -1, 1,  -1, -1, -1, 2,  -1, -1, -1, -1, -1, -1, -1, 4,
    -1, -1, -1, -1, -1, -1, -1, 5,  -1, -1, -1, -1, -1, -1, -1, 6};

const std::array<LineToCommandMember, 7>& LineToCommandTable8();

// The 8-bit builds' row geometry and tables for a clipped source of src_xe columns from src_x:
// row width (src_xe + 3) & ~3 at every depth, row bytes the row width. 1 served, 0 a depth
// without converters, -1 a 4-bpp device-bitmap source (it has no colour table).
int32_t Depth8Setup(StretchRecord& rec, uint32_t src_xe, uint32_t src_x);
// The member for the record's depth (an identity 8-bpp table: the copy).
const LineToCommandMember* Depth8Member(const StretchRecord& rec);

// The record's 16-entry 1-bpp table from the indices of 0 and 1 bits.
void MonoIndexTable(StretchRecord& rec, uint8_t c0, uint8_t c1);

size_t Index1(const StretchRecord&, RowSource, uint32_t count, uint32_t* out);
size_t Index4(const StretchRecord&, RowSource, uint32_t count, uint32_t* out);
size_t Index8(const StretchRecord&, RowSource, uint32_t count, uint32_t* out);
size_t IndexCopy8(const StretchRecord&, RowSource, uint32_t count, uint32_t* out);
size_t Index16(const StretchRecord&, RowSource, uint32_t count, uint32_t* out);
size_t Index24(const StretchRecord&, RowSource, uint32_t count, uint32_t* out);
size_t Index32(const StretchRecord&, RowSource, uint32_t count, uint32_t* out);

}  // namespace kz::core::stretch
