// Conversion of device-independent-bitmap rows into a destination's pixels, one row at a time.
// A converter is set up once per call: what the DIB holds, what the destination takes, the
// converted colour table, and the kernel that does the work, chosen then. The general kernel
// reads and converts pixel by pixel through the rules below and is always right; the fast ones
// do the same for the common pairs on whole rows, and tests compare the two on random rows.
//
// Destination pixels are written in their own size, little-endian, the first pixel lowest: two
// 16-bit pixels make a dword with the left one in its low half, four 8-bit indices a dword with
// the first in its low byte, which is also how video memory holds them.
//
// The rules (colours are 0x00RRGGBB, channels r, g, b of 8 bits; c5 and g6 5- and 6-bit fields):
// - indexed sources (1, 4, 8 bits): the table entry of the index; the caller converts the colour
//   table by its own rule;
// - 5-5-5 destination: from 8-bit channels by truncation, (r >> 3) << 10 | (g >> 3) << 5 | b >> 3;
//   a 5-5-5 source unchanged (all 16 bits); a 5-6-5 source loses green's low bit;
// - 5-6-5 destination: (r >> 3) << 11 | (g >> 2) << 5 | b >> 3; a 5-6-5 source unchanged; a
//   5-5-5 source widens green as below and keeps its top 6 bits;
// - 8-8-8 destination: a 32-bit source unchanged (its top byte too), a 24-bit source as its
//   three bytes (with `b24_next_byte`, the top byte is the next pixel's first byte, except in
//   the last group of four pixels of the row, where it is 0); 16-bit sources widen each field:
//   c5 << 3 | (c5 & 7), g6 << 2 | (g6 & 3);
// - 8-bit indices: 16-bit sources through the host's table of 65,536 indices (5-6-5 by the whole
//   pixel, 5-5-5 by its low 15 bits) when there is one, else like true-colour sources: the
//   caller's match of the colour (16-bit fields widened as above).
#pragma once

#include <array>
#include <cstdint>

namespace kz::core::dib {

enum class Src : uint8_t { I1, I4, I8, P555, P565, B24, B32 };
enum class Dst : uint8_t { P555, P565, X888, I8 };

constexpr uint32_t DstBytes(Dst d) { return d == Dst::X888 ? 4 : d == Dst::I8 ? 1 : 2; }
constexpr uint32_t SrcBits(Src s) {
  switch (s) {
    case Src::I1: return 1;
    case Src::I4: return 4;
    case Src::I8: return 8;
    case Src::P555:
    case Src::P565: return 16;
    case Src::B24: return 24;
    case Src::B32: return 32;
  }
  return 0;
}

// The source format of a DIB of `bit_count` bits per pixel (`rgb565`: 5-6-5 bit fields).
Src SrcOf(uint32_t bit_count, bool rgb565);

struct RowFormat {
  Src src = Src::I8;
  Dst dst = Dst::P555;
  std::array<uint32_t, 256> table{};       // indexed sources: destination pixel per index
  const uint8_t* index_table = nullptr;    // 16-bit sources into indices: 65,536 bytes, or null
  uint8_t (*match)(void* ctx, uint32_t rgb) = nullptr;  // true colour into an index
  void* match_ctx = nullptr;
  bool b24_next_byte = false;
};

// The widening of 5- and 6-bit fields to 8 bits.
constexpr uint32_t Widen5(uint32_t c) { return c << 3 | (c & 7); }
constexpr uint32_t Widen6(uint32_t g) { return g << 2 | (g & 3); }

class RowConverter {
 public:
  enum class Path : uint8_t { Fast, General };
  explicit RowConverter(const RowFormat& format, Path path = Path::Fast);

  // Pixels x0 .. x0 + n - 1 of a DIB row into n destination pixels at `out`. The row holds at
  // least the bytes of those pixels (with b24_next_byte, of one pixel more when the last group
  // does not start at x0 + n - 4 or later).
  void operator()(const uint8_t* row, uint32_t x0, uint32_t n, uint8_t* out) const {
    kernel_(*this, row, x0, n, out);
  }
  bool general() const { return general_; }
  const RowFormat& format() const { return format_; }
  // 4-bit sources: each byte's two pixels, the first in the low bits.
  const std::array<uint64_t, 256>& pairs() const { return pairs_; }

  using Kernel = void (*)(const RowConverter&, const uint8_t*, uint32_t, uint32_t, uint8_t*);

 private:
  RowFormat format_;
  std::array<uint64_t, 256> pairs_{};  // 4-bit sources: byte to its two pixels, the first lowest
  Kernel kernel_ = nullptr;
  bool general_ = true;
};

}  // namespace kz::core::dib
