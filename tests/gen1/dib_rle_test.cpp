// Run-length-encoded DIBs through slot 36 in every build: hand-made streams drawn on the screen
// against the bitmaps they encode, the clip's bottom and top, bands, streams bounded by
// biSizeImage and by their memory, and the commands of the worked cases.
#include <gtest/gtest.h>

#include <string>

#include "tests/gen1/dib_fixture.h"
#include "tests/gen1/hw_blit_fixture.h"

namespace kz::gen1::test {
namespace {

constexpr int kW = 32, kH = 24;

// An RLE DIB of w x h with the colour table 0x00RRGGBB = 0x10101 * (16 i + 8) (indices at 8 bits).
TestDib Rle(int bits, bool rle8, int w, int h, std::vector<uint8_t> stream) {
  TestDib d;
  d.w = w;
  d.h = h;
  d.bpp = rle8 ? 8 : 4;
  d.compression = rle8 ? 1 : 2;
  for (uint32_t i = 0; i < (rle8 ? 256u : 16u); ++i)
    d.table.push_back(bits == 8 ? i * 3 % 256 : 0x10101 * ((16 * i + 8) & 0xFF));
  d.bits = std::move(stream);
  return d;
}

// The screen as rows of index digits ('.' where the screen kept its own pixel), rows from y on.
void ExpectRows(BlitBoard& b, const TestDib& d, const RefImage& before, int x0, int y0,
                const std::vector<std::string>& rows) {
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const int r = y - y0, c = x - x0;
      char want = '.';
      if (r >= 0 && r < int(rows.size()) && c >= 0 && c < int(rows[size_t(r)].size())) want = rows[size_t(r)][size_t(c)];
      const uint32_t expect = want == '.' ? before.at(x, y) : RefColour(b.bits(), d, uint32_t(std::stoi(std::string(1, want), nullptr, 16)));
      ASSERT_EQ(b.get(b.screen(), x, y) & PixelMaskOf(b.bits()), expect & PixelMaskOf(b.bits())) << x << "," << y;
    }
}

class DibRle : public testing::TestWithParam<int> {
 protected:
  BlitBoard b{GetParam(), kW, kH};
  RefImage before;
  void SetUp() override {
    std::mt19937 rng{uint32_t(GetParam())};
    b.fill_random(b.screen(), rng);
    before = b.image(b.screen());
  }
  uint32_t draw(const TestDib& d, DibCall c) {
    c.dest = b.screen().header;
    if (!c.lines) c.lines = d.lines();
    b.rig().fifo.log().clear();
    return SetDIBits(b, d, Place(b, d), c);
  }
};

TEST_P(DibRle, StreamsDrawTheirBitmaps) {
  struct Case {
    const char* name;
    bool rle8;
    int w, h;
    std::vector<uint8_t> stream;
    std::vector<std::string> rows;  // top row first
  };
  const Case cases[] = {
      {"lines bottom up, runs and end of line", true, 6, 3, {3, 1, 0, 0, 2, 2, 1, 3, 0, 0, 6, 4, 0, 1},
       {"444444", "223...", "111..."}},
      {"delta up at the same x", true, 6, 3, {2, 5, 0, 2, 0, 2, 2, 6, 0, 1}, {"..66..", "......", "55...."}},
      {"absolute runs, odd and even", true, 7, 1, {0, 3, 1, 2, 3, 0, 0, 4, 4, 5, 6, 7, 0, 1}, {"1234567"}},
      {"RLE4 runs and an odd absolute run", false, 9, 2,
       {4, 0x12, 0, 0, 0, 5, 0x34, 0x56, 0x70, 0, 2, 0x89, 0, 1}, {"3456789..", "1212....."}},
      {"runs past the right edge", true, 4, 2, {6, 1, 0, 0, 0, 6, 1, 2, 3, 4, 5, 6, 0, 1}, {"1234", "1111"}},
      {"no end of bitmap", true, 2, 2, {2, 7, 0, 0, 2, 8, 0, 0, 2, 9, 0, 0}, {"88", "77"}},
      {"a delta past the top ends it", true, 3, 2, {1, 4, 0, 2, 0, 7, 3, 5, 0, 1}, {"...", "4.."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    b.load(b.screen(), before);
    const TestDib d = Rle(GetParam(), c.rle8, c.w, c.h, c.stream);
    DibCall call;
    call.x = 3;
    call.y = 2;
    ASSERT_EQ(draw(d, call), uint32_t(c.h));
    ExpectRows(b, d, before, 3, 2, c.rows);
    ExpectChipDefaults(b);
    ASSERT_FALSE(HasFailure());
  }
}

TEST_P(DibRle, TheClipCutsLinesAndRuns) {
  // Four lines of six pixels; the clip keeps columns 4 to 7 and rows 3 to 4.
  const TestDib d = Rle(GetParam(), true, 6, 4, {6, 1, 0, 0, 6, 2, 0, 0, 6, 3, 0, 0, 0, 6, 4, 5, 6, 7, 8, 9, 0, 1});
  DibCall c;
  c.x = 2;
  c.y = 2;
  c.clip = core::dib::ClipRect{4, 3, 8, 5};
  // Rows 2 (line 3) and 5 (line 0) lie outside: two lines drawn.
  ASSERT_EQ(draw(d, c), 2u);
  ExpectRows(b, d, before, 2, 2, {"......", "..3333", "..2222", "......"});
  ExpectChipDefaults(b);
}

TEST_P(DibRle, AClipBottomTwoRowsAboveSkipsTheFirstTwoLines) {
  const TestDib d = Rle(GetParam(), true, 3, 4, {3, 1, 0, 0, 3, 2, 0, 0, 3, 3, 0, 0, 3, 4, 0, 1});
  DibCall c;
  c.clip = core::dib::ClipRect{0, 0, kW, 2};
  ASSERT_EQ(draw(d, c), 2u);
  ExpectRows(b, d, before, 0, 0, {"444", "333"});
  // The skipped lines sent nothing: two runs drawn, after the set-up of the line object.
  EXPECT_EQ(Values(b, 2, 0x400).size(), 2u);
}

TEST_P(DibRle, ABandLandsWhereItsUncompressedLinesLand) {
  // Lines 2 to 4 of a DIB of six lines, encoded from line 2 up.
  const TestDib d = Rle(GetParam(), true, 2, 6, {2, 3, 0, 0, 2, 4, 0, 0, 2, 5, 0, 1});
  DibCall c;
  c.y = 1;
  c.start = 2;
  c.lines = 3;
  ASSERT_EQ(draw(d, c), 3u);
  // Line 4 at row 1 + 6 - 1 - 4 = 2, line 2 at row 4.
  ExpectRows(b, d, before, 0, 2, {"55", "44", "33"});
}

TEST_P(DibRle, TheStreamIsReadNoFurtherThanItsSizeOrItsMemory) {
  // biSizeImage ends the stream after the first line's run.
  TestDib d = Rle(GetParam(), true, 3, 2, {3, 1, 0, 0, 3, 2, 0, 1});
  d.size_image = 2;
  ASSERT_EQ(draw(d, {}), 2u);
  ExpectRows(b, d, before, 0, 0, {"...", "111"});
  // A stream at the very end of its memory, without an end: nothing past it is read.
  b.load(b.screen(), before);
  d.size_image = 1000;
  const PlacedDib p = Place(b, d);
  const uint32_t at = 0x0A000000;
  b.mem().map_ram("stream", at, 5);  // ends inside the second line's run
  b.mem().write_block(at, d.bits.data(), 5);
  DibCall c;
  c.dest = b.screen().header;
  c.lines = 2;
  c.bits = {0, b.m().desc.allocate({.base = at, .limit = 0xFFFF})};
  EXPECT_EQ(SetDIBits(b, d, p, c), 2u);
  ExpectRows(b, d, before, 0, 0, {"...", "111"});
  ExpectChipDefaults(b);
}

INSTANTIATE_TEST_SUITE_P(Builds, DibRle, testing::Values(16, 32, 8),
                         [](const testing::TestParamInfo<int>& i) { return std::to_string(i.param) + "bit"; });

TEST(DibRleStreams, AnRle8RunIsOneLineCutAtTheClip) {
  BlitBoard b(16, kW, kH);
  TestDib d = Rle(16, true, 8, 1, {5, 3, 0, 0, 0, 1});
  d.table[3] = 0x00F80808;  // biased: red 30, green and blue 0
  DibCall c;
  c.dest = b.screen().header;
  c.x = 5;
  c.y = 7;
  c.lines = 1;
  c.clip = core::dib::ClipRect{0, 0, 9, kH};  // four pixels wide from x = 5
  b.rig().fifo.log().clear();
  ASSERT_EQ(SetDIBits(b, d, Place(b, d), c), 1u);
  Stream want = {W(0, 0x300, XYv(0, 0)), W(0, 0x304, XYv(9, kH)), W(1, 0x300, 0xCC), Bind(2, 0x1100),
                 W(2, 0x304, 0x7800), W(2, 0x400, XYv(5, 7)), W(2, 0x404, XYv(9, 7)), Bind(2, 0x1F00),
                 W(0, 0x300, 0), W(0, 0x304, 0x40000800)};
  EXPECT_EQ(Writes(b), want);
}

TEST(DibRleStreams, Rle4PixelsGoInPairsAndAbsoluteWordsInFours) {
  BlitBoard b(32, kW, kH);
  TestDib d = Rle(32, false, 8, 1, {3, 0x12, 0, 4, 0x34, 0x56, 0, 1});
  DibCall c;
  c.dest = b.screen().header;
  c.lines = 1;
  b.rig().fifo.log().clear();
  ASSERT_EQ(SetDIBits(b, d, Place(b, d), c), 1u);
  auto colour = [&](int i) { return d.table[size_t(i)]; };
  Stream want = {W(1, 0x300, 0xCC), Bind(2, 0x1100),
                 // the run: pixels 0 and 1 as a pair, pixel 2 alone
                 W(2, 0x304, colour(1)), W(2, 0x400, XYv(0, 0)), W(2, 0x404, XYv(1, 0)),
                 W(2, 0x600, colour(2)), W(2, 0x604, XYv(2, 0)),
                 W(2, 0x304, colour(1)), W(2, 0x400, XYv(2, 0)), W(2, 0x404, XYv(3, 0)),
                 // the absolute word: four pixels
                 W(2, 0x304, colour(3)), W(2, 0x400, XYv(3, 0)), W(2, 0x404, XYv(4, 0)),
                 W(2, 0x600, colour(4)), W(2, 0x604, XYv(5, 0)), W(2, 0x608, colour(5)),
                 W(2, 0x60C, XYv(6, 0)), W(2, 0x610, colour(6)), W(2, 0x614, XYv(7, 0)),
                 Bind(2, 0x1F00)};
  EXPECT_EQ(Writes(b), want);
}

}  // namespace
}  // namespace kz::gen1::test
