/*
 * Turns stretches of bitmap rows into destination pixels. The RowConverter constructor asks
 * ChooseFast for a kernel written for the pair of formats and falls back to GeneralKernel, which
 * sends every pixel through ReadPixel, Convert and Store. Both kinds share one signature and can
 * read their settings from the converter's RowFormat, so a rule changed in Convert has to be
 * changed in the matching fast kernel as well. Kernels check neither row length nor output space;
 * the caller guarantees both.
 */
#include "cores/common/dib/dib_rows.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kz::core::dib {

// A depth not listed is taken as 8 bits, so the depth has to be checked before this call.
Src SrcOf(uint32_t bit_count, bool rgb565) {
  switch (bit_count) {
    case 1: return Src::I1;
    case 4: return Src::I4;
    case 16: return rgb565 ? Src::P565 : Src::P555;
    case 24: return Src::B24;
    case 32: return Src::B32;
    default: return Src::I8;
  }
}

namespace {

// ---- The general path: one pixel at a time, by the rules.

uint32_t ReadPixel(Src s, const uint8_t* row, uint32_t x) {
  switch (s) {
    case Src::I1: return row[x >> 3] >> (7 - (x & 7)) & 1;
    case Src::I4: return x & 1 ? row[x >> 1] & 0x0F : row[x >> 1] >> 4;
    case Src::I8: return row[x];
    case Src::P555:
    case Src::P565: return uint32_t(row[2 * x]) | uint32_t(row[2 * x + 1]) << 8;
    case Src::B24: return uint32_t(row[3 * x]) | uint32_t(row[3 * x + 1]) << 8 | uint32_t(row[3 * x + 2]) << 16;
    case Src::B32:
      return uint32_t(row[4 * x]) | uint32_t(row[4 * x + 1]) << 8 | uint32_t(row[4 * x + 2]) << 16 |
             uint32_t(row[4 * x + 3]) << 24;
  }
  return 0;
}

// The 8-bit channels of a 16-bit pixel, widened.
uint32_t Rgb16(Src s, uint32_t p) {
  if (s == Src::P565)
    return Widen5(p >> 11 & 31) << 16 | Widen6(p >> 5 & 63) << 8 | Widen5(p & 31);
  return Widen5(p >> 10 & 31) << 16 | Widen5(p >> 5 & 31) << 8 | Widen5(p & 31);
}

// Each shift drops a channel's low bits and brings the rest to bit 0 before masking: 0xFF8040
// gives 31, 16 and 8, hence 0x7E08.
uint32_t To555(uint32_t rgb) { return (rgb >> 19 & 31) << 10 | (rgb >> 11 & 31) << 5 | (rgb >> 3 & 31); }
uint32_t To565(uint32_t rgb) { return (rgb >> 19 & 31) << 11 | (rgb >> 10 & 63) << 5 | (rgb >> 3 & 31); }

uint32_t Convert(const RowFormat& sp, uint32_t v) {
  const Src s = sp.src;
  if (s == Src::I1 || s == Src::I4 || s == Src::I8) return sp.table[v & 0xFF];
  const bool is16 = s == Src::P555 || s == Src::P565;
  switch (sp.dst) {
    case Dst::P555:
      if (s == Src::P555) return v;
      // Red and green move down one bit together, and the mask removes green's lowest bit, which
      // would otherwise land in blue's top bit.
      if (s == Src::P565) return (v & 0x1F) | (v >> 1 & 0x7FE0);
      return To555(v);
    case Dst::P565:
      if (s == Src::P565) return v;
      // Green's new low bit comes from bit 2 of the field, not from its top bit: 4 widens to 36,
      // and 36 >> 2 is 9.
      if (s == Src::P555) return (v >> 10 & 31) << 11 | (Widen5(v >> 5 & 31) >> 2) << 5 | (v & 31);
      return To565(v);
    case Dst::X888:
      if (is16) return Rgb16(s, v);
      return s == Src::B32 ? v : v & 0xFFFFFF;
    case Dst::I8:
      // Masking bit 15 off a 5-5-5 pixel gives pixels that differ only in that bit the same index.
      if (is16 && sp.index_table) return sp.index_table[s == Src::P555 ? v & 0x7FFF : v & 0xFFFF];
      if (!sp.match) return 0;
      return sp.match(sp.match_ctx, is16 ? Rgb16(s, v) : v & 0xFFFFFF);
  }
  return 0;
}

void Store(Dst d, uint8_t* out, uint32_t i, uint32_t v) {
  switch (DstBytes(d)) {
    case 1: out[i] = uint8_t(v); break;
    case 2: std::memcpy(out + 2 * i, &v, 2); break;  // little-endian host
    default: std::memcpy(out + 4 * i, &v, 4); break;
  }
}

// Pixels of the last group of four (of a row of n) that take no byte of the next pixel.
uint32_t NextByteFrom(uint32_t n) { return n < 4 ? 0 : n - (n % 4 == 0 ? 4 : n % 4); }

void GeneralKernel(const RowConverter& c, const uint8_t* row, uint32_t x0, uint32_t n, uint8_t* out) {
  const RowFormat& sp = c.format();
  const bool next = sp.src == Src::B24 && sp.dst == Dst::X888 && sp.b24_next_byte;
  // For n = 10 this is 8 and for n = 8 it is 4, so a full last group is left out as well as a
  // partial one.
  const uint32_t plain_from = NextByteFrom(n);
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t v = Convert(sp, ReadPixel(sp.src, row, x0 + i));
    // The byte 3 past the pixel's start is the next pixel's first, which must therefore be
    // readable in the row.
    if (next && i < plain_from) v |= uint32_t(row[3 * (x0 + i) + 3]) << 24;
    Store(sp.dst, out, i, v);
  }
}

// ---- Fast paths: whole rows, one loop per pair of formats.

template <class T>
void StoreT(uint8_t* out, size_t i, T v) {
  std::memcpy(out + sizeof(T) * i, &v, sizeof(T));
}

template <class T>
void Indexed8(const RowConverter& c, const uint8_t* row, uint32_t x0, uint32_t n, uint8_t* out) {
  const uint32_t* t = c.format().table.data();
  const uint8_t* s = row + x0;
  for (size_t i = 0; i < n; ++i) StoreT<T>(out, i, T(t[s[i]]));
}

// Works in three parts, as two pixels share a byte. With x0 = 3 and n = 4, pixel 3 comes from the
// low nibble of byte 1, pixels 4 and 5 from byte 2 through the pair table, and pixel 6 from the
// high nibble of byte 3.
template <class T>
void Indexed4(const RowConverter& c, const uint8_t* row, uint32_t x0, uint32_t n, uint8_t* out) {
  const uint32_t* t = c.format().table.data();
  const uint64_t* pairs = c.pairs().data();
  size_t i = 0;
  if (x0 & 1 && n) StoreT<T>(out, i++, T(t[row[x0 >> 1] & 0x0F]));
  const uint8_t* s = row + ((x0 + i) >> 1);
  for (; i + 2 <= n; i += 2, ++s) {
    const uint64_t p = pairs[*s];
    // Copies only two pixels' worth of the 64-bit entry; on a little-endian host these are its low
    // bytes.
    std::memcpy(out + sizeof(T) * i, &p, 2 * sizeof(T));
  }
  if (i < n) StoreT<T>(out, i, T(t[*s >> 4]));
}

void Copy(const RowConverter& c, const uint8_t* row, uint32_t x0, uint32_t n, uint8_t* out) {
  const uint32_t b = SrcBits(c.format().src) / 8;
  std::memcpy(out, row + b * x0, size_t(b) * n);
}

void From565To555(const RowConverter&, const uint8_t* row, uint32_t x0, uint32_t n, uint8_t* out) {
  const uint8_t* s = row + 2 * size_t(x0);
  size_t i = 0;
  for (; i + 2 <= n; i += 2) {
    uint32_t p;
    std::memcpy(&p, s + 2 * i, 4);
    // Two pixels are converted in one dword. The shift carries the right pixel's lowest blue bit
    // into bit 15 of the left one, and the mask clears it.
    p = (p & 0x001F001F) | (p >> 1 & 0x7FE07FE0);
    std::memcpy(out + 2 * i, &p, 4);
  }
  if (i < n) {
    const uint32_t p = uint32_t(s[2 * i]) | uint32_t(s[2 * i + 1]) << 8;
    StoreT<uint16_t>(out, i, uint16_t((p & 0x1F) | (p >> 1 & 0x7FE0)));
  }
}

// Each field widened in place: c << 3 | (c & 7) (green of 5-6-5: g << 2 | (g & 3)).
template <bool k565>
void From16To888(const RowConverter&, const uint8_t* row, uint32_t x0, uint32_t n, uint8_t* out) {
  const uint8_t* s = row + 2 * x0;
  // For example the 5-bit field 17 becomes 17 << 3 | 1 = 137: the low three bits are repeated, not
  // the high ones.
  for (size_t i = 0; i < n; ++i) {
    uint16_t h;
    std::memcpy(&h, s + 2 * i, 2);
    const uint32_t p = h;
    uint32_t v;
    if constexpr (k565)
      v = (p & 0xF800) << 8 | (p & 0x3800) << 5 | (p & 0x07E0) << 5 | (p & 0x0060) << 3 | (p & 0x1F) << 3 | (p & 7);
    else
      v = (p & 0x7C00) << 9 | (p & 0x1C00) << 6 | (p & 0x03E0) << 6 | (p & 0x00E0) << 3 | (p & 0x1F) << 3 | (p & 7);
    std::memcpy(out + 4 * i, &v, 4);
  }
}

template <bool k565>
void From16ToIndexTable(const RowConverter& c, const uint8_t* row, uint32_t x0, uint32_t n, uint8_t* out) {
  const uint8_t* t = c.format().index_table;
  const uint8_t* s = row + 2 * x0;
  const uint32_t mask = k565 ? 0xFFFF : 0x7FFF;
  for (size_t i = 0; i < n; ++i) out[i] = t[(uint32_t(s[2 * i]) | uint32_t(s[2 * i + 1]) << 8) & mask];
}

template <uint32_t B, bool k565>
void TrueTo16(const RowConverter&, const uint8_t* row, uint32_t x0, uint32_t n, uint8_t* out) {
  const uint8_t* s = row + B * x0;
  size_t i = 0;
#if defined(__SSE2__)
  // Eight 32-bit pixels at a time, each worked out as eight times its 16-bit value: red and blue
  // in one multiply-add of the 16-bit halves (b + r * 2^11 or 2^10), green shifted in; moved up
  // to the lane's top half and back, so that each lane holds its value sign-extended and a
  // signed pack narrows the lanes (the compiler's own narrowing costs more than the conversion).
  if constexpr (B == 4) {
    // Keeps the top five bits of blue in the low half of each lane and those of red in the high
    // half, and clears the pixel's top byte.
    const __m128i rb = _mm_set1_epi32(0x00F800F8);
    // Blue masked with 0xF8 is 8 times its 5-bit field; red times 2048 is likewise 8 times its
    // field placed at bit 11, so one net shift by 3 serves both.
    const __m128i mul = _mm_set1_epi32(k565 ? (2048 << 16) | 1 : (1024 << 16) | 1);
    const __m128i gm = _mm_set1_epi32(k565 ? 0xFC00 : 0xF800);
    auto pack = [&](__m128i p) {
      const __m128i g = _mm_and_si128(p, gm);
      const __m128i t = _mm_or_si128(_mm_madd_epi16(_mm_and_si128(p, rb), mul),
                                     k565 ? _mm_srli_epi32(g, 2) : _mm_srli_epi32(g, 3));
      return _mm_srai_epi32(_mm_slli_epi32(t, 13), 16);
    };
    for (; i + 8 <= n; i += 8) {
      const __m128i a = pack(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * i)));
      const __m128i b = pack(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * i + 16)));
      // The pack saturates: 0xFC08 passes as a negative lane, while as a positive one it would
      // clamp to 0x7FFF.
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i), _mm_packs_epi32(a, b));
    }
  }
#endif
  // Finishes the pixels left over from the vector loop, or does the whole row for 24-bit sources
  // and builds without SSE2.
  for (; i < n; ++i) {
    uint32_t p;
    if constexpr (B == 4) std::memcpy(&p, s + 4 * i, 4);
    else p = uint32_t(s[3 * i]) | uint32_t(s[3 * i + 1]) << 8 | uint32_t(s[3 * i + 2]) << 16;
    const uint16_t v = uint16_t(k565 ? (p >> 8 & 0xF800) | (p >> 5 & 0x07E0) | (p >> 3 & 0x1F)
                                     : (p >> 9 & 0x7C00) | (p >> 6 & 0x03E0) | (p >> 3 & 0x1F));
    std::memcpy(out + 2 * i, &v, 2);
  }
}

void B24To888(const RowConverter& c, const uint8_t* row, uint32_t x0, uint32_t n, uint8_t* out) {
  const uint8_t* s = row + 3 * x0;
  const size_t plain_from = c.format().b24_next_byte ? NextByteFrom(n) : 0;
  size_t i = 0;
  for (; i < plain_from; ++i, s += 3) {
    uint32_t v;
    std::memcpy(&v, s, 4);
    StoreT<uint32_t>(out, i, v);
  }
  for (; i < n; ++i, s += 3)
    StoreT<uint32_t>(out, i, uint32_t(s[0]) | uint32_t(s[1]) << 8 | uint32_t(s[2]) << 16);
}

// True colour into indices: one match per run of equal colours (the match is a function of the
// colour, so repeating it would give the same index).
template <uint32_t B>
void TrueToIndex(const RowConverter& c, const uint8_t* row, uint32_t x0, uint32_t n, uint8_t* out) {
  const RowFormat& sp = c.format();
  const uint8_t* s = row + B * x0;
  uint32_t last = 0;
  uint8_t index = 0;
  for (size_t i = 0; i < n; ++i, s += B) {
    const uint32_t rgb = uint32_t(s[0]) | uint32_t(s[1]) << 8 | uint32_t(s[2]) << 16;
    // The test for i == 0 matters when the row begins with black, which equals the initial last
    // and would otherwise get index 0 unmatched.
    if (i == 0 || rgb != last) index = sp.match(sp.match_ctx, rgb);
    last = rgb;
    out[i] = index;
  }
}

// Null leaves to GeneralKernel the 1-bit sources, 5-5-5 into 5-6-5, and index destinations whose
// table (16-bit sources) or matcher (true colour) is absent.
RowConverter::Kernel ChooseFast(const RowFormat& sp) {
  const Src s = sp.src;
  const Dst d = sp.dst;
  const uint32_t bytes = DstBytes(d);
  if (s == Src::I8) return bytes == 1 ? &Indexed8<uint8_t> : bytes == 2 ? &Indexed8<uint16_t> : &Indexed8<uint32_t>;
  if (s == Src::I4) return bytes == 1 ? &Indexed4<uint8_t> : bytes == 2 ? &Indexed4<uint16_t> : &Indexed4<uint32_t>;
  if ((s == Src::P555 && d == Dst::P555) || (s == Src::P565 && d == Dst::P565) ||
      (s == Src::B32 && d == Dst::X888))
    return &Copy;
  if (s == Src::P565 && d == Dst::P555) return &From565To555;
  if (s == Src::P555 && d == Dst::X888) return &From16To888<false>;
  if (s == Src::P565 && d == Dst::X888) return &From16To888<true>;
  if (d == Dst::I8 && sp.index_table && s == Src::P555) return &From16ToIndexTable<false>;
  if (d == Dst::I8 && sp.index_table && s == Src::P565) return &From16ToIndexTable<true>;
  if (s == Src::B24 && d == Dst::P555) return &TrueTo16<3, false>;
  if (s == Src::B24 && d == Dst::P565) return &TrueTo16<3, true>;
  if (s == Src::B32 && d == Dst::P555) return &TrueTo16<4, false>;
  if (s == Src::B32 && d == Dst::P565) return &TrueTo16<4, true>;
  if (s == Src::B24 && d == Dst::X888) return &B24To888;
  if (d == Dst::I8 && sp.match && s == Src::B24) return &TrueToIndex<3>;
  if (d == Dst::I8 && sp.match && s == Src::B32) return &TrueToIndex<4>;
  return nullptr;
}

}  // namespace

RowConverter::RowConverter(const RowFormat& format, Path path) : format_(format) {
  if (format_.src == Src::I4) {
    const uint32_t bits = 8 * DstBytes(format_.dst);
    // Entries are cut to the destination's pixel size before joining, so high bits of the left
    // pixel cannot spill into the right one. With 16-bit pixels, byte 0x12 holds entry 1 in bits 0
    // to 15 and entry 2 in bits 16 to 31.
    const uint64_t mask = bits == 32 ? 0xFFFFFFFFull : (1ull << bits) - 1;
    for (uint32_t b = 0; b < 256; ++b)
      pairs_[b] = (format_.table[b >> 4] & mask) | (format_.table[b & 15] & mask) << bits;
  }
  Kernel k = path == Path::Fast ? ChooseFast(format_) : nullptr;
  general_ = k == nullptr;
  kernel_ = k ? k : &GeneralKernel;
}

}  // namespace kz::core::dib
