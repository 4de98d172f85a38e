// DIB row conversions: every fast kernel against the general path on random rows, tables and
// spans, and the rules themselves on values worked out by hand.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "cores/common/dib/dib_rows.h"

namespace kz::core::dib {
namespace {

// A match of colours to indices that depends on every bit of the colour.
uint8_t HashMatch(void* calls, uint32_t rgb) {
  ++*static_cast<int*>(calls);
  return uint8_t((rgb * 2654435761u) >> 24);
}

std::vector<uint8_t> Convert(const RowFormat& format, RowConverter::Path path, const std::vector<uint8_t>& row,
                             uint32_t x0, uint32_t n) {
  const RowConverter c(format, path);
  std::vector<uint8_t> out(size_t(n) * DstBytes(format.dst) + 8, 0xCD);
  c(row.data(), x0, n, out.data());
  return out;
}

TEST(DibRows, FastKernelsAgreeWithTheGeneralPath) {
  std::mt19937 rng(7);
  std::vector<uint8_t> index_table(65536);
  for (uint8_t& b : index_table) b = uint8_t(rng());
  const Src srcs[] = {Src::I1, Src::I4, Src::I8, Src::P555, Src::P565, Src::B24, Src::B32};
  const Dst dsts[] = {Dst::P555, Dst::P565, Dst::X888, Dst::I8};
  int fast_pairs = 0;
  for (Src s : srcs)
    for (Dst d : dsts)
      for (int variant = 0; variant < 2; ++variant) {
        SCOPED_TRACE(testing::Message() << "src " << int(s) << " dst " << int(d) << " variant " << variant);
        int calls = 0;
        RowFormat format;
        format.src = s;
        format.dst = d;
        for (uint32_t& e : format.table) e = rng();
        format.match = &HashMatch;
        format.match_ctx = &calls;
        format.index_table = variant ? index_table.data() : nullptr;
        format.b24_next_byte = variant == 1;
        fast_pairs += !RowConverter(format).general();
        for (int t = 0; t < 40; ++t) {
          const uint32_t x0 = rng() % 9, n = rng() % 70 + (t == 0 ? 0 : 1);
          std::vector<uint8_t> row((size_t(x0) + n + 1) * SrcBits(s) / 8 + 8);
          for (uint8_t& b : row) b = uint8_t(rng() % (t % 4 ? 256 : 2));  // runs of equal colours too
          ASSERT_EQ(Convert(format, RowConverter::Path::Fast, row, x0, n),
                    Convert(format, RowConverter::Path::General, row, x0, n))
              << "x0 " << x0 << " n " << n;
        }
      }
  // The common pairs have kernels of their own.
  EXPECT_GE(fast_pairs, 30);
}

TEST(DibRows, TheRulesOnHandWorkedValues) {
  auto one = [](Src s, Dst d, std::vector<uint8_t> row, uint32_t n = 1) {
    RowFormat format;
    format.src = s;
    format.dst = d;
    for (uint32_t i = 0; i < 256; ++i) format.table[i] = 0x100 + i;
    std::vector<uint8_t> out(4 * n);
    const RowConverter convert(format);
    convert(row.data(), 0, n, out.data());
    std::vector<uint32_t> v;
    for (uint32_t i = 0; i < n; ++i) {
      uint32_t x = 0;
      for (uint32_t k = 0; k < DstBytes(d); ++k) x |= uint32_t(out[DstBytes(d) * i + k]) << (8 * k);
      v.push_back(x);
    }
    return v;
  };
  // 5-6-5 into 5-5-5: 0xFFFF becomes 0x7FFF, 0x07E0 (all green) 0x03E0.
  EXPECT_EQ(one(Src::P565, Dst::P555, {0xFF, 0xFF, 0xE0, 0x07}, 2), (std::vector<uint32_t>{0x7FFF, 0x03E0}));
  // 5-5-5 pixels keep all 16 bits.
  EXPECT_EQ(one(Src::P555, Dst::P555, {0x34, 0x92}), (std::vector<uint32_t>{0x9234}));
  // Blue 0xFF, green 0x80, red 0x40: 5-6-5 0x441F, 5-5-5 0x221F.
  EXPECT_EQ(one(Src::B24, Dst::P565, {0xFF, 0x80, 0x40}), (std::vector<uint32_t>{0x441F}));
  EXPECT_EQ(one(Src::B32, Dst::P555, {0xFF, 0x80, 0x40, 0x99}), (std::vector<uint32_t>{0x221F}));
  // 16-bit fields widened: c << 3 | (c & 7); 5-5-5 0x4210 (16 in each field) gives 0x808080.
  EXPECT_EQ(one(Src::P555, Dst::X888, {0x10, 0x42, 0xFF, 0x7F}, 2),
            (std::vector<uint32_t>{0x808080, 0xFFFFFF}));
  EXPECT_EQ(one(Src::P565, Dst::X888, {0x21, 0x08}), (std::vector<uint32_t>{0x090509}));
  // 32-bit pixels unchanged, top byte too.
  EXPECT_EQ(one(Src::B32, Dst::X888, {1, 2, 3, 4}), (std::vector<uint32_t>{0x04030201}));
  // Indices through the table, 4-bit ones high nibble first, 1-bit ones leftmost bit first.
  EXPECT_EQ(one(Src::I4, Dst::X888, {0x3A}, 2), (std::vector<uint32_t>{0x103, 0x10A}));
  EXPECT_EQ(one(Src::I1, Dst::P555, {0x80}, 2), (std::vector<uint32_t>{0x101, 0x100}));
}

TEST(DibRows, TwentyFourBitPixelsCarryTheNextPixelsFirstByteOutsideTheLastGroup) {
  RowFormat format;
  format.src = Src::B24;
  format.dst = Dst::X888;
  format.b24_next_byte = true;
  std::vector<uint8_t> row(18);
  for (size_t i = 0; i < row.size(); ++i) row[i] = uint8_t(0x10 + i);
  for (auto path : {RowConverter::Path::Fast, RowConverter::Path::General}) {
    std::vector<uint32_t> out(6);
    RowConverter(format, path)(row.data(), 0, 6, reinterpret_cast<uint8_t*>(out.data()));
    // Six pixels: groups of four and two; the last group's pixels have a 0 top byte.
    EXPECT_EQ(out, (std::vector<uint32_t>{0x13121110, 0x16151413, 0x19181716, 0x1C1B1A19, 0x001E1D1C,
                                          0x0021201F}));
  }
}

TEST(DibRows, TrueColourIntoIndicesMatchesEachColour) {
  int calls = 0;
  RowFormat format;
  format.src = Src::B24;
  format.dst = Dst::I8;
  format.match = &HashMatch;
  format.match_ctx = &calls;
  const std::vector<uint8_t> row = {1, 2, 3, 1, 2, 3, 4, 5, 6};
  std::vector<uint8_t> out(3);
  const RowConverter convert(format);
  convert(row.data(), 0, 3, out.data());
  int unused = 0;
  EXPECT_EQ(out[0], HashMatch(&unused, 0x030201));
  EXPECT_EQ(out[1], out[0]);
  EXPECT_EQ(out[2], HashMatch(&unused, 0x060504));
}

}  // namespace
}  // namespace kz::core::dib
