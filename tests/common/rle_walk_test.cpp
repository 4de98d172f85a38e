// The run-length walk on hand-made streams, each against the bitmap it encodes (written out by
// hand from the format): every escape, odd absolute runs, runs past the right edge, skipped lines,
// and streams that end too early or reach past the lines being decoded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cores/common/dib/rle_walk.h"

namespace kz::core::rle {
namespace {

// Paints what the walk reports into rows of indices ('.' untouched), and fails on any report
// outside the lines drawn or the width.
struct Canvas {
  Limits lim;
  std::vector<std::string> rows;
  explicit Canvas(const Limits& l) : lim(l), rows(size_t(l.lines), std::string(size_t(l.width), '.')) {}
  void put(int32_t line, int32_t x, uint8_t c) {
    ASSERT_GE(line, lim.skip);
    ASSERT_LT(line, lim.lines);
    ASSERT_GE(x, 0);
    ASSERT_LT(x, lim.width);
    rows[size_t(line)][size_t(x)] = "0123456789ABCDEF"[c & 15];
  }
  void run(int32_t line, int32_t x, int32_t count, uint8_t a, uint8_t b) {
    ASSERT_GE(count, 1);
    for (int32_t i = 0; i < count; ++i) put(line, x + i, i % 2 ? b : a);
  }
  void word(int32_t line, int32_t x, const uint8_t* idx, int32_t count) {
    ASSERT_GE(count, 1);
    ASSERT_LE(count, 4);
    for (int32_t i = 0; i < count; ++i) put(line, x + i, idx[i]);
  }
};

struct Case {
  const char* name;
  Format format;
  std::vector<uint8_t> stream;
  Limits lim;
  std::vector<std::string> rows;  // decoded line 0 first
  End end;
};

const Format R8 = Format::Rle8, R4 = Format::Rle4;

TEST(RleWalk, HandMadeStreamsDecodeToTheirBitmaps) {
  const Case cases[] = {
      {"a run cut at the width", R8, {5, 3, 0, 1}, {4, 1, 0}, {"3333"}, End::EndOfBitmap},
      {"the last line's end ends the walk", R8, {5, 3, 0, 0, 0, 1}, {4, 1, 0}, {"3333"}, End::Lines},
      {"end of line", R8, {2, 1, 0, 0, 3, 2, 0, 1}, {4, 2, 0}, {"11..", "222."}, End::EndOfBitmap},
      {"delta right and up", R8, {2, 7, 0, 2, 1, 2, 2, 9, 0, 1}, {6, 3, 0},
       {"77....", "......", "...99."}, End::EndOfBitmap},
      {"delta up at the same x", R8, {1, 4, 0, 2, 0, 2, 1, 5, 0, 1}, {3, 3, 0}, {"4..", "...", ".5."},
       End::EndOfBitmap},
      {"odd absolute RLE8 run (two words)", R8, {0, 3, 1, 2, 3, 0xEE, 1, 5, 0, 1}, {4, 1, 0},
       {"1235"}, End::EndOfBitmap},
      {"even absolute RLE8 run", R8, {0, 4, 1, 2, 3, 4, 0, 1}, {4, 1, 0}, {"1234"}, End::EndOfBitmap},
      {"RLE4 run alternating, high nibble first", R4, {5, 0x12, 0, 1}, {6, 1, 0}, {"12121."},
       End::EndOfBitmap},
      {"odd absolute RLE4 run (two words)", R4, {0, 5, 0x12, 0x34, 0x5F, 0xFF, 1, 0x77, 0, 1},
       {6, 1, 0}, {"123457"}, End::EndOfBitmap},
      {"RLE4 absolute run of 3 (one word)", R4, {0, 3, 0xAB, 0xCF, 1, 0x22, 0, 1}, {4, 1, 0},
       {"ABC2"}, End::EndOfBitmap},
      {"runs past the right edge", R8, {4, 1, 2, 2, 0, 0, 0, 4, 5, 6, 7, 8, 0, 1}, {3, 2, 0},
       {"111", "567"}, End::EndOfBitmap},
      {"RLE4 absolute past the edge", R4, {0, 4, 0x12, 0x34, 0, 1}, {2, 1, 0}, {"12"},
       End::EndOfBitmap},
      {"a delta past the edge draws nothing more on its line", R8,
       {0, 2, 5, 0, 1, 9, 0, 0, 1, 3, 0, 1}, {4, 2, 0}, {"....", "3..."}, End::EndOfBitmap},
      {"skipped lines are decoded, not drawn", R8, {2, 1, 0, 0, 2, 2, 0, 0, 2, 3, 0, 1}, {2, 3, 2},
       {"..", "..", "33"}, End::EndOfBitmap},
      {"a delta out of a skipped line lands where the stream says", R8,
       {2, 5, 0, 2, 1, 1, 1, 6, 0, 1}, {5, 2, 1}, {".....", "...6."}, End::EndOfBitmap},
      {"no end of bitmap: stops after the lines", R8, {1, 1, 0, 0, 1, 2, 0, 0, 1, 3, 0, 0}, {1, 2, 0},
       {"1", "2"}, End::Lines},
      {"a delta past the last line ends the walk", R8, {1, 1, 0, 2, 0, 5, 1, 2, 0, 1}, {2, 2, 0},
       {"1.", ".."}, End::Lines},
      {"stream ends inside an absolute run", R8, {0, 6, 1, 2, 3}, {6, 1, 0}, {"12...."}, End::Data},
      {"stream ends inside a delta", R8, {1, 4, 0, 2, 5}, {3, 1, 0}, {"4.."}, End::Data},
      {"stream ends inside a word", R8, {2, 1, 0}, {3, 1, 0}, {"11."}, End::Data},
      {"empty stream", R8, {}, {3, 1, 0}, {"..."}, End::Data},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The stream in a buffer of exactly its size: a read past it is caught by the sanitizers.
    const std::vector<uint8_t> data(c.stream.begin(), c.stream.end());
    Canvas canvas(c.lim);
    EXPECT_EQ(Walk(c.format, std::span<const uint8_t>(data.data(), data.size()), c.lim, canvas), c.end);
    EXPECT_EQ(canvas.rows, c.rows);
  }
}

TEST(RleWalk, CorruptStreamsStayInsideTheBitmap) {
  // Random bytes as a stream: every report lies inside the width and the drawn lines (the
  // canvas fails otherwise) and the walk ends.
  uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1103515245 + 12345, uint8_t(seed >> 16); };
  for (int t = 0; t < 300; ++t) {
    std::vector<uint8_t> data(size_t(next() % 64));
    for (uint8_t& b : data) b = t % 3 ? next() : uint8_t(next() % 4);
    const Limits lim{int32_t(next() % 9 + 1), int32_t(next() % 5 + 1), int32_t(next() % 3)};
    Canvas canvas(lim);
    Walk(t % 2 ? R4 : R8, std::span<const uint8_t>(data.data(), data.size()), lim, canvas);
    ASSERT_FALSE(HasFatalFailure());
  }
}

}  // namespace
}  // namespace kz::core::rle
