// Stretching on the second generation (slots 40 and 42): the same random calls as on the first
// generation give the same screens and device bitmaps, build for build; the ring's discipline
// under long rows and stingy or random reading; the command streams of the edge cases, written
// out by hand from the engine's steps.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "cores/common/records/drawmode.h"
#include "cores/common/stretch/line_converters.h"
#include "cores/common/stretch/stretch_engine.h"
#include "cores/gen2/ring.h"
#include "sim/chip/ring_stretch.h"
#include "sim/machine/fault.h"
#include "sim/host/host_frame.h"
#include "tests/gen1/blit_fixture.h"
#include "tests/gen1/dib_fixture.h"
#include "tests/gen2/second_generation_board.h"

namespace kz::gen2::test {
namespace {

using gen1::test::BlitBoard;
using gen1::test::Kind;
using gen1::test::PlacedDib;
using gen1::test::Surface;
using gen1::test::TestDib;

constexpr uint32_t kMarker = 0x00CC4B5A, kSrcCopy = 0x00CC0020;

// The first generation's 16-bit pixels are 5-5-5, the second's 5-6-5: a colour of the one as
// the other holds it (green widened by its top bit), and back.
uint32_t From555(uint32_t c) {
  const uint32_t g = c >> 5 & 31;
  return (c >> 10 & 31) << 11 | (g << 1 | g >> 4) << 5 | (c & 31);
}
uint32_t To555(uint32_t c) { return (c >> 11 & 31) << 10 | (c >> 6 & 31) << 5 | (c & 31); }

// Whether a first-generation pixel `a` and a second-generation pixel `b` show the same colour.
// The 32-bit build's 16-bit data is 5-5-5 on the first generation and 5-6-5 on the second, so
// green is compared to five bits where it came through 16-bit data (`coarse`).
bool Same(int bits, uint32_t a, uint32_t b, bool coarse) {
  if (bits == 8) return a == b;
  if (bits == 16) return a == To555(b);
  if (!coarse) return a == b;
  return (a & 0xFF00FF) == (b & 0xFF00FF) && (a >> 11 & 31) == (b >> 11 & 31);
}

// One stretch on both boards: its frame, in each generation's own colours.
struct Call {
  bool dib = false;
  // StretchDIBits
  TestDib d;
  // StretchBlt: the source bitmap on each board
  Surface src1, src2;
  int sbpp = 0;
  bool to_device = false;
  int dx = 0, dy = 0, dw = 0, dh = 0, sx = 0, sy = 0, sw = 0, sh = 0;
  uint32_t rop = kSrcCopy;
  uint32_t text = 0, bk = 0;  // first-generation colours
  uint16_t mode = 1;
  bool clip = false;
  int cl = 0, ct = 0, cr = 0, cb = 0;
};

sim::FarPtr16 DrawMode(BlitBoard& b, bool second, const Call& c) {
  auto own = [&](uint32_t v) { return second && b.bits() == 16 ? From555(v) : v; };
  const sim::FarPtr16 dm = b.drawmode(2, own(c.bk), own(c.text));
  b.mem().write16(b.m().desc.linear(dm, core::drawmode::kStretchSize, sim::Access::Read) +
                      core::drawmode::kStretchBltMode,
                  c.mode);
  return dm;
}

sim::FarPtr16 ClipRect(BlitBoard& b, const Call& c) {
  if (!c.clip) return {};
  const sim::HostMemory::Block blk = b.rig().host.heap().alloc_block(8);
  b.mem().write16(blk.linear, uint16_t(c.cl));
  b.mem().write16(blk.linear + 2, uint16_t(c.ct));
  b.mem().write16(blk.linear + 4, uint16_t(c.cr));
  b.mem().write16(blk.linear + 6, uint16_t(c.cb));
  return {0, blk.selector};
}

uint32_t CallStretch(BlitBoard& b, bool second, const Call& c, const Surface& dest) {
  const sim::FarPtr16 dm = DrawMode(b, second, c), clip = ClipRect(b, c);
  sim::FrameArgs a;
  if (c.dib) {
    const PlacedDib p = gen1::test::Place(b, c.d);
    a.ptr(dest.header).w(0).sw(int16_t(c.dx)).sw(int16_t(c.dy)).sw(int16_t(c.dw)).sw(int16_t(c.dh))
        .sw(int16_t(c.sx)).sw(int16_t(c.sy)).sw(int16_t(c.sw)).sw(int16_t(c.sh))
        .ptr({0, p.bits_sel}).ptr(p.info).ptr({}).d(c.rop).ptr({}).ptr(dm).ptr(clip);
    return b.rig().host.call(42, a);
  }
  const Surface& src = second ? c.src2 : c.src1;
  a.ptr(dest.header).sw(int16_t(c.dx)).sw(int16_t(c.dy)).sw(int16_t(c.dw)).sw(int16_t(c.dh))
      .ptr(src.header).sw(int16_t(c.sx)).sw(int16_t(c.sy)).sw(int16_t(c.sw)).sw(int16_t(c.sh))
      .d(c.rop).ptr({}).ptr(dm).ptr(clip);
  return b.rig().host.call(40, a);
}

// The path each generation's rule gives a request of a chip-drawn destination with SRCCOPY
// (the command path, `true`): whole ratios on the first, 12.20 ratios on the second.
bool FirstTakesCommand(int bpp, int sw, int sh, int dw, int dh) {
  const int rx = dw / sw, ry = dh / sh;
  return std::abs(rx) > 4 || std::abs(ry) > 4 || (bpp >= 16 && std::abs(rx) == 1 && std::abs(ry) == 1);
}
bool SecondTakesCommand(int bpp, int sw, int sh, int dw, int dh) {
  const int64_t one = 1 << 20, rx = (int64_t(dw) << 20) / sw, ry = (int64_t(dh) << 20) / sh;
  return std::abs(rx) > 4 * one || std::abs(ry) > 4 * one ||
         (bpp >= 8 && std::abs(rx) == one && std::abs(ry) == one);
}

class Generations : public ::testing::TestWithParam<int> {};

// Random StretchBlt and StretchDIBits calls (every source depth, both paths, clips, mirrored
// DIBs, raster operations with and without the destination, refusals) on the screen and on a
// device bitmap: the second generation answers and draws as the first.
TEST_P(Generations, SameRandomCallsGiveTheSameScreensAndDeviceBitmaps) {
  const int bits = GetParam();
  constexpr int kW = 160, kH = 120;
  BlitBoard one(bits, kW, kH), two(bits, kW, kH, &LoadSecondGeneration);
  std::mt19937 rng(uint32_t(700 + bits));
  two.rig().ring.set_policy(sim::ChannelRing::Policy::Random, uint32_t(bits));
  two.rig().ring.set_drawing(sim::ChannelRing::Drawing::Random);
  const Surface scr1 = one.screen(), scr2 = two.screen();
  const uint32_t dev_off = one.rig().host.pitch() * (kH + 4);
  const Surface dev1 = one.device(64, 40, dev_off), dev2 = two.device(64, 40, dev_off);
  auto random_pixel = [&]() -> uint32_t {
    return bits == 8 ? rng() & 0xFF : bits == 16 ? rng() & 0x7FFF : rng() & 0xFFFFFF;
  };
  auto fill_both = [&](const Surface& a, const Surface& b) {
    for (int y = 0; y < a.h; ++y)
      for (int x = 0; x < a.w; ++x) {
        const uint32_t v = a.bpp == 1 ? rng() & 1 : random_pixel();
        one.put(a, x, y, v);
        two.put(b, x, y, a.bpp == 16 ? From555(v) : v);
      }
  };
  fill_both(scr1, scr2);
  fill_both(dev1, dev2);

  int drawn = 0, refused = 0;
  for (int n = 0; n < 120; ++n) {
    SCOPED_TRACE("call " + std::to_string(n));
    Call c;
    c.dib = rng() % 10 < 7;
    constexpr uint16_t kDepths[] = {1, 4, 8, 16, 16, 24, 32};
    const int pick = int(rng() % 7);
    const int w = 4 + int(rng() % 80), h = 4 + int(rng() % 50);
    bool coarse = false;
    if (c.dib) {
      const uint16_t bpp = kDepths[pick];
      const bool rgb565 = bpp == 16 && pick == 4;
      c.d = gen1::test::RandomDib(rng, bits, bpp, w, rng() % 4 == 0 ? -h : h, rgb565);
      if (bpp == 1 && c.d.clr_used == 1) c.d.clr_used = 2;
      c.sbpp = bpp;
      coarse = bpp == 1 || bpp == 4 || rgb565;
    } else {
      c.sbpp = rng() % 3 == 0 ? 1 : bits;
      c.src1 = one.make(Kind::Bitmap, w, h, c.sbpp);
      c.src2 = two.make(Kind::Bitmap, w, h, c.sbpp);
      fill_both(c.src1, c.src2);
      coarse = c.sbpp == 1;
    }
    c.to_device = rng() % 5 == 0;
    const uint32_t r = rng() % 20;
    c.rop = r < 10 ? kSrcCopy : r < 14 ? kMarker : r < 16 ? 0x00660046 : r < 17 ? 0x008800C6
                                              : r < 18 ? 0x00330008 : r < 19 ? 0x00EE0086 : 0x00F00021;
    c.text = random_pixel();
    c.bk = random_pixel();
    c.mode = uint16_t(1 + rng() % 4);
    // Extents where both generations' rules choose the same path; never equal ones, which the
    // first generation hands to its BitBlt rows and the second leaves to the host.
    const bool chip = c.to_device || c.rop != kSrcCopy || bits == 8;
    for (;;) {
      c.sw = 1 + int(rng() % uint32_t(w));
      c.sh = 1 + int(rng() % uint32_t(h));
      c.dw = 1 + int(rng() % 150);
      c.dh = 1 + int(rng() % 110);
      if (c.dib && rng() % 6 == 0) c.dh = -c.dh;
      if (c.sw == c.dw && c.sh == std::abs(c.dh)) continue;
      if (chip || FirstTakesCommand(c.sbpp, c.sw, c.sh, c.dw, c.dh) ==
                      SecondTakesCommand(c.sbpp, c.sw, c.sh, c.dw, c.dh))
        break;
    }
    c.sx = int(rng() % uint32_t(w)) - 2;
    c.sy = int(rng() % uint32_t(h)) - 2;
    c.dx = int(rng() % 200) - 30;
    c.dy = int(rng() % 150) - 20;
    if (rng() % 3 == 0) {
      c.clip = true;
      c.cl = int(rng() % 120) - 10;
      c.ct = int(rng() % 90) - 10;
      c.cr = c.cl + int(rng() % 120);
      c.cb = c.ct + int(rng() % 100);
    }
    const uint32_t r1 = CallStretch(one, false, c, c.to_device ? dev1 : scr1);
    const uint32_t r2 = CallStretch(two, true, c, c.to_device ? dev2 : scr2);
    ASSERT_EQ(r2, r1) << (c.dib ? "StretchDIBits" : "StretchBlt") << " of " << c.sbpp << " bpp";
    (r1 == 1 ? drawn : refused)++;
    for (const auto& [a, b] : {std::pair{scr1, scr2}, std::pair{dev1, dev2}})
      for (int y = 0; y < a.h; ++y)
        for (int x = 0; x < a.w; ++x) {
          const uint32_t p1 = one.get(a, x, y), p2 = two.get(b, x, y);
          ASSERT_TRUE(Same(bits, p1, p2, coarse))
              << (a.kind == Kind::Screen ? "screen" : "device bitmap") << " at " << x << "," << y
              << ": 0x" << std::hex << p1 << " and 0x" << p2 << " after a stretch of " << std::dec
              << c.sbpp << " bpp " << c.sw << "x" << c.sh << " -> " << c.dw << "x" << c.dh;
          // Where green differs below five bits the next call starts from the same pixel.
          if (bits == 32 && p1 != p2) two.put(b, x, y, p1);
        }
  }
  EXPECT_GT(drawn, 60);
  EXPECT_GT(refused, 0);
}

INSTANTIATE_TEST_SUITE_P(Builds, Generations, ::testing::Values(8, 16, 32),
                         [](const ::testing::TestParamInfo<int>& i) { return "Bits" + std::to_string(i.param); });

// The ring's words from byte offset `from` (relative to the CommandBuffer) up to the put offset.
std::vector<uint32_t> RingSince(BlitBoard& b, uint32_t from) {
  std::vector<uint32_t> w;
  const uint32_t base = b.rig().host.command_buffer();
  for (uint32_t at = from; at < b.rig().ring.put(); at += 4) w.push_back(b.mem().read32(base + at));
  return w;
}

TestDib Dib16(int w, int h, bool rgb565) {
  TestDib d;
  d.w = w;
  d.h = h;
  d.bpp = 16;
  d.rgb565 = rgb565;
  d.compression = rgb565 ? 3 : 0;
  d.bits.resize(size_t(d.stride()) * size_t(d.lines()));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t v = uint32_t(x | y << 8) & (rgb565 ? 0xFFFF : 0x7FFF);
      d.bits[size_t(y) * d.stride() + size_t(2 * x)] = uint8_t(v);
      d.bits[size_t(y) * d.stride() + size_t(2 * x) + 1] = uint8_t(v >> 8);
    }
  return d;
}

// A 100 x 100 source of 16 bpp (5-5-5) drawn at 150 x 150 from SrcY = 0 on the 16-bit build. Its
// 12.20 ratio is 1.5, so it takes the buffer path (the first generation's whole ratio, 1, sends it
// to the command path). Row bytes 200: (0x7E00 - 400) / 200 = 159 rows, so R = 32; stepX = stepY
// = (100 << 20) / 151 = 694421 (an enlargement is given one more destination pixel); a batch of
// ((0x40000000 / ((694421 + 0x200) >> 10)) * 32) >> 20 = 48 destination rows; four batches of
// 48, 48, 48 and 6 rows convert source rows 0-31, 31-63, 63-95 and 95-98 (32, 33, 33 and 4 rows)
// with vertical phases 0, 12, 9 and 5. The halves lie at 0 and 0x7E00 of the staging buffer, and
// the 5-5-5 pixels go unchanged to object 0x1A80.
TEST(StretchStreams, WorkedBatchesThroughTheRing) {
  BlitBoard b(16, 200, 200, &LoadSecondGeneration);
  Call c;
  c.dib = true;
  c.d = Dib16(100, 100, false);
  c.sw = c.sh = 100;
  c.dw = c.dh = 150;
  c.dx = 10;
  c.dy = 20;
  const uint32_t from = b.rig().ring.put(), notified = b.rig().ring.notifications(0);
  ASSERT_EQ(CallStretch(b, true, c, b.screen()), 1u);
  const uint32_t clip_point = 10 | 20 << 16, clip_size = 150 | 150 << 16;
  const uint32_t step = 694421;
  std::vector<uint32_t> want = {0x00042300, 0xCC,                     // the raster operation
                                0x0004E000, 0x1A80,                   // the object, bound once
                                0x0008E308, clip_point, clip_size,    // the clip
                                0x0008E318, step, step};              // the steps
  const uint32_t rows[] = {32, 33, 33, 4}, heights[] = {48, 48, 48, 6}, phases[] = {0, 12, 9, 5};
  for (int k = 0; k < 4; ++k) {
    const uint32_t batch[] = {0x0004E000, 0x1A80,
                              0x0008E308, clip_point, clip_size,
                              0x0008E318, step, step,
                              0x0008E310, 10 | uint32_t(20 + 48 * k) << 16, 150 | heights[k] << 16,
                              0x000CE400, 100 | rows[k] << 16, 200 | 0x01010000, k % 2 ? 0x7E00u : 0u,
                              0x0004E104, 0,
                              0x0004E40C, phases[k] << 16};
    want.insert(want.end(), std::begin(batch), std::end(batch));
  }
  EXPECT_EQ(RingSince(b, from), want);
  // The pixels went unchanged: the 5-6-5 screen shows each 5-5-5 source pixel widened.
  b.rig().chip_idle();
  const Surface scr = b.screen();
  for (int j = 0; j < 150; j += 7)
    for (int i = 0; i < 150; i += 5) {
      const uint32_t got = b.get(scr, 10 + i, 20 + j);
      const uint32_t u = To555(got) & 0xFF, v = To555(got) >> 8;
      ASSERT_LE(std::abs(int(u) - i * 100 / 150), 1) << i << "," << j;
      // A bottom-up DIB: the top destination row shows the last source row.
      ASSERT_LE(std::abs(int(v) - (99 - j * 100 / 150)), 1) << i << "," << j;
      ASSERT_EQ(From555(To555(got)), got) << "green widened from five bits";
    }
  EXPECT_EQ(b.rig().ring.notifications(0) - notified, 4u);
}

// The 8-bit build: an 8-bpp DIB whose colour table is 0, 1, 2, ... is sent unchanged, four
// index bytes a dword; a row of 5 pixels is widened to 8 (two dwords: the last three bytes are
// the row's padding, or 0 for the row that lies last in memory, which nothing past its pixels is
// read of). Everything takes the command path with object 0x1B00: its clip at 0x310, the source
// size 8 | 2 rows << 16, the factors 2.0 and 2.0, the point in 12.4, then each row one burst of two
// dwords and a kick.
TEST(StretchStreams, IdentityIndicesOnTheEightBitBuild) {
  BlitBoard b(8, 100, 60, &LoadSecondGeneration);
  Call c;
  c.dib = true;
  c.d.w = 5;
  c.d.h = 2;
  c.d.bpp = 8;
  c.d.clr_used = 6;
  c.d.table = {0, 1, 2, 3, 4, 5};
  c.d.table.resize(256, 0);
  c.d.bits = {1, 2, 3, 4, 5, 0xA1, 0xA2, 0xA3,   // scan line 0 and its padding
              5, 4, 3, 2, 1, 0xB1, 0xB2, 0xB3};  // scan line 1, last in memory
  c.sw = 5;
  c.sh = 2;
  c.dw = 10;
  c.dh = 4;
  c.dx = 7;
  c.dy = 9;
  const uint32_t from = b.rig().ring.put();
  ASSERT_EQ(CallStretch(b, true, c, b.screen()), 1u);
  const std::vector<uint32_t> want = {
      0x00042300, 0xCC,
      0x0004E000, 0x1B00,
      0x0008E310, 7 | 9 << 16, 10 | 4 << 16,
      0x000CE304, 8 | 2 << 16, 0x200000, 0x200000,
      0x0004E318, (7 << 4) | (9 << 4) << 16,
      0x0008E400, 0x02030405, 0x00000001,  // the top row: scan line 1, nothing read past it
      0x0008E400, 0x04030201, 0xA3A2A105};
  EXPECT_EQ(RingSince(b, from), want);
  const Surface scr = b.screen();
  EXPECT_EQ(b.get(scr, 7, 9), 5u);
  EXPECT_EQ(b.get(scr, 16, 12), 5u);
}

// A command-path row of 2000 32-bit pixels: more dwords than one header carries to the data
// port (0x700 below method 0x2000), so the row goes as two bursts to 0x400, of 1792 and 208
// dwords, each with its own header; then the kick. fx = (500 << 20) / 2000 has a fraction below
// 1.0 and is raised to (501 << 20) / 2000 = 262668; fy = (4 << 20) / 2 = 0x200000.
TEST(StretchStreams, LongRowsAreSplitAtTheDataPort) {
  BlitBoard b(32, 640, 64, &LoadSecondGeneration);
  Call c;
  c.dib = true;
  c.d.w = 2000;
  c.d.h = 2;
  c.d.bpp = 32;
  c.d.bits.resize(size_t(c.d.stride()) * 2);
  for (size_t i = 0; i < c.d.bits.size(); ++i) c.d.bits[i] = uint8_t(i * 7 + i / 5);
  c.sw = 2000;
  c.sh = 2;
  c.dw = 500;
  c.dh = 4;
  c.dx = 3;
  c.dy = 5;
  c.rop = kMarker;
  const uint32_t from = b.rig().ring.put();
  ASSERT_EQ(CallStretch(b, true, c, b.screen()), 1u);
  const std::vector<uint32_t> got = RingSince(b, from);
  const std::vector<uint32_t> head = {0x00042300, 0xCC,
                                      0x0004E000, 0x1B00,
                                      0x0008E310, 3 | 5 << 16, 500 | 4 << 16,
                                      0x000CE304, 2000 | 2 << 16, 262668, 0x200000,
                                      0x0004E318, (3 << 4) | (5 << 4) << 16};
  ASSERT_EQ(got.size(), head.size() + 2 * (2 + 2000));
  EXPECT_EQ(std::vector<uint32_t>(got.begin(), got.begin() + long(head.size())), head);
  for (int row = 0; row < 2; ++row) {
    const size_t at = head.size() + size_t(row) * 2002;
    EXPECT_EQ(got[at], 0x1C00E400u) << row;
    EXPECT_EQ(got[at + 1 + 1792], 0x0340E400u) << row;
    // The data: the DIB's row (bottom-up: the first row sent is the top one, scan line 1).
    for (uint32_t k = 0; k < 2000; ++k) {
      const uint32_t data = got[at + 1 + k + (k >= 1792 ? 1 : 0)];
      const size_t o = size_t(1 - row) * c.d.stride() + 4 * k;
      const uint32_t want = uint32_t(c.d.bits[o] | c.d.bits[o + 1] << 8 | c.d.bits[o + 2] << 16 | c.d.bits[o + 3] << 24);
      ASSERT_EQ(data, want) << row << "," << k;
    }
  }
}

// Rows of 4100 pixels (three bursts each) and buffer-path batches through a ring that starts
// near its end and a chip that reads one burst a time or a random number: no unread command is
// overwritten (the chip model fails the test otherwise), every wait waits, and both generations
// draw the same.
TEST(StretchRing, LongRowsUnderStingyAndRandomReading) {
  for (const auto policy : {sim::ChannelRing::Policy::Stingy, sim::ChannelRing::Policy::Random}) {
    SCOPED_TRACE(policy == sim::ChannelRing::Policy::Stingy ? "stingy" : "random");
    BlitBoard one(32, 400, 100), two(32, 400, 100, &LoadSecondGeneration);
    two.rig().ring.set_policy(policy, 9);
    two.rig().ring.set_drawing(sim::ChannelRing::Drawing::Lazy);
    two.rig().ring.idle_at(0x1FFF6C - 0x3000);
    two.mem().write32(two.rig().host.write_pos_var(), two.rig().host.command_buffer() + 0x1FFF6C - 0x3000);
    two.mem().write32(two.rig().host.free_count_var(), 0);
    std::mt19937 rng(4);
    for (int n = 0; n < 3; ++n) {
      Call c;
      c.dib = true;
      c.d = gen1::test::RandomDib(rng, 32, 32, n == 0 ? 4100 : 90, n == 0 ? 12 : 60);
      c.sw = c.d.w;
      c.sh = c.d.lines();
      c.dw = n == 0 ? 390 : 180;  // 2.0 by 1.5: the buffer path on both
      c.dh = n == 0 ? 30 : 90;
      c.rop = n == 0 ? kMarker : kSrcCopy;
      ASSERT_EQ(CallStretch(one, false, c, one.screen()), 1u);
      ASSERT_EQ(CallStretch(two, true, c, two.screen()), 1u);
    }
    EXPECT_GT(two.rig().ring.jumps(), 0u);
    const Surface s1 = one.screen(), s2 = two.screen();
    for (int y = 0; y < s1.h; ++y)
      for (int x = 0; x < s1.w; ++x)
        ASSERT_EQ(one.get(s1, x, y), two.get(s2, x, y)) << x << "," << y;
  }
}

// The edge cases of the second generation's objects, colours and paths.
TEST(StretchEdges, ObjectsColoursAndPaths) {
  struct Case {
    const char* name;
    uint16_t bpp;
    bool rgb565, marker;
    int sx, sw, sh, dw, dh;
    uint32_t object;
  };
  const Case cases[] = {
      {"555 buffer path", 16, false, false, 0, 20, 10, 40, 20, 0x1A80},
      {"555 chip flag", 16, false, true, 0, 20, 10, 40, 20, 0x1C80},
      {"565 at exactly 2.0", 16, true, false, 0, 20, 10, 40, 20, 0x1800},
      {"565 at exactly 1.0 from column 3", 16, true, false, 3, 20, 10, 20, 10, 0x1B00},
      {"24 bpp at 1.5", 24, false, false, 0, 20, 10, 30, 15, 0x1A00},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    BlitBoard b(16, 100, 60, &LoadSecondGeneration);
    Call c;
    c.dib = true;
    std::mt19937 rng(1);
    c.d = k.bpp == 16 ? Dib16(30, 12, k.rgb565) : gen1::test::RandomDib(rng, 16, k.bpp, 30, 12);
    c.sx = k.sx;
    c.sw = k.sw;
    c.sh = k.sh;
    c.dw = k.dw;
    c.dh = k.dh;
    c.rop = k.marker ? kMarker : kSrcCopy;
    ASSERT_EQ(CallStretch(b, true, c, b.screen()), 1u);
    EXPECT_EQ(b.rig().ring.bound(7), k.object);
    EXPECT_EQ(b.mem().read32(b.rig().host.subch7_var()), k.object);
    if (k.bpp == 16) {
      // Pixels sent unchanged: at an integer enlargement of the command path, or at 1.0, the
      // screen's pixel at each source pixel's first destination pixel is that pixel.
      b.rig().chip_idle();
      const Surface scr = b.screen();
      const int fx = k.dw / k.sw, fy = k.dh / k.sh;
      if (k.marker || k.dw == k.sw)
        for (int v = 0; v < k.sh; ++v)
          for (int u = 0; u < k.sw; ++u) {
            const uint32_t src = uint32_t(k.sx + u) | uint32_t(k.sh - 1 - v) << 8;
            const uint32_t got = b.get(scr, u * fx, v * fy);
            ASSERT_EQ(got, k.rgb565 ? src : From555(src)) << u << "," << v;
          }
    }
  }
  // A 1-bpp DIB with the colour-table entries 0x00FFFFFF and 0 gives 0xFFFF and 0 on the 16-bit
  // build's 5-6-5 screen.
  BlitBoard b(16, 100, 60, &LoadSecondGeneration);
  Call c;
  c.dib = true;
  c.d.w = 16;
  c.d.h = 2;
  c.d.bpp = 1;
  c.d.table = {0x00FFFFFF, 0};
  c.d.clr_used = 2;
  c.d.bits.assign(size_t(c.d.stride()) * 2, 0);
  c.d.bits[0] = 0x0F;  // scan line 0 (drawn second): four 0 bits, then 1 bits
  c.sw = 16;
  c.sh = 2;
  c.dw = 32;
  c.dh = 4;
  c.rop = kMarker;
  ASSERT_EQ(CallStretch(b, true, c, b.screen()), 1u);
  const Surface scr = b.screen();
  EXPECT_EQ(b.get(scr, 0, 2), 0xFFFFu);
  EXPECT_EQ(b.get(scr, 8, 2), 0u);
  EXPECT_EQ(b.get(scr, 0, 0), 0xFFFFu);
  EXPECT_EQ(b.get(scr, 31, 0), 0xFFFFu);
}

// Equal extents and stretched screen sources would go through BitBlt rows 5 and 9, which this
// generation does not have: -1, with nothing written to the ring.
TEST(StretchEdges, RequestsForTheMissingBitBltRowsAreLeftToTheHost) {
  BlitBoard b(16, 100, 60, &LoadSecondGeneration);
  const Surface src = b.make(Kind::Bitmap, 20, 10, 16);
  Call c;
  c.src2 = src;
  c.sbpp = 16;
  c.sw = c.dw = 20;
  c.sh = c.dh = 10;
  const uint32_t put = b.rig().ring.put();
  EXPECT_EQ(CallStretch(b, true, c, b.screen()), 0xFFFFFFFFu);
  c.src2 = b.screen();
  c.dw = 40;
  EXPECT_EQ(CallStretch(b, true, c, b.screen()), 0xFFFFFFFFu);
  EXPECT_EQ(b.rig().ring.put(), put);
}

// Every row of the converter tables: the six that LineDepthMap names hold a member, every other
// row holds none, and the engine answers -1 for it rather than calling nothing.
TEST(StretchEdges, ConverterRowsWithoutAMember) {
  for (int bits : {16, 32})
    for (int32_t at = -1; at <= int32_t(core::stretch::kLineTableSize); ++at) {
      const bool named = at >= 0 && at <= 16 && (at == 0 || at == 2 || at == 4 || at == 8 || at == 12 || at == 16);
      EXPECT_EQ(core::stretch::CommandMemberAt(bits, at, nullptr) != nullptr, named) << bits << " " << at;
      EXPECT_EQ(core::stretch::BufferMemberAt(bits, at) != nullptr, named) << bits << " " << at;
    }
}

// A deliberately wrong writer: a batch whose pitch word lacks the row-layout half, and row data
// for a command-path image that was never begun, are faults of the chip model.
TEST(StretchEdges, TheScalingObjectsRefuseWrongStreams) {
  BlitBoard b(16, 100, 60, &LoadSecondGeneration);
  const uint32_t hw = b.rig().host.hw_info_block();
  {
    CachedRing ring(b.m(), hw);
    ring.wait_for_room(20);
    ring.write(7, 0, 0x1A80);
    const uint32_t source[3] = {10 | 2 << 16, 20, 0};
    ring.burst(7, 0x400, source, 3);
    ring.write(7, 0x40C, 0);
    EXPECT_THROW(ring.kick(), sim::Fault);
  }
  BlitBoard c(16, 100, 60, &LoadSecondGeneration);
  CachedRing ring(c.m(), c.rig().host.hw_info_block());
  ring.wait_for_room(20);
  ring.write(7, 0, 0x1B00);
  ring.write(7, 0x400, 0x12345678);
  EXPECT_THROW(ring.kick(), sim::Fault);
}

}  // namespace
}  // namespace kz::gen2::test
