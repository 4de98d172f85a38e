// Constant tables beside the raster-operation fragments: ROP2 to ROP3 translation, the rewriting
// of pattern operations as source operations, and the edge masks of 1-bit rows.
#pragma once

#include <array>
#include <cstdint>

namespace kz::gen1 {

// ROP3 code of ROP2 code k (1..16) with the pen as the pattern operand, indexed by k - 1; written
// to the chip's raster-operation method by the line and polygon drawers.
inline constexpr std::array<uint32_t, 16> Rop2ToRop3Pat = {
    0x00, 0x05, 0x0A, 0x0F, 0x50, 0x55, 0x5A, 0x5F, 0xA0, 0xA5, 0xAA, 0xAF, 0xF0, 0xF5, 0xFA, 0xFF,
};

namespace rop_detail {

constexpr std::array<uint16_t, 18> MakeRop2ToRop3PatWord() {
  std::array<uint16_t, 18> words{};
  for (unsigned k = 1; k <= 16; ++k) words[k] = uint16_t(Rop2ToRop3Pat[k - 1]);
  return words;
}

constexpr std::array<uint32_t, 64> MakeRopPatToSrcMap() {
  std::array<uint32_t, 64> map{};
  for (uint32_t i = 0; i < 64; ++i) map[i] = ((i >> 4) & 3) * 0x44 + (i & 3) * 0x11;
  return map;
}

}  // namespace rop_detail

// The same codes indexed by k itself; entries 0 and 17 are 0. The ROP3 word of the span frames
// and the code through which the pixel setter picks its fragment.
inline constexpr std::array<uint16_t, 18> Rop2ToRop3PatWord = rop_detail::MakeRop2ToRop3PatWord();

// ROP3 code of ROP2 code k (1..16) with the pen as the source operand: k - 1 in both nibbles.
constexpr uint32_t Rop2ToRop3Src(uint32_t k) { return (k - 1) * 0x11; }

// Indexed by code >> 2. For each code that reads no source, the same operation with the pattern
// replaced by the source (0xF0 gives 0xCC): draws a solid brush as a source colour.
inline constexpr std::array<uint32_t, 64> RopPatToSrcMap = rop_detail::MakeRopPatToSrcMap();

// Pixels n to 7 of a 1-bit byte, whose leftmost pixel is bit 7.
inline constexpr std::array<uint8_t, 8> LeftEdgeMask = {0xFF, 0x7F, 0x3F, 0x1F,
                                                        0x0F, 0x07, 0x03, 0x01};
// Pixels 0 to n of a 1-bit byte.
inline constexpr std::array<uint8_t, 8> RightEdgeMask = {0x80, 0xC0, 0xE0, 0xF0,
                                                         0xF8, 0xFC, 0xFE, 0xFF};

// 8-bit build: indexed by ((code >> 2) & 0x0C) | (code & 3) for a code that reads no source; the
// same operation with the pattern replaced by pattern XOR source (0xF0 gives 0x3C).
inline constexpr std::array<uint32_t, 16> RopPatXorSrcMap = {
    0x00, 0x41, 0x82, 0xC3, 0x14, 0x55, 0x96, 0xD7, 0x28, 0x69, 0xAA, 0xEB, 0x3C, 0x7D, 0xBE, 0xFF,
};

// 8-bit build: entry n is the byte with its n leftmost bits set, in all four bytes; splits the
// bytes of a monochrome brush row that a dword rotation carried into their neighbours.
inline constexpr std::array<uint32_t, 8> BrushRowMask = {
    0x00000000, 0x80808080, 0xC0C0C0C0, 0xE0E0E0E0, 0xF0F0F0F0, 0xF8F8F8F8, 0xFCFCFCFC, 0xFEFEFEFE,
};

}  // namespace kz::gen1
