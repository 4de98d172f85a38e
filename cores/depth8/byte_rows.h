// The line work of the 8-bit build's byte-pixel BitBlt entries (slots 8 to 10): fills by
// aligned stores, destination inversion through the dwords a line touches under edge masks, and
// every other code by its fragment at the ends of a line and a FastByteRop routine in between.
// Each routine works on bytes of one line that its caller has reached as one checked span.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "cores/depth8/fast_byte_rop.h"
#include "cores/gen1/rop/rop3_fragments.h"

namespace kz::depth8 {

// A mask byte 0xFF marks a byte of the 32-bit word (lowest address in the low byte) that lies in
// the rectangle. Left masks by x & 3 of the first byte, right masks by x & 3 of the byte after
// the last.
inline constexpr uint32_t kLeftEdgeMask[4] = {0xFFFFFFFF, 0xFFFFFF00, 0xFFFF0000, 0xFF000000};
inline constexpr uint32_t kRightEdgeMask[4] = {0xFFFFFFFF, 0x000000FF, 0x0000FFFF, 0x00FFFFFF};

// The dwords of a line that bytes x .. x + n - 1 touch (n > 0), from A = x & ~3 for
// S = ((x & 3) + n + 3) & ~3 bytes.
struct DwordSpan {
  uint32_t first = 0;  // A
  uint32_t bytes = 0;  // S
  static DwordSpan Of(int32_t x, int32_t n) {
    return {uint32_t(x) & ~3u, ((uint32_t(x) & 3) + uint32_t(n) + 3) & ~3u};
  }
};

// Complements bytes x .. x + n - 1 of a line through its dwords: the first under the left mask,
// the middle ones whole, the last under the right mask (one dword: both masks). `at` is the
// line's byte A; `held` is how many bytes from A the line may be read and written (at least to
// the rectangle's end): a final dword cut short there is done as a 16-bit word (and a byte)
// under its mask, so that nothing past the bitmap's bytes is touched.
void InvertDwords(uint8_t* at, int32_t x, int32_t n, uint32_t held);

// Combines n bytes of destination with a source row (or a pattern row) in whole words, as the
// code's fragment would byte by byte (a row kernel of the processor blitters).
using WordRowKernel = void (*)(uint8_t* destination, const uint8_t* pattern, const uint8_t* source,
                               size_t bytes);

// The raster operation of one call: its fragment for the ends of lines, and the FastByteRop
// routine for their middle where the call supplies what the routine reads. `rows`, when set, does
// the middle of a code that has no routine.
struct ByteRop {
  gen1::Rop3Fragment fragment = nullptr;
  FastByteRopChoice fast;
  WordRowKernel rows = nullptr;
};

// Slot 9 passes the source; slot 10 its pattern, in the fragment's source operand. A routine
// whose operands the call's fragment would read otherwise is not used: a source call takes no
// routine of a pattern-and-destination code (their fragments read the pattern from the source
// operand) and gives the routines of source and pattern a pattern of 0; a pattern call takes no
// routine that reads the source.
enum class ByteOperands : uint8_t { Source, Pattern };
ByteRop SelectByteRop(uint8_t code, ByteOperands operands);

// Slot 9 untranslated, every code but SRCCOPY: the bytes up to x's next multiple of 4 through the
// fragment, the rest through the routine, what it leaves through the fragment. d and s hold n
// bytes; x is the destination x of d[0].
void SourceLine(const ByteRop& op, uint8_t* d, const uint8_t* s, int32_t n, int32_t x);

// Slot 9 from the screen with the host's translation: each source byte replaced by the low byte
// of its 16-bit entry of `table` (256 words). SRCCOPY stores four translated bytes a word;
// every other code combines four bytes a fragment call and stores the whole word; then single
// bytes.
void TranslatedCopy(uint8_t* d, const uint8_t* s, int32_t n, const uint8_t* table);
void TranslatedSourceLine(const ByteRop& op, uint8_t* d, const uint8_t* s, int32_t n,
                          const uint8_t* table);

// The line work of slot 9 for one call, chosen once: a copy, a translated copy, a translated
// combination, or the fragment at the ends and the routine (or the row kernel) between.
class SourceLines {
 public:
  // `table`: the host's second translate table while its translation is on, else null.
  SourceLines(const ByteRop& op, uint8_t code, const uint8_t* table);
  // Whether the lines are plain copies of the source's bytes.
  bool copies() const { return kind_ == Kind::Copy; }
  // n bytes at d (destination x of d[0]) from n bytes at s.
  void operator()(uint8_t* d, const uint8_t* s, int32_t n, int32_t x) const {
    switch (kind_) {
      case Kind::Copy: return void(std::memcpy(d, s, size_t(n)));
      case Kind::TranslatedCopy: return TranslatedCopy(d, s, n, table_);
      case Kind::Translated: return TranslatedSourceLine(op_, d, s, n, table_);
      case Kind::Rop: return SourceLine(op_, d, s, n, x);
    }
  }

 private:
  enum class Kind : uint8_t { Copy, TranslatedCopy, Translated, Rop };
  Kind kind_;
  ByteRop op_;
  const uint8_t* table_;
};

// Slot 10: n bytes at d from destination x on, under the pattern row `row` (8 bytes, column c at
// row[c]): the bytes up to x's next multiple of `align` (4 for a solid colour, 8 for a pattern;
// at most n) through the fragment, the rest from there through the routine with the row as its
// pattern words, what it leaves through the fragment. A code without a routine but with a row
// kernel has the rest done by the kernel from `laid`, the row laid out from column 0 over at least
// n + 7 bytes.
void PatternLine(const ByteRop& op, uint8_t* d, int32_t n, int32_t x, const uint8_t row[8],
                 int align, const uint8_t* laid = nullptr);

}  // namespace kz::depth8
