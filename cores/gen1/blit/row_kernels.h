// Row kernels of the processor blitters: one routine per raster operation that combines whole
// rows of destination, pattern and source bytes. Raster operations are bitwise, so a row of any
// depth (1-bit rows included) is combined in whole words regardless of its pixel boundaries,
// provided the three operands are aligned to the same pixels. Each kernel computes on every
// 32-bit word exactly what the operation's fragment computes, with the twelve pattern-and-
// destination codes taking their pattern from the source operand.
//
// The kernels assume the destination overlaps neither operand; copies (code 0xCC) move
// overlapping rows correctly.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace kz::gen1 {

using RowKernel = void (*)(uint8_t* destination, const uint8_t* pattern, const uint8_t* source,
                           size_t bytes);

// Entry c combines rows under ROP3 code c.
extern const std::array<RowKernel, 256> RowKernelTable;

// Fills bytes of a row with the 8-byte value repeated (the value's lowest byte first).
void FillRow(uint8_t* destination, size_t bytes, uint64_t value);

// The 8-byte repetition of a pixel of pixel_bytes bytes.
constexpr uint64_t RepeatPixel(uint32_t pixel, unsigned pixel_bytes) {
  switch (pixel_bytes) {
    case 1: return 0x0101010101010101ull * (pixel & 0xFF);
    case 2: return 0x0001000100010001ull * (pixel & 0xFFFF);
    default: return 0x0000000100000001ull * pixel;
  }
}

}  // namespace kz::gen1
