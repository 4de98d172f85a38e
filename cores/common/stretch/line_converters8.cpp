#include "cores/common/stretch/line_converters8.h"

#include <algorithm>
#include <cstring>

namespace kz::core::stretch {

namespace {

// Packs the indices of `count` pixels, four to a dword; a last group of fewer than four is
// filled with the index of the group's last pixel (those bytes lie past the destination's right
// edge and are clipped).
template <class IndexOf>
size_t Pack(uint32_t count, uint32_t* out, IndexOf index_of) {
  size_t n = 0;
  for (uint32_t i = 0; i < count; i += 4) {
    uint32_t d = 0;
    uint32_t last = 0;
    for (uint32_t k = 0; k < 4; ++k) {
      if (i + k < count) last = index_of(i + k);
      d |= last << (8 * k);
    }
    out[n++] = d;
  }
  return n;
}

inline uint32_t Match(const StretchRecord& rec, uint32_t rgb) {
  return rec.match ? rec.match(rec.match_ctx, rgb & 0x00FFFFFF) : 0;
}

}  // namespace

void MonoIndexTable(StretchRecord& rec, uint8_t c0, uint8_t c1) {
  for (uint32_t n = 0; n < 16; ++n) {
    uint32_t d = 0;
    for (uint32_t k = 0; k < 4; ++k) d |= uint32_t((n >> (3 - k)) & 1 ? c1 : c0) << (8 * k);
    rec.table[n] = d;
  }
}

// 1 bpp: whole nibbles go through the table; a row that starts inside a nibble takes its pixels
// one by one (the byte of table entry 8 or 0 for bit 3 of a one-pixel nibble).
size_t Index1(const StretchRecord& rec, RowSource src, uint32_t count, uint32_t* out) {
  const uint32_t first = (8 - rec.lead) & 7;
  const uint8_t* b = src.bytes;
  if ((first & 3) == 0 && count % 4 == 0) {
    size_t n = 0;
    for (uint32_t bit = first; bit < first + count; bit += 4, ++n)
      out[n] = rec.table[(b[bit >> 3] >> (4 - (bit & 4))) & 15];
    return n;
  }
  return Pack(count, out, [&](uint32_t i) {
    const uint32_t bit = first + i;
    return rec.table[(b[bit >> 3] >> (7 - (bit & 7)) & 1) << 3] & 0xFF;
  });
}

// 4 bpp: a byte's two pixels are one table entry (the first pixel in the low byte).
size_t Index4(const StretchRecord& rec, RowSource src, uint32_t count, uint32_t* out) {
  const uint8_t* b = src.bytes;
  return Pack(count, out, [&](uint32_t i) {
    const uint32_t nib = rec.lead + i;
    const uint32_t v = nib & 1 ? b[nib >> 1] & 15 : b[nib >> 1] >> 4;
    return rec.table[v << 4] & 0xFF;
  });
}

size_t Index8(const StretchRecord& rec, RowSource src, uint32_t count, uint32_t* out) {
  return Pack(count, out, [&](uint32_t i) { return rec.table[src.bytes[i]] & 0xFF; });
}

// An identity table: the bytes are the indices.
size_t IndexCopy8(const StretchRecord&, RowSource src, uint32_t count, uint32_t* out) {
  return Pack(count, out, [&](uint32_t i) { return uint32_t(src.bytes[i]); });
}

size_t Index16(const StretchRecord& rec, RowSource src, uint32_t count, uint32_t* out) {
  return Pack(count, out, [&](uint32_t i) {
    const uint32_t p = uint32_t(src.bytes[2 * i] | src.bytes[2 * i + 1] << 8);
    const uint32_t r = rec.rgb565 ? (p >> 8) & 0xF8 : (p >> 7) & 0xF8;
    const uint32_t g = rec.rgb565 ? (p >> 3) & 0xFC : (p >> 2) & 0xF8;
    const uint32_t bl = (p << 3) & 0xF8;
    return Match(rec, r << 16 | g << 8 | bl);
  });
}

// 24 bpp: each pixel's three bytes; with the row-end flag nothing past the row's last byte is
// read.
size_t Index24(const StretchRecord& rec, RowSource src, uint32_t count, uint32_t* out) {
  return Pack(count, out, [&](uint32_t i) {
    const uint8_t* p = src.bytes + 3 * i;
    return Match(rec, uint32_t(p[0] | p[1] << 8 | p[2] << 16));
  });
}

size_t Index32(const StretchRecord& rec, RowSource src, uint32_t count, uint32_t* out) {
  return Pack(count, out, [&](uint32_t i) {
    uint32_t v;
    std::memcpy(&v, src.bytes + 4 * i, 4);
    return Match(rec, v);
  });
}

int32_t Depth8Setup(StretchRecord& rec, uint32_t src_xe, uint32_t src_x) {
  const int64_t w = rec.width;
  auto dib_pitch = [&](int64_t p) {
    if (rec.kind == 1) rec.pitch = int32_t(p);
  };
  rec.row_width = (src_xe + 3) & ~3u;
  rec.row_bytes = rec.row_width;
  rec.edge = (src_xe & 3) != 0;
  rec.lead = 0;
  switch (rec.bpp) {
    case 1:
      rec.byte_offset = src_x >> 3;
      rec.lead = (8 - (src_x & 7)) & 7;
      rec.edge = ((src_x + rec.row_width) & ~7u) > ((src_x + src_xe) & ~7u);
      MonoIndexTable(rec, uint8_t(rec.colour0), uint8_t(rec.colour1));
      break;
    case 4: {
      if (rec.kind == 0) return -1;
      rec.byte_offset = src_x >> 1;
      rec.lead = src_x & 1;
      if ((src_xe & 3) == 3 && !rec.lead) rec.edge = false;
      dib_pitch(((w + 7) & ~int64_t(7)) / 2);
      const uint32_t n = rec.colour_count == 0 ? 16 : std::min<uint32_t>(rec.colour_count, 16);
      std::array<uint32_t, 16> idx{};
      for (uint32_t i = 0; i < n; ++i) idx[i] = rec.dib_colours[i] & 0xFF;
      for (uint32_t b = 0; b < 256; ++b) rec.table[b] = idx[b >> 4] | idx[b & 15] << 8;
      break;
    }
    case 8: {
      rec.byte_offset = src_x;
      dib_pitch((w + 3) & ~int64_t(3));
      const uint32_t n = rec.colour_count == 0 ? 256 : std::min<uint32_t>(rec.colour_count, 256);
      rec.table.fill(0);
      for (uint32_t i = 0; i < n; ++i) rec.table[i] = rec.dib_colours[i] & 0xFF;
      break;
    }
    case 16:
      rec.byte_offset = src_x * 2;
      dib_pitch(((w + 1) & ~int64_t(1)) * 2);
      break;
    case 24:
      rec.byte_offset = src_x * 3;
      dib_pitch((w * 3 + 3) & ~int64_t(3));
      break;
    case 32:
      rec.byte_offset = src_x * 4;
      dib_pitch(w * 4);
      break;
    default: return 0;
  }
  return 1;
}

const LineToCommandMember* Depth8Member(const StretchRecord& rec) {
  const int32_t at = rec.bpp < kLineDepthMap8.size() ? kLineDepthMap8[rec.bpp] : -1;
  if (at < 0) return nullptr;
  return &LineToCommandTable8()[size_t(at + (rec.bpp == 8 && rec.identity ? 1 : 0))];
}

const std::array<LineToCommandMember, 7>& LineToCommandTable8() {
  static constexpr RowGrouping kSingle{1, false}, kPairs{2, false}, kFours{4, true};
  static constexpr std::array<LineToCommandMember, 7> kTable = {{
      {&Index1, kPairs},
      {&Index4, kPairs},
      {&Index8, kSingle},
      {&IndexCopy8, kFours},
      {&Index16, kSingle},
      {&Index24, kSingle},
      {&Index32, kSingle},
  }};
  return kTable;
}

}  // namespace kz::core::stretch
