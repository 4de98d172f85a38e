// Row kernels of the processor blitters: one routine per raster operation that combines whole
// rows of destination, pattern and source bytes, a fill, and the per-pixel select that leaves
// pixels unstored. Raster operations are bitwise, so a row of any depth (1-bit rows included) is
// combined in whole words regardless of its pixel boundaries, provided the three operands are
// aligned to the same pixels. Each kernel computes on every byte exactly what the operation's
// fragment computes, with the twelve pattern-and-destination codes taking their pattern from the
// source operand.
//
// The kernels come in versions for the instruction sets of the processor (the baseline one every
// processor of the family runs, and wider ones); the widest the machine runs is chosen once, at
// the first use. The rop kernels assume the destination overlaps neither operand; copies (code
// 0xCC) move overlapping rows correctly.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace kz::gen1 {

using RowKernel = void (*)(uint8_t* destination, const uint8_t* pattern, const uint8_t* source,
                           size_t bytes);
// Fills bytes of a row with the 8-byte value repeated (the value's lowest byte first).
using FillKernel = void (*)(uint8_t* destination, size_t bytes, uint64_t value);
// For each pixel i: out[i] = (key[i] & mask) == match ? a[i] : b[i]. Any of out, a, b and key may
// be the same row; out overlaps none of them otherwise.
using SelectKernel = void (*)(uint8_t* out, const uint8_t* a, const uint8_t* b, const uint8_t* key,
                              uint32_t mask, uint32_t match, size_t pixels);

// Copies `rows` rows of `bytes` bytes, row i from s + i * source_step to d + i * destination_step,
// in that order, each as memmove copies it (a row may overlap its own source).
using CopyRowsKernel = void (*)(uint8_t* destination, ptrdiff_t destination_step, const uint8_t* source,
                                ptrdiff_t source_step, size_t bytes, size_t rows);

struct RowKernels {
  const char* name;  // the instruction set the version is built for
  std::array<RowKernel, 256> rop;  // entry c combines rows under ROP3 code c
  FillKernel fill;
  std::array<SelectKernel, 3> select;  // for pixels of 1, 2 and 4 bytes
  CopyRowsKernel copy_rows;  // short rows without a call per row

  SelectKernel select_for(size_t pixel_bytes) const {
    return select[pixel_bytes == 1 ? 0 : pixel_bytes == 2 ? 1 : 2];
  }
};

// On 64-bit x86, fills of runs of at least this many bytes (rows that lie end to end, filled
// at once) use the processor's string store, which writes whole cache lines without reading
// them first: faster than vector stores once the run outgrows the second-level cache, slower
// below (the lines are then found in the cache, and the string store's start-up costs more).
inline constexpr size_t kStringFillBytes = 1 << 20;

// The versions this machine runs, the baseline first and the chosen one last.
std::span<const RowKernels* const> UsableRowKernels();
const RowKernels& ChosenRowKernels();

// The baseline version's rop kernels and fill.
extern const std::array<RowKernel, 256> RowKernelTable;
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
