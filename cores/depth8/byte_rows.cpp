/*
 * Combines lines of 8-bit pixels with a source, a pattern or their own complement, doing as much
 * as possible in whole words. SelectByteRop supplies the fragment and routine that SourceLine and
 * PatternLine share: the fragment brings x to a boundary, the routine takes the middle, and the
 * fragment or a row kernel finishes. The routine reports progress through FastByteRopState, whose
 * n is the count still to do. Translated lines bypass the routine.
 */
#include "cores/depth8/byte_rows.h"

#include <algorithm>
#include <cstring>

#include "cores/common/unaligned.h"
#include "cores/gen1/rop/rop3_definition.h"

namespace kz::depth8 {

namespace {

using core::Load16;
using core::Load32;
using core::Store16;
using core::Store32;

// The dword at `at` XORed with mask, of which only `held` (1 to 4) bytes may be touched.
void XorDword(uint8_t* at, uint32_t mask, uint32_t held) {
  if (held >= 4) return Store32(at, Load32(at) ^ mask);
  if (held >= 2) Store16(at, uint16_t(Load16(at) ^ mask));
  // With 3 bytes held, the word above covers bytes 0 and 1, and this covers byte 2 with mask bits
  // 16 to 23.
  if (held & 1) at[held - 1] = uint8_t(at[held - 1] ^ (mask >> (8 * (held - 1))));
}

}  // namespace

void InvertDwords(uint8_t* at, int32_t x, int32_t n, uint32_t held) {
  const DwordSpan span = DwordSpan::Of(x, n);
  uint32_t left = kLeftEdgeMask[x & 3];
  const uint32_t right = kRightEdgeMask[(x + n) & 3];
  // For x = 5, n = 2 the masks 0xFFFFFF00 and 0x00FFFFFF leave 0x00FFFF00, bytes 5 and 6. Applied
  // one after the other, they would flip those bytes back.
  if (span.bytes == 4) left &= right;
  XorDword(at, left, std::min(held, 4u));
  if (span.bytes == 4) return;
  uint32_t k = 4;
  const uint32_t last = span.bytes - 4;
  for (; k + 16 <= last; k += 16)
    for (uint32_t j = 0; j < 16; j += 4) Store32(at + k + j, ~Load32(at + k + j));
  for (; k < last; k += 4) Store32(at + k, ~Load32(at + k));
  // held reaches at least the rectangle's end, which lies beyond last, so the subtraction cannot
  // wrap.
  XorDword(at + last, right, std::min(held - last, 4u));
}

ByteRop SelectByteRop(uint8_t code, ByteOperands operands) {
  ByteRop op;
  op.fragment = gen1::Rop3FragmentTable[code];
  op.fast = SelectFastByteRop(code);
  const uint8_t reads = FastByteRopOperands(FastByteRopIndex(code));
  const bool s = reads & gen1::kRopReadsSource, p = reads & gen1::kRopReadsPattern;
  const bool usable = operands == ByteOperands::Source ? !(p && !s) : !s;
  // The line functions call the routine without testing it, so the default choice must be callable
  // too.
  if (!usable) op.fast = {};
  return op;
}

void SourceLine(const ByteRop& op, uint8_t* d, const uint8_t* s, int32_t n, int32_t x) {
  const int32_t head = std::min(n, (4 - (x & 3)) & 3);
  for (int32_t i = 0; i < head; ++i) d[i] = uint8_t(op.fragment(d[i], 0, s[i]));
  FastByteRopState st;
  st.x = op.fast.x;
  st.n = n - head;
  st.d = d + head;
  st.s = s + head;
  op.fast.routine(st);
  // A code without a routine: its row kernel, which computes what the fragment does.
  if (op.rows && st.n > 0) return op.rows(st.d, st.s, st.s, size_t(st.n));
  for (int32_t i = 0; i < st.n; ++i) st.d[i] = uint8_t(op.fragment(st.d[i], 0, st.s[i]));
}

SourceLines::SourceLines(const ByteRop& op, uint8_t code, const uint8_t* table)
    : kind_(table ? (code == 0xCC ? Kind::TranslatedCopy : Kind::Translated)
                  : (code == 0xCC ? Kind::Copy : Kind::Rop)),
      op_(op),
      table_(table) {}

namespace {

uint32_t TranslatedWord(const uint8_t* s, const uint8_t* table) {
  // Entries are 16 bits wide, so source byte 3 reads its new index from table[6].
  return uint32_t(table[2 * s[0]]) | uint32_t(table[2 * s[1]]) << 8 |
         uint32_t(table[2 * s[2]]) << 16 | uint32_t(table[2 * s[3]]) << 24;
}

}  // namespace

void TranslatedCopy(uint8_t* d, const uint8_t* s, int32_t n, const uint8_t* table) {
  int32_t i = 0;
  for (; i + 4 <= n; i += 4) Store32(d + i, TranslatedWord(s + i, table));
  for (; i < n; ++i) d[i] = table[2 * s[i]];
}

void TranslatedSourceLine(const ByteRop& op, uint8_t* d, const uint8_t* s, int32_t n,
                          const uint8_t* table) {
  int32_t i = 0;
  for (; i + 4 <= n; i += 4)
    Store32(d + i, op.fragment(Load32(d + i), 0, TranslatedWord(s + i, table)));
  for (; i < n; ++i) d[i] = uint8_t(op.fragment(d[i], 0, table[2 * s[i]]));
}

void PatternLine(const ByteRop& op, uint8_t* d, int32_t n, int32_t x, const uint8_t row[8],
                 int align, const uint8_t* laid) {
  // Pattern words start at column 0, so a pattern needs x at a multiple of 8: x = 5 gives a head
  // of 3. A solid colour repeats in both words, so 4 suffices.
  const int32_t head = std::min(n, (align - (x & (align - 1))) & (align - 1));
  for (int32_t i = 0; i < head; ++i) d[i] = uint8_t(op.fragment(d[i], 0, row[(x + i) & 7]));
  // The kernel's middle starts at a multiple of 8 of x (or under a solid colour's row).
  if (op.rows && laid && n > head)
    return op.rows(d + head, laid, laid + ((x + head) & 7), size_t(n - head));
  FastByteRopState st;
  std::memcpy(&st.p0, row, 4);
  std::memcpy(&st.p1, row + 4, 4);
  st.x = op.fast.x;
  st.n = n - head;
  st.d = d + head;
  op.fast.routine(st);
  // Counting from the line's start keeps (x + i) & 7 on the right pattern column.
  const int32_t done = n - st.n;
  for (int32_t i = done; i < n; ++i) d[i] = uint8_t(op.fragment(d[i], 0, row[(x + i) & 7]));
}

}  // namespace kz::depth8
