// The row converters against a conversion written from the pixel formats: random rows of every
// length, start column and source depth, in both builds' output formats.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "cores/common/stretch/line_converters.h"

namespace kz::core::stretch {
namespace {

// The 5-5-5 colour of an RGBQUAD (blue in the low byte), each channel's low three bits dropped.
uint32_t To555(uint32_t q) {
  const uint32_t b = q & 0xFF, g = q >> 8 & 0xFF, r = q >> 16 & 0xFF;
  return (r / 8) << 10 | (g / 8) << 5 | b / 8;
}

struct Source {
  std::vector<uint8_t> bytes;  // the whole row, from column 0
  std::vector<uint32_t> quads; // colour table (RGBQUAD)
  uint32_t c0 = 0, c1 = 0;     // 1 bpp: 5-5-5 colours of 0 and 1 bits
};

// Pixel x of the row as the 16-bit (5-5-5) or 32-bit colour the chip is to receive.
uint32_t ReferencePixel(const Source& s, uint32_t bpp, uint32_t x, bool rgb565, bool wide) {
  const uint8_t* b = s.bytes.data();
  switch (bpp) {
    case 1: return (b[x / 8] >> (7 - x % 8) & 1) ? s.c1 : s.c0;
    case 4: {
      const uint32_t v = x % 2 ? b[x / 2] & 15 : b[x / 2] >> 4;
      return To555(s.quads[v]);
    }
    case 8: return wide ? s.quads[b[x]] : To555(s.quads[b[x]]);
    case 16: {
      const uint32_t p = uint32_t(b[2 * x] | b[2 * x + 1] << 8);
      if (!rgb565) return p;
      return (p >> 11) << 10 | ((p >> 5 & 63) >> 1) << 5 | (p & 31);
    }
    case 24: return uint32_t(b[3 * x] | b[3 * x + 1] << 8 | b[3 * x + 2] << 16);
    default: {
      uint32_t v;
      std::memcpy(&v, b + 4 * x, 4);
      return v;
    }
  }
}

struct Case {
  uint32_t bpp;
  bool wide8;  // the 32-bit build's 8-bpp member
  bool rgb565;
};

class StretchConverters : public ::testing::TestWithParam<Case> {};

TEST_P(StretchConverters, MatchTheReferenceOnRandomRows) {
  const Case c = GetParam();
  std::mt19937 rng(c.bpp * 7 + c.wide8 + 2 * c.rgb565);
  for (int trial = 0; trial < 300; ++trial) {
    const uint32_t width = 1 + rng() % 70;
    const uint32_t x = rng() % width;
    uint32_t count = 1 + rng() % (width - x);
    // The engine converts even counts of 1-, 4- and 16-bpp rows; 8 bpp in pairs takes odd ones.
    if (c.bpp == 1 || c.bpp == 4 || c.bpp == 16) count &= ~1u;
    if (count == 0) continue;
    Source s;
    // Room for what a widened row may read past the last pixel.
    s.bytes.resize((width * c.bpp + 7) / 8 + 8);
    for (auto& v : s.bytes) v = uint8_t(rng());
    s.quads.resize(256);
    for (auto& q : s.quads) q = rng() & 0xFFFFFF;
    s.c0 = rng() & 0x7FFF;
    s.c1 = rng() & 0x7FFF;

    StretchRecord rec;
    rec.bpp = c.bpp;
    rec.rgb565 = c.rgb565;
    rec.to555 = true;
    rec.row_end = c.bpp == 24 && (trial & 1);
    uint32_t first_byte = 0;
    // Tables built as the record defines them.
    if (c.bpp == 1) {
      rec.lead = (8 - (x & 7)) & 7;
      first_byte = x / 8;
      for (uint32_t i = 0; i < 4; ++i)
        rec.table[i] = ((i >> 1) ? s.c1 : s.c0) | ((i & 1) ? s.c1 : s.c0) << 16;
    } else if (c.bpp == 4) {
      rec.lead = x & 1;
      first_byte = x / 2;
      for (uint32_t v = 0; v < 256; ++v)
        rec.table[v] = To555(s.quads[v >> 4]) | To555(s.quads[v & 15]) << 16;
    } else if (c.bpp == 8) {
      first_byte = x;
      for (uint32_t v = 0; v < 256; ++v) rec.table[v] = c.wide8 ? s.quads[v] : To555(s.quads[v]);
    } else {
      first_byte = x * c.bpp / 8;
    }
    const int at = kLineDepthMap[c.bpp];
    ASSERT_GE(at, 0);
    const ConvertFn cmd = LineToCommandTable(c.wide8 ? 32 : 16)[size_t(at)].convert;
    const ConvertFn buf = LineToBufferTable(c.wide8 ? 32 : 16)[size_t(at)].convert;
    ASSERT_TRUE(cmd && buf);

    // The converter sees only the bytes it says it reads, so that a read past them is caught by
    // the sanitizers.
    const uint32_t need = ReadBytes(rec, count);
    ASSERT_LE(first_byte + need, s.bytes.size());
    std::vector<uint8_t> view(s.bytes.begin() + first_byte, s.bytes.begin() + first_byte + need);
    std::vector<uint32_t> out(count + 4, 0xDEADBEEF), out2(count + 4, 0xDEADBEEF);
    const size_t n = cmd(rec, RowSource{view.data()}, count, out.data());
    const size_t n2 = buf(rec, RowSource{view.data()}, count, out2.data());
    ASSERT_EQ(n, n2);
    EXPECT_EQ(out, out2);

    const bool per_dword = c.bpp >= 24 || (c.bpp == 8 && c.wide8);
    const size_t expect_n = per_dword ? count : (count + 1) / 2;
    ASSERT_EQ(n, expect_n) << "bpp " << c.bpp << " count " << count;
    for (uint32_t i = 0; i < n; ++i) {
      uint32_t want, got = out[i];
      if (per_dword) {
        want = ReferencePixel(s, c.bpp, x + i, c.rgb565, c.wide8);
        if (c.bpp == 24) got &= 0xFFFFFF;
      } else {
        const uint32_t lo = ReferencePixel(s, c.bpp, x + 2 * i, c.rgb565, false);
        // An odd last pixel of 8 bpp fills both halves.
        const uint32_t hi = 2 * i + 1 < count ? ReferencePixel(s, c.bpp, x + 2 * i + 1, c.rgb565, false) : lo;
        want = lo | hi << 16;
        if (c.bpp == 16 && 2 * i + 1 >= count) want = lo;  // a single pixel alone
      }
      ASSERT_EQ(got, want) << "bpp " << c.bpp << " x " << x << " count " << count << " dword " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    AllDepths, StretchConverters,
    ::testing::Values(Case{1, false, false}, Case{4, false, false}, Case{8, false, false},
                      Case{8, true, false}, Case{16, false, false}, Case{16, false, true},
                      Case{24, false, false}, Case{32, false, false}),
    [](const ::testing::TestParamInfo<Case>& i) {
      return "Bpp" + std::to_string(i.param.bpp) + (i.param.wide8 ? "Wide" : "") +
             (i.param.rgb565 ? "Rgb565" : "");
    });

// The Part's worked values of the 5-6-5 rule and of the 1-bpp start in the middle of a byte.
TEST(StretchConverters, WorkedValues) {
  StretchRecord rec;
  rec.bpp = 16;
  rec.rgb565 = true;
  rec.to555 = true;
  const uint8_t px[] = {0xFF, 0xFF, 0x00, 0xF8, 0xE0, 0x07, 0x00, 0x00};
  uint32_t out[2];
  Convert16(rec, RowSource{px}, 4, out);
  EXPECT_EQ(out[0], 0x7C007FFFu);
  EXPECT_EQ(out[1] & 0xFFFF, 0x03E0u);

  StretchRecord mono;
  mono.bpp = 1;
  mono.lead = 5;  // source x = 3
  for (uint32_t i = 0; i < 4; ++i) mono.table[i] = i;  // the entry is its two bits
  const uint8_t bits[] = {0b00010110, 0b10000000};
  uint32_t m[3];
  ASSERT_EQ(Convert1(mono, RowSource{bits}, 6, m), 3u);
  EXPECT_EQ(m[0], 0b10u);  // bits 4-3
  EXPECT_EQ(m[1], 0b11u);  // bits 2-1
  EXPECT_EQ(m[2], 0b01u);  // bit 0, then bit 7 of the next byte
}

}  // namespace
}  // namespace kz::core::stretch
