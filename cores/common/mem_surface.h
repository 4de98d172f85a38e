// The processor's view of a memory bitmap (MemSurface): a GDI BITMAP, including huge bitmaps
// that cross 64 KB segments, or a DIB-engine surface in host memory, including bottom-up ones.
// Built from a header only after the header has been checked: the header readable, the pitch at
// least a row's bytes, a huge bitmap's segments laid out as its fields say, and the bits'
// selector covering every line. After that one check of the whole extent of the bits, rows are
// reached by pointer (SurfaceRows steps from row to row by the pitch).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "cores/common/record_view.h"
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
  // The bytes from `bits` on: one checked span over every line (null when there is no line).
  uint8_t* host = nullptr;

  uint32_t row_bytes() const { return (uint32_t(width) * bits_per_pixel + 7) / 8; }
  bool huge() const { return uint32_t(height) > lines_per_segment; }
  // Linear address of the first byte of line y (0 = top), 0 <= y < height.
  uint32_t line(int32_t y) const;
  // The first byte of line y, 0 <= y < height, in the checked span.
  uint8_t* row(int32_t y) const { return host + (line(y) - base - bits); }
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
  RecordBytes header;  // the header's bytes, from which the surface reads the rest
  bool dib_engine() const { return type != 0; }
};
std::optional<HeaderInfo> ReadHeaderInfo(sim::Machine& m, sim::FarPtr16 header);

// Builds the surface of a header, or nothing when the header fails a check. `writable`: the
// bits are to be written. `vram_tag`: a DIB-engine header carrying it never reads its
// deReserved1 as a pointer. The first form takes the header as ReadHeaderInfo read it, within
// the same call.
std::optional<MemSurface> ReadMemSurface(sim::Machine& m, const HeaderInfo& info, bool writable,
                                         uint32_t vram_tag);
std::optional<MemSurface> ReadMemSurface(sim::Machine& m, sim::FarPtr16 header, bool writable,
                                         uint32_t vram_tag);

// The rows of a surface from line y on, downward (or upward), each from byte x_bytes of its line:
// a pointer stepped by the pitch, placed again at the first line of each segment of a huge bitmap.
class SurfaceRows {
 public:
  SurfaceRows(const MemSurface& s, int32_t y, uint32_t x_bytes, bool upward = false)
      : s_(&s), y_(y), x_(x_bytes), dir_(upward ? -1 : 1) {
    place();
  }
  uint8_t* get() const { return p_; }
  // Whether the `rows` rows from here on are all reached by stepping the pointer (no segment of
  // a huge bitmap starts among them), and that step.
  bool steps_through(int32_t rows) const { return rows <= 0 || left_ >= uint32_t(rows); }
  ptrdiff_t step() const { return step_; }
  void next() {
    y_ += dir_;
    if (y_ < 0 || y_ >= s_->height) return;  // past the last line: nothing more is reached
    if (--left_ == 0) place();
    else p_ += step_;
  }

 private:
  void place();

  const MemSurface* s_;
  int32_t y_;
  uint32_t x_;
  int32_t dir_;
  uint8_t* p_ = nullptr;
  ptrdiff_t step_ = 0;
  uint32_t left_ = 0;  // lines of the current segment from y_ on, in the direction of travel
};

}  // namespace kz::core
