// Reading video memory back through BounceBuffer: the chunking of the read-back examples as
// exact command streams, and the pixels that arrive.
#include <gtest/gtest.h>

#include <random>

#include "sim/chip/chip_log.h"
#include "tests/gen1/blit_fixture.h"

namespace kz::gen1::test {
namespace {

using sim::ChipEvent;

constexpr uint32_t kDeclined = 0xFFFFFFFF;

// The writes of one memory-to-memory copy as the read-back writes it: source offset, the half
// of BounceBuffer it goes to, pitches, bytes per line, lines; then 0x101 and the start.
std::vector<ChipEvent> Chunk(uint32_t source, uint32_t dest, uint32_t pitch, uint32_t dest_pitch,
                             uint32_t bytes, uint32_t lines) {
  auto w = [](uint16_t m, uint32_t v) { return ChipEvent{ChipEvent::Write, 7, m, v, 0x1020}; };
  return {w(0x30C, source), w(0x310, dest),  w(0x314, pitch), w(0x318, dest_pitch),
          w(0x31C, bytes),  w(0x320, lines), w(0x324, 0x101), w(0x328, 0)};
}

const ChipEvent kBind{ChipEvent::Write, 7, 0x000, 0x1020, 0x1020};

struct ReadBackCase {
  int bits;
  uint16_t screen_w, screen_h;
  int w, h;
  std::vector<uint32_t> chunks;  // lines per chunk, as the examples give them
};

// A screen-to-memory SRCCOPY of w x h from the screen's (3, 2) into a bitmap at (0, 0).
class ReadBackChunks : public ::testing::TestWithParam<ReadBackCase> {};

TEST_P(ReadBackChunks, AsTheExamplesCutThem) {
  const ReadBackCase& k = GetParam();
  BlitBoard b(k.bits, k.screen_w, k.screen_h);
  std::mt19937 rng(5);
  Surface screen = b.screen();
  b.fill_random(screen, rng);
  Surface dst = b.make(Kind::DibTop, k.w, k.h, k.bits);
  b.rig().fifo.log().clear();
  BlitBoard::Call c{dst.header, screen.header, {}, b.drawmode(2, 0, 0)};
  c.sx = 3;
  c.sy = 2;
  c.w = k.w;
  c.h = k.h;
  c.rop = 0xCC;
  ASSERT_EQ(b.blt(9, c), 1u);

  const uint32_t B = uint32_t(k.bits) / 8, pitch = b.rig().host.pitch();
  const uint32_t P = (uint32_t(k.w) * B + 3) & ~3u, H = k.bits == 8 ? 0x3BF0 : 0x3DF0;
  std::vector<ChipEvent> want{kBind};
  uint32_t y = 2, half = 0;
  for (uint32_t lines : k.chunks) {
    for (const ChipEvent& e : Chunk(y * pitch + 3 * B, half * H, pitch, P, uint32_t(k.w) * B, lines))
      want.push_back(e);
    y += lines;
    half ^= 1;
  }
  EXPECT_EQ(b.rig().fifo.log().writes(), want);
  int fences = 0;
  for (const ChipEvent& e : b.rig().fifo.log().events()) fences += e.kind == ChipEvent::Fence;
  EXPECT_EQ(fences, k.bits == 16 ? int(k.chunks.size()) : 0);
  for (int yy = 0; yy < k.h; ++yy)
    for (int x = 0; x < k.w; ++x) ASSERT_EQ(b.get(dst, x, yy), b.get(screen, 3 + x, 2 + yy));
  EXPECT_EQ(b.hw(hwinfo::kSubch7Handle), 0x1020u);
}

std::vector<uint32_t> Repeat(uint32_t n, uint32_t v, uint32_t last) {
  std::vector<uint32_t> r(n, v);
  r.push_back(last);
  return r;
}

INSTANTIATE_TEST_SUITE_P(
    Examples, ReadBackChunks,
    ::testing::Values(
        // 11 lines of 100 pixels at 16 bpp: 6 lines into half 0, 5 into half 1.
        ReadBackCase{16, 128, 16, 100, 11, {6, 5}},
        // 1000 lines of 1000 pixels at 16 bpp: 7 lines (H div P) a chunk, the last 6.
        ReadBackCase{16, 1024, 1004, 1000, 1000, Repeat(142, 7, 6)},
        // 2048 pixels at 32 bpp: P = 8192, one line per chunk.
        ReadBackCase{32, 2060, 6, 2048, 3, {1, 1, 1}},
        // One pixel: lines 4 bytes apart in the bounce half.
        ReadBackCase{16, 16, 8, 1, 2, {1, 1}},
        ReadBackCase{32, 64, 16, 9, 7, {4, 3}}),
    [](const auto& info) {
      const ReadBackCase& k = info.param;
      return "kz" + std::to_string(k.bits) + "_" + std::to_string(k.w) + "x" + std::to_string(k.h) + "_screen" +
             std::to_string(k.screen_w);
    });

TEST(ReadBack, AHugeDestinationCutsChunksAtItsSegmentEnd) {
  // 20 lines of 100 pixels into a huge bitmap of 100 lines a segment whose segment ends 10 lines
  // below DestY: chunks of 10 and 10, the second into the next segment.
  BlitBoard b(16, 128, 40);
  std::mt19937 rng(9);
  Surface screen = b.screen();
  b.fill_random(screen, rng);
  Surface dst = b.make(Kind::Huge, 100, 200, 16, 100);
  b.rig().fifo.log().clear();
  BlitBoard::Call c{dst.header, screen.header, {}, b.drawmode(2, 0, 0)};
  c.dy = 90;
  c.w = 100;
  c.h = 20;
  c.rop = 0xCC;
  ASSERT_EQ(b.blt(9, c), 1u);
  const uint32_t pitch = b.rig().host.pitch();
  std::vector<ChipEvent> want{kBind};
  for (const ChipEvent& e : Chunk(0, 0, pitch, 200, 200, 10)) want.push_back(e);
  for (const ChipEvent& e : Chunk(10 * pitch, 0x3DF0, pitch, 200, 200, 10)) want.push_back(e);
  EXPECT_EQ(b.rig().fifo.log().writes(), want);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 100; ++x) ASSERT_EQ(b.get(dst, x, 90 + y), b.get(screen, x, y));
}

TEST(ReadBack, ATaggedDeviceBitmapIsReadAtItsOffsetWithItsPitch) {
  BlitBoard b(32, 64, 16);
  std::mt19937 rng(3);
  Surface dev = b.device(20, 6, 0x20000);
  b.fill_random(dev, rng);
  Surface dst = b.make(Kind::Bitmap, 20, 6, 32);
  b.rig().fifo.log().clear();
  BlitBoard::Call c{dst.header, dev.header, {}, b.drawmode(2, 0, 0)};
  c.sx = 1;
  c.sy = 2;
  c.w = 5;
  c.h = 3;
  c.rop = 0xCC;
  ASSERT_EQ(b.blt(9, c), 1u);
  const std::vector<ChipEvent> w = b.rig().fifo.log().writes();
  ASSERT_GE(w.size(), 2u);
  EXPECT_EQ(w[1].value, 0x20000 + 2 * dev.width_bytes + 4);
  EXPECT_EQ(w[3].value, dev.width_bytes);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(b.get(dst, x, y), b.get(dev, 1 + x, 2 + y));
}

// The screen read back onto itself one line lower, over several chunks: the processor draws a
// chunk only once the chip has finished copying the next (which reads lines the drawing
// writes), so the picture is the old one moved down, as through a copy.
TEST(ReadBack, TheScreenOntoItselfWaitsForEachChunkBeforeDrawing) {
  BlitBoard b(16, 120, 200);
  std::mt19937 rng(3);
  Surface screen = b.screen();
  b.fill_random(screen, rng);
  std::vector<uint32_t> before;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 120; ++x) before.push_back(b.get(screen, x, y));
  BlitBoard::Call c{screen.header, screen.header, {}, b.drawmode(2, 0, 0), 0, 1, 0, 0, 120, 199, 0xCC};
  ASSERT_EQ(b.blt(9, c), 1u);
  int wrong = 0;
  for (int y = 1; y < 200; ++y)
    for (int x = 0; x < 120; ++x) wrong += b.get(screen, x, y) != before[size_t(y - 1) * 120 + size_t(x)];
  EXPECT_EQ(wrong, 0);
}

TEST(ReadBack, ALineWiderThanAHalfIsLeftToTheHost) {
  // 7929 pixels at 16 bpp need 15860 bytes, more than a half holds.
  BlitBoard b(16, 64, 16);
  Surface dev = b.device(7929, 2, 0);
  Surface dst = b.make(Kind::Bitmap, 7929, 2, 16);
  b.rig().fifo.log().clear();
  BlitBoard::Call c{dst.header, dev.header, {}, b.drawmode(2, 0, 0)};
  c.w = 7929;
  c.h = 2;
  c.rop = 0xCC;
  EXPECT_EQ(b.blt(9, c), kDeclined);
  EXPECT_TRUE(b.rig().fifo.log().writes().empty());
}

TEST(ReadBack, WithoutTheEngineSetUpTheHostDrawsIt) {
  BlitBoard b(16, 64, 16);
  b.set_hw(hwinfo::kNotifierArea, 0);
  b.set_hw(hwinfo::kBounceBuffer, 0);
  Surface dst = b.make(Kind::Bitmap, 8, 2, 16);
  BlitBoard::Call c{dst.header, b.screen().header, {}, b.drawmode(2, 0, 0)};
  c.w = 8;
  c.h = 2;
  c.rop = 0xCC;
  EXPECT_EQ(b.blt(9, c), kDeclined);
}

// The temporary 1-bit copy of a screen source: the 16-bit build reads chunks into alternating
// halves, lines packed w * 2 bytes apart; the 32-bit build one line per read.
struct TempCase {
  int bits;
  int w, h;
  std::vector<uint32_t> chunks;
};
class ScreenTempChunks : public ::testing::TestWithParam<TempCase> {};

TEST_P(ScreenTempChunks, AsTheExamplesCutThem) {
  const TempCase& k = GetParam();
  BlitBoard b(k.bits, 128, 220);
  std::mt19937 rng(11);
  Surface screen = b.screen();
  const uint32_t bk = 0x1234;
  for (int y = 0; y < screen.h; ++y)
    for (int x = 0; x < screen.w; ++x) b.put(screen, x, y, rng() % 2 ? bk : rng() & 0x7FFF);
  Surface dst = b.make(Kind::Bitmap, k.w, k.h, 1);
  b.rig().fifo.log().clear();
  BlitBoard::Call c{dst.header, screen.header, {}, b.drawmode(2, bk, 0)};
  c.w = k.w;
  c.h = k.h;
  c.rop = 0xCC;
  ASSERT_EQ(b.blt(12, c), 1u);
  const uint32_t B = uint32_t(k.bits) / 8, pitch = b.rig().host.pitch(), line = uint32_t(k.w) * B;
  std::vector<ChipEvent> want{kBind};
  uint32_t y = 0, half = 0;
  for (uint32_t lines : k.chunks) {
    for (const ChipEvent& e :
         Chunk(y * pitch, half * 0x3DF0, pitch, k.bits == 16 ? line : 0, line, lines))
      want.push_back(e);
    y += lines;
    half ^= 1;
  }
  EXPECT_EQ(b.rig().fifo.log().writes(), want);
  for (int yy = 0; yy < k.h; ++yy)
    for (int x = 0; x < k.w; ++x)
      ASSERT_EQ(b.get(dst, x, yy), uint32_t(b.get(screen, x, yy) == bk)) << x << "," << yy;
  // The frame's source now names the temporary copy at (0, 0).
  EXPECT_EQ(b.frame_word(0x1A), uint32_t(sim::layout::kScratchArea));
  EXPECT_EQ(b.frame_word(0x16), 0u);
  EXPECT_EQ(b.frame_word(0x18), 0u);
}

INSTANTIATE_TEST_SUITE_P(Examples, ScreenTempChunks,
                         ::testing::Values(TempCase{16, 100, 10, {5, 5}},
                                           TempCase{16, 100, 200, {79, 79, 42}},
                                           TempCase{32, 30, 3, {1, 1, 1}}),
                         [](const auto& info) {
                           const TempCase& k = info.param;
                           return "kz" + std::to_string(k.bits) + "_" + std::to_string(k.w) + "x" +
                                  std::to_string(k.h);
                         });

}  // namespace
}  // namespace kz::gen1::test
