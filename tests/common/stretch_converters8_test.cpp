// The 8-bit builds' row converters against index bytes worked out from the pixel formats, on
// random rows of every length, start column and source depth; the colour matching is a stand-in
// that names each colour by a hash, so that every pixel's colour reaches it as defined.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "cores/common/stretch/line_converters8.h"

namespace kz::core::stretch {
namespace {

// Random rows at each source depth go through the 8-bit setup and the converter picked for the
// record, and every pixel's output byte is checked against an index worked out straight from the
// row. The record is filled first, then Depth8Setup runs, and only then are the member chosen and
// the byte offset read from the record. Hash is both the record's colour match and part of the
// expected values, so its top byte depends on the exact colour that was passed.
uint32_t Hash(void*, uint32_t rgb) { return (rgb * 2654435761u) >> 24; }

TEST(StretchConverters8, MatchTheReferenceOnRandomRows) {
  std::mt19937 rng(8);
  for (uint32_t bpp : {1u, 4u, 8u, 16u, 24u, 32u})
    for (int identity = 0; identity < (bpp == 8 ? 2 : 1); ++identity)
      for (int trial = 0; trial < 200; ++trial) {
        SCOPED_TRACE(testing::Message() << "bpp " << bpp << " identity " << identity << " trial " << trial);
        const uint32_t width = 1 + rng() % 60, x = rng() % width;
        // x + count never passes width: with width 10 and x 7, count is 1 to 3.
        const uint32_t count = 1 + rng() % (width - x);
        std::vector<uint8_t> row((width * bpp + 7) / 8 + 16);
        for (auto& v : row) v = uint8_t(rng());
        std::vector<uint32_t> index(256);
        for (auto& v : index) v = rng() & 0xFF;
        const uint8_t c0 = uint8_t(rng()), c1 = uint8_t(rng());
        const bool rgb565 = rng() & 1;
        auto expected = [&](uint32_t px) -> uint32_t {
          const uint8_t* b = row.data();
          switch (bpp) {
            // The leftmost pixel sits in the top bit, so pixel 10 is bit 5 of byte 1.
            case 1: return (b[px / 8] >> (7 - px % 8) & 1) ? c1 : c0;
            case 4: return index[px % 2 ? b[px / 2] & 15 : b[px / 2] >> 4];
            case 8: return identity ? b[px] : index[b[px]];
            case 16: {
              const uint32_t p = uint32_t(b[2 * px] | b[2 * px + 1] << 8);
              // Channels are widened by shifting alone and their low bits stay 0: in 5-6-5, p =
              // 0xF800 gives r = 31 << 3 = 248.
              const uint32_t r = rgb565 ? (p >> 11) << 3 : (p >> 10 & 31) << 3;
              const uint32_t g = rgb565 ? (p >> 5 & 63) << 2 : (p >> 5 & 31) << 3;
              return Hash(nullptr, r << 16 | g << 8 | (p & 31) << 3);
            }
            case 24: return Hash(nullptr, uint32_t(b[3 * px] | b[3 * px + 1] << 8 | b[3 * px + 2] << 16));
            default: {
              uint32_t v;
              std::memcpy(&v, b + 4 * px, 4);
              return Hash(nullptr, v & 0xFFFFFF);
            }
          }
        };
        StretchRecord rec;
        rec.bpp = bpp;
        rec.width = int32_t(width);
        rec.kind = 1;
        rec.rgb565 = rgb565;
        rec.identity = identity;
        rec.colour0 = c0;
        rec.colour1 = c1;
        rec.colour_count = 256;
        for (uint32_t i = 0; i < 256; ++i) rec.dib_colours[i] = index[i];
        rec.match = &Hash;
        ASSERT_EQ(Depth8Setup(rec, count, x), 1);
        const LineToCommandMember* m = Depth8Member(rec);
        ASSERT_TRUE(m && m->convert);
        std::vector<uint32_t> out(count + 8, 0xDEADBEEF);
        const size_t n = m->convert(rec, RowSource{row.data() + rec.byte_offset}, count, out.data());
        // Four pixels share a dword and a part-filled one counts whole, so 5 pixels make 2 dwords,
        // with pixel 4 in the low byte of the second.
        ASSERT_EQ(n, (count + 3) / 4);
        for (uint32_t i = 0; i < count; ++i)
          ASSERT_EQ(out[i / 4] >> (8 * (i % 4)) & 0xFF, expected(x + i)) << "pixel " << i;
      }
}

}  // namespace
}  // namespace kz::core::stretch
