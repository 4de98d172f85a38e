#include "cores/common/stretch/line_converters.h"

#include <cstring>

namespace kz::core::stretch {

namespace {

inline uint32_t Load16(const uint8_t* p) { return uint32_t(p[0] | p[1] << 8); }
inline uint32_t Load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// Bit index (0 = bit 7 of the first byte) of the row's first pixel.
inline uint32_t FirstBit(const StretchRecord& rec) { return (8 - rec.lead) & 7; }

}  // namespace

uint32_t ReadBytes(const StretchRecord& rec, uint32_t count) {
  switch (rec.bpp) {
    case 1: return (FirstBit(rec) + count + 7) / 8;
    case 4: return (rec.lead + count + 1) / 2;
    case 8: return count;
    case 16: return 2 * count;
    case 24: return count ? 3 * count + (rec.row_end ? 0 : 1) : 0;
    case 32: return 4 * count;
    default: return 0;
  }
}

// 1 bpp: every two pixels, in order from the first, select one of the four pairs.
size_t Convert1(const StretchRecord& rec, RowSource src, uint32_t count, uint32_t* out) {
  const uint8_t* b = src.bytes;
  uint32_t bit = FirstBit(rec);
  const size_t n = count / 2;
  if (bit == 0) {
    // Whole bytes: four pairs a byte.
    size_t i = 0;
    for (; i + 4 <= n; i += 4, ++b) {
      const uint32_t v = *b;
      out[i] = rec.table[v >> 6];
      out[i + 1] = rec.table[v >> 4 & 3];
      out[i + 2] = rec.table[v >> 2 & 3];
      out[i + 3] = rec.table[v & 3];
    }
    for (uint32_t k = 0; i < n; ++i, k += 2) out[i] = rec.table[*b >> (6 - k) & 3];
    return n;
  }
  for (size_t i = 0; i < n; ++i) {
    const uint32_t p0 = b[bit >> 3] >> (7 - (bit & 7)) & 1;
    ++bit;
    const uint32_t p1 = b[bit >> 3] >> (7 - (bit & 7)) & 1;
    ++bit;
    out[i] = rec.table[p0 << 1 | p1];
  }
  return n;
}

// 4 bpp: a byte that starts a pair gives its pair-table entry; a row that starts on a low nibble
// pairs the nibbles across the bytes.
size_t Convert4(const StretchRecord& rec, RowSource src, uint32_t count, uint32_t* out) {
  const uint8_t* b = src.bytes;
  const size_t n = count / 2;
  if (!rec.lead) {
    for (size_t i = 0; i < n; ++i) out[i] = rec.table[b[i]];
    return n;
  }
  // table[v] = colour[v >> 4] | colour[v & 15] << 16: the pair of nibbles (lo of b[i], hi of
  // b[i + 1]) is the entry of the byte they would make.
  for (size_t i = 0; i < n; ++i) out[i] = rec.table[uint32_t(b[i] & 0x0F) << 4 | b[i + 1] >> 4];
  return n;
}

// 8 bpp, pairs of 16-bit table entries; a single last pixel fills both halves.
size_t Convert8Pairs(const StretchRecord& rec, RowSource src, uint32_t count, uint32_t* out) {
  const uint8_t* b = src.bytes;
  size_t i = 0;
  for (; 2 * i + 1 < count; ++i)
    out[i] = (rec.table[b[2 * i]] & 0xFFFF) | rec.table[b[2 * i + 1]] << 16;
  if (count & 1) {
    const uint32_t c = rec.table[b[count - 1]] & 0xFFFF;
    out[i++] = c | c << 16;
  }
  return i;
}

// 8 bpp onto 32-bit data: one table entry a dword.
size_t Convert8Wide(const StretchRecord& rec, RowSource src, uint32_t count, uint32_t* out) {
  for (uint32_t i = 0; i < count; ++i) out[i] = rec.table[src.bytes[i]];
  return count;
}

// 16 bpp: pairs copied, or 5-6-5 turned into 5-5-5 dword by dword.
size_t Convert16(const StretchRecord& rec, RowSource src, uint32_t count, uint32_t* out) {
  const size_t n = count / 2;
  std::memcpy(out, src.bytes, n * 4);
  if (rec.rgb565 && rec.to555)
    for (size_t i = 0; i < n; ++i) out[i] = ((out[i] >> 1) & 0x7FE07FE0) | (out[i] & 0x001F001F);
  if (count & 1) out[n] = Load16(src.bytes + 4 * n);
  return n + (count & 1);
}

// 24 bpp: the dword at each pixel's first byte; with the row-end flag the last pixel is made
// from exactly its three bytes.
size_t Convert24(const StretchRecord& rec, RowSource src, uint32_t count, uint32_t* out) {
  if (!count) return 0;
  const uint32_t whole = rec.row_end ? count - 1 : count;
  for (uint32_t i = 0; i < whole; ++i) out[i] = Load32(src.bytes + 3 * i);
  if (rec.row_end) {
    const uint8_t* p = src.bytes + 3 * (count - 1);
    out[count - 1] = uint32_t(p[0] | p[1] << 8 | p[2] << 16);
  }
  return count;
}

size_t Convert32(const StretchRecord&, RowSource src, uint32_t count, uint32_t* out) {
  std::memcpy(out, src.bytes, size_t(count) * 4);
  return count;
}

namespace {

constexpr RowGrouping k16Bit{4, true}, k32Bit{8, true}, kPairsAt400{2, false};

constexpr std::array<LineToCommandMember, kLineTableSize> CommandTable(bool wide8) {
  std::array<LineToCommandMember, kLineTableSize> t{};
  t[0] = {&Convert1, k16Bit};
  t[2] = {&Convert4, k16Bit};
  t[4] = wide8 ? LineToCommandMember{&Convert8Wide, k16Bit} : LineToCommandMember{&Convert8Pairs, kPairsAt400};
  t[8] = {&Convert16, k16Bit};
  t[12] = {&Convert24, k32Bit};
  t[16] = {&Convert32, k32Bit};
  return t;
}

constexpr std::array<LineToBufferMember, kLineTableSize> BufferTable(bool wide8) {
  std::array<LineToBufferMember, kLineTableSize> t{};
  t[0] = {&Convert1};
  t[2] = {&Convert4};
  t[4] = {wide8 ? &Convert8Wide : &Convert8Pairs};
  t[8] = {&Convert16};
  t[12] = {&Convert24};
  t[16] = {&Convert32};
  return t;
}

constexpr auto kCommand16 = CommandTable(false), kCommand32 = CommandTable(true);
constexpr auto kBuffer16 = BufferTable(false), kBuffer32 = BufferTable(true);

}  // namespace

const std::array<LineToCommandMember, kLineTableSize>& LineToCommandTable(int screen_bits) {
  return screen_bits == 32 ? kCommand32 : kCommand16;
}
const std::array<LineToBufferMember, kLineTableSize>& LineToBufferTable(int screen_bits) {
  return screen_bits == 32 ? kBuffer32 : kBuffer16;
}

}  // namespace kz::core::stretch
