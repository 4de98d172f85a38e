// BitBlt of the second generation (slot 8): colour pixels of the screen or of a device bitmap
// onto 1-bit bitmaps, against a reference written from the definition (destination pixel
// (DestX + i, DestY + j) shows source pixel (SrcX + i, SrcY + j) as 1 where it has the background
// colour; nothing else changes) and against the first generation's BitBlt onto 1-bit bitmaps
// (slot 32, SRCCOPY) on the same calls, under every timing of the ring.
#include <gtest/gtest.h>

#include <random>

#include "cores/gen2/hw_info_block.h"
#include "sim/chip/memory_copy.h"
#include "tests/gen1/blit_fixture.h"
#include "tests/gen2/second_generation_board.h"

namespace kz::gen2::test {
namespace {

using gen1::test::BlitBoard;
using gen1::test::Kind;
using gen1::test::RefImage;
using gen1::test::Surface;

constexpr int kHwBitBlt = 8;
constexpr int kGen1MonoBitBlt = 32;
constexpr uint32_t kSrcCopy = 0xCC;

uint32_t Mask(int bits) { return bits == 8 ? 0xFF : bits == 16 ? 0xFFFF : 0xFFFFFF; }

struct Rect {
  int dx, dy, sx, sy, w, h;
};

// What the destination must hold after the call.
RefImage Expected(const RefImage& before, const RefImage& src, const Rect& r, uint32_t bk, int bits) {
  RefImage out = before;
  for (int j = 0; j < r.h; ++j)
    for (int i = 0; i < r.w; ++i) {
      const int X = r.dx + i, Y = r.dy + j, sx = r.sx + i, sy = r.sy + j;
      if (X < 0 || Y < 0 || X >= out.w || Y >= out.h || sx < 0 || sy < 0 || sx >= src.w || sy >= src.h)
        continue;
      out.at(X, Y) = (src.at(sx, sy) & Mask(bits)) == (bk & Mask(bits));
    }
  return out;
}

BlitBoard::Call MakeCall(const Surface& dst, const Surface& src, sim::FarPtr16 mode, const Rect& r) {
  BlitBoard::Call c{dst.header, src.header, {}, mode};
  c.dx = r.dx;
  c.dy = r.dy;
  c.sx = r.sx;
  c.sy = r.sy;
  c.w = r.w;
  c.h = r.h;
  c.rop = kSrcCopy;
  return c;
}

// Screen pixels from a few colours, so that the background turns up often; the bits above the
// pixel mask vary (the 32-bit build's top byte). At 16 bits they stay below 0x8000: the first
// generation's 16-bit pixels are 5-5-5 (mask 0x7FFF), the second's 5-6-5 (mask 0xFFFF).
void FillFew(BlitBoard& b, const Surface& s, std::mt19937& rng, const uint32_t (&colours)[3]) {
  for (int y = 0; y < s.h; ++y)
    for (int x = 0; x < s.w; ++x) {
      uint32_t v = colours[rng() % 3];
      if (b.bits() == 32) v |= uint32_t(rng()) & 0xFF000000;
      b.put(s, x, y, v);
    }
}

struct Timing {
  sim::ChannelRing::Policy policy;
  sim::ChannelRing::Drawing drawing;
};

class HwBitBltDepths : public ::testing::TestWithParam<int> {};

TEST_P(HwBitBltDepths, RandomCallsMatchTheReferenceAndTheFirstGeneration) {
  const int bits = GetParam();
  constexpr uint16_t kW = 96, kH = 40;
  BlitBoard one(bits, kW, kH), two(bits, kW, kH, &LoadSecondGeneration);
  const uint32_t colours[3] = {0x1234 & Mask(bits), 0x0421 & Mask(bits), 0x7C1F & Mask(bits)};
  const Timing timings[] = {{sim::ChannelRing::Policy::Random, sim::ChannelRing::Drawing::Random},
                            {sim::ChannelRing::Policy::Stingy, sim::ChannelRing::Drawing::Lazy},
                            {sim::ChannelRing::Policy::Generous, sim::ChannelRing::Drawing::Eager}};
  std::mt19937 rng{uint32_t(bits)};
  auto in = [&](int lo, int hi) { return lo + int(rng() % uint32_t(hi - lo + 1)); };
  for (int round = 0; round < 36; ++round) {
    SCOPED_TRACE(round);
    const Timing& t = timings[round % 3];
    two.rig().ring.set_policy(t.policy, uint32_t(round));
    two.rig().ring.set_drawing(t.drawing);
    // The source: the screen, or (every third round) a device bitmap below it.
    const bool device = round % 3 == 2;
    Surface s1 = device ? one.device(40, 20, one.rig().host.pitch() * kH) : one.screen();
    Surface s2 = device ? two.device(40, 20, two.rig().host.pitch() * kH) : two.screen();
    const uint32_t seed = rng();
    std::mt19937 fill1(seed), fill2(seed);
    FillFew(one, s1, fill1, colours);
    FillFew(two, s2, fill2, colours);
    // The destination: a 1-bit bitmap, now and then a huge one of small segments.
    const bool huge = round % 4 == 3;
    const int dw = in(1, 70), dh = in(1, 30);
    Surface d1 = huge ? one.make(Kind::Huge, dw, dh, 1, 7) : one.make(Kind::Bitmap, dw, dh, 1);
    Surface d2 = huge ? two.make(Kind::Huge, dw, dh, 1, 7) : two.make(Kind::Bitmap, dw, dh, 1);
    std::mt19937 g1(seed + 1), g2(seed + 1);
    one.fill_random(d1, g1);
    two.fill_random(d2, g2);
    const RefImage before = two.image(d2), src = two.image(s2);
    const Rect r{in(-8, dw), in(-8, dh), in(-8, s2.w), in(-8, s2.h), in(-2, 80), in(-2, 36)};
    const uint32_t bk = colours[rng() % 3] | (rng() % 2 ? 0xFF000000u : 0);
    const uint32_t r2 = two.blt(kHwBitBlt, MakeCall(d2, s2, two.drawmode(2, bk, 0), r));
    const uint32_t r1 = one.blt(kGen1MonoBitBlt, MakeCall(d1, s1, one.drawmode(2, bk, 0), r));
    EXPECT_EQ(r2, 1u);
    EXPECT_EQ(r1, 1u);
    const RefImage got = two.image(d2);
    ASSERT_EQ(got, Expected(before, src, r, bk, bits));
    ASSERT_EQ(got, one.image(d1)) << "the generations differ";
  }
  EXPECT_EQ(two.rig().host.problems(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Builds, HwBitBltDepths, ::testing::Values(8, 16, 32),
                         [](const auto& i) { return "bpp" + std::to_string(i.param); });

// The worked examples and the edges of the clipping and the bit merge.
struct EdgeCase {
  const char* name;
  Rect r;
};

TEST(HwBitBlt, EdgeCasesTouchOnlyTheirBits) {
  const EdgeCase cases[] = {
      {"bit 3, 5 wide: one byte under 0x1F", {3, 0, 0, 0, 5, 2}},
      {"9 wide: two bytes a row", {0, 0, 0, 0, 9, 3}},
      {"one line", {5, 4, 10, 3, 30, 1}},
      {"DestX -2, SrcX 5, 13 wide: 11 from x 7", {-2, 1, 5, 2, 13, 4}},
      {"source past the screen's right edge", {0, 0, 60, 0, 20, 2}},
      {"16 bits crossing three bytes at bit 7", {7, 1, 1, 1, 10, 2}},
  };
  BlitBoard b(16, 64, 16, &LoadSecondGeneration);
  Surface screen = b.screen();
  std::mt19937 rng(3);
  const uint32_t colours[3] = {0x1111, 0x2222, 0x3333};
  FillFew(b, screen, rng, colours);
  for (const EdgeCase& k : cases) {
    SCOPED_TRACE(k.name);
    Surface d = b.make(Kind::Bitmap, 40, 8, 1);
    b.fill_random(d, rng);
    const RefImage before = b.image(d);
    ASSERT_EQ(b.blt(kHwBitBlt, MakeCall(d, screen, b.drawmode(2, 0x2222, 0), k.r)), 1u);
    EXPECT_EQ(b.image(d), Expected(before, b.image(screen), k.r, 0x2222, 16));
  }
}

TEST(HwBitBlt, AnImageLargerThanTheScratchBufferIsDoneInBands) {
  // 1024 x 600 at 1 bit is 76800 bytes: bands of 512 lines and of 88.
  BlitBoard b(8, 1024, 600, &LoadSecondGeneration);
  Surface screen = b.screen();
  std::mt19937 rng(4);
  const uint32_t colours[3] = {0x10, 0x20, 0x30};
  FillFew(b, screen, rng, colours);
  Surface d = b.make(Kind::Huge, 1030, 600, 1, 0x10000 / 130);
  b.fill_random(d, rng);
  const RefImage before = b.image(d);
  const Rect r{3, 0, 0, 0, 1024, 600};
  ASSERT_EQ(b.blt(kHwBitBlt, MakeCall(d, screen, b.drawmode(2, 0x20, 0), r)), 1u);
  EXPECT_EQ(b.image(d), Expected(before, b.image(screen), r, 0x20, 8));
  // The temporary header describes the last band.
  const uint32_t hdr = b.rig().host.scratch_area_linear();
  EXPECT_EQ(b.mem().read16(hdr + 2), 1024u);
  EXPECT_EQ(b.mem().read16(hdr + 4), 88u);
  EXPECT_EQ(b.mem().read16(hdr + 6), 128u);
  EXPECT_EQ(b.mem().read8(b.rig().host.host_shared() + 0x59) & 1, 1);
}

// The copies as the chunking rules give them: at 16 bits 60 lines of 640 go as 25, 25 and 10
// lines, alternately into the two halves; at 32 bits a line at a time with no destination pitch.
TEST(HwBitBlt, ReadBackChunks) {
  struct Case {
    int bits;
    std::vector<uint32_t> lines;
  };
  for (const Case& k : {Case{16, {25, 25, 10}}, Case{32, std::vector<uint32_t>(6, 1)}}) {
    SCOPED_TRACE(k.bits);
    const int h = k.bits == 16 ? 60 : 6;
    BlitBoard b(k.bits, 640, 64, &LoadSecondGeneration);
    Surface screen = b.screen();
    Surface d = b.make(Kind::Bitmap, 640, 64, 1);
    const Rect r{0, 0, 0, 2, 640, h};
    ASSERT_EQ(b.blt(kHwBitBlt, MakeCall(d, screen, b.drawmode(2, 0, 0), r)), 1u);
    const auto& copies = b.copy().started();
    ASSERT_EQ(copies.size(), k.lines.size());
    const uint32_t B = uint32_t(k.bits) / 8, pitch = b.rig().host.pitch(), line = 640 * B;
    const uint32_t staging = b.rig().host.staging();
    uint32_t y = 2;
    for (size_t i = 0; i < copies.size(); ++i) {
      const sim::MemoryCopyModel::Copy want{b.rig().host.vram_base() + y * pitch,
                                            staging + uint32_t(i % 2) * 0x7E00,
                                            pitch,
                                            k.bits == 32 ? 0 : line,
                                            line,
                                            k.lines[i]};
      EXPECT_EQ(copies[i], want) << i;
      y += k.lines[i];
    }
    EXPECT_EQ(b.mem().read32(b.rig().host.subch7_var()), 0x1020u);
  }
}

TEST(HwBitBlt, RefusalsAndEmptyRectanglesWriteNothing) {
  BlitBoard b(32, 64, 16, &LoadSecondGeneration);
  Surface screen = b.screen();
  Surface d = b.make(Kind::Bitmap, 40, 8, 1);
  Surface colour = b.make(Kind::Bitmap, 40, 8, 32);
  Surface long_line = b.make(Kind::Bitmap, 8200, 1, 1);
  const sim::FarPtr16 mode = b.drawmode(2, 0, 0);
  // A device bitmap whose lines do not fit a BounceBuffer half, and one whose rectangle lies
  // past video memory.
  Surface wide = b.device(9000, 1, 0);
  Surface wild = b.device(16, 16, 0);
  const uint32_t wild_hdr = b.m().desc.linear(wild.header, core::dibengine::kSize, sim::Access::Read);
  b.mem().write32(wild_hdr + core::dibengine::kDriverReserved, 0x7FF00000);
  struct Case {
    const char* name;
    BlitBoard::Call c;
    uint32_t result;
  };
  auto call = [&](Surface dst, Surface src, sim::FarPtr16 m, Rect r) { return MakeCall(dst, src, m, r); };
  Case cases[] = {
      {"nothing left after the destination clip", call(d, screen, mode, {40, 0, 0, 0, 5, 5}), 1},
      {"a negative extent", call(d, screen, mode, {0, 0, 0, 0, -3, 5}), 1},
      {"nothing left after the source clip", call(d, screen, mode, {0, 0, 64, 0, 5, 5}), 1},
      {"no source", call(d, screen, mode, {0, 0, 0, 0, 5, 5}), 0},
      {"no drawing mode", call(d, screen, {}, {0, 0, 0, 0, 5, 5}), 0},
      {"no destination", call(d, screen, mode, {0, 0, 0, 0, 5, 5}), 0},
      {"a colour destination", call(colour, screen, mode, {0, 0, 0, 0, 5, 5}), 0},
      {"a line longer than a half", call(long_line, wide, mode, {0, 0, 0, 0, 8100, 1}), 0},
      {"a rectangle outside video memory", call(d, wild, mode, {0, 0, 0, 0, 8, 8}), 0},
  };
  cases[3].c.src = {};
  cases[5].c.dest = {};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const uint32_t puts = b.rig().ring.put_stores();
    EXPECT_EQ(b.blt(kHwBitBlt, k.c), k.result);
    EXPECT_EQ(b.rig().ring.put_stores(), puts);
  }
}

}  // namespace
}  // namespace kz::gen2::test
