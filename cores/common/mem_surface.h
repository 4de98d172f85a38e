// The processor's view of a memory bitmap (MemSurface): a GDI BITMAP, including huge bitmaps
// that cross 64 KB segments, or a DIB-engine surface in host memory, including bottom-up ones.
// Built from a header only after the header has been checked: the header readable, the pitch at
// least a row's bytes, a huge bitmap's segments laid out as its fields say, and the bits'
// selector covering every line.
#pragma once

#include <cstdint>
#include <optional>

#include "sim/machine/far_ptr.h"
#include "sim/machine/machine.h"

namespace kz::core {

// Moves a huge bitmap's bits pointer to the segment of line y (y >= L, lines per segment L) and
// returns the line within that segment. The offset becomes (y div L) * 0x10000: the bits of a
// huge bitmap start at offset 0 of their block. The selector is not touched.
uint32_t HugeScanLocate(sim::FarPtr32& bits, uint32_t y, uint32_t lines_per_segment);

struct MemSurface {
  uint16_t selector = 0;
  uint32_t base = 0;        // linear address of offset 0 of the selector
  uint32_t bits = 0;        // offset of the first byte of the bits
  int32_t pitch = 0;        // bytes from one line to the next; negative for a bottom-up DIB
  uint32_t lines_per_segment = 0;  // L
  uint16_t fill_bytes = 0;  // F
  int32_t width = 0, height = 0;
  uint8_t bits_per_pixel = 0;
  bool dib_engine = false;

  uint32_t row_bytes() const { return (uint32_t(width) * bits_per_pixel + 7) / 8; }
  bool huge() const { return uint32_t(height) > lines_per_segment; }
  // Linear address of the first byte of line y (0 = top), 0 <= y < height.
  uint32_t line(int32_t y) const;
  // Of `lines` lines from line y down, how many come before the end of y's segment.
  int32_t lines_before_segment_end(int32_t y, int32_t lines) const;
  // Bytes from the start of line y that belong to the bitmap: the pitch, except on the line that
  // ends a DIB-engine surface's bits (its last line, or its first when bottom-up), which holds
  // only its row.
  uint32_t line_bytes_held(int32_t y) const {
    const uint32_t pitch_abs = pitch < 0 ? uint32_t(-int64_t(pitch)) : uint32_t(pitch);
    if (!dib_engine) return pitch_abs;
    const bool ends_bits = pitch > 0 ? y == height - 1 : y == 0;
    return ends_bits ? row_bytes() : pitch_abs;
  }
};

// The header's type word, bits per pixel, width and height, for the kind tests that come before
// a surface is built. Null when the header is not readable.
struct HeaderInfo {
  uint16_t type = 0;
  uint8_t bits_per_pixel = 0;
  int32_t width = 0, height = 0;
  uint32_t reserved1 = 0;  // deReserved1 (DIB-engine headers)
  bool dib_engine() const { return type != 0; }
};
std::optional<HeaderInfo> ReadHeaderInfo(sim::Machine& m, sim::FarPtr16 header);

// Builds the surface of a header, or nothing when the header fails a check. `writable`: the
// bits are to be written. `vram_tag`: a DIB-engine header carrying it never reads its
// deReserved1 as a pointer.
std::optional<MemSurface> ReadMemSurface(sim::Machine& m, sim::FarPtr16 header, bool writable,
                                         uint32_t vram_tag);

}  // namespace kz::core
