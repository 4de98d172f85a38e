// Pixel and ScanLR of every build on the screen and device bitmaps (the chip's entries, 37 and 34)
// and on memory bitmaps of the build's depth and of 1 bit (the processor's, 38 and 35): random
// bitmaps, points and colours against a reference written from the definitions, both scan
// directions and both senses, every ROP2; and the worked edge cases.
#include <gtest/gtest.h>

#include <random>

#include "cores/common/host_shared_block.h"
#include "cores/common/records/gdi_headers.h"
#include "tests/gen1/hw_blit_fixture.h"

namespace kz::gen1::test {
namespace {

constexpr int kW = 48, kH = 24;
constexpr uint32_t kOut = 0xFFFF8000, kPixelOut = 0x80000000, kNone = 0xFFFFFFFF;

uint32_t ScanLR(BlitBoard& b, int slot, const Surface& s, int x, int y, uint32_t colour, uint16_t style) {
  sim::FrameArgs f;
  f.ptr(s.header).sw(int16_t(x)).sw(int16_t(y)).d(colour).w(style);
  return b.rig().host.call(slot, f);
}

uint32_t Pixel(BlitBoard& b, int slot, const Surface& s, int x, int y, uint32_t colour = 0, int rop2 = 0) {
  sim::FarPtr16 dm;
  if (rop2) {
    dm = b.drawmode(2, 0, 0);
    b.mem().write16(b.m().desc.linear(dm, 2, sim::Access::Read), uint16_t(rop2));
  }
  sim::FrameArgs f;
  f.ptr(s.header).sw(int16_t(x)).sw(int16_t(y)).d(colour).ptr(dm);
  return b.rig().host.call(slot, f);
}

// ROP2 code k on every bit: bit (2 pen + destination) of k - 1.
uint32_t Rop2(int k, uint32_t pen, uint32_t dest, uint32_t bits) {
  uint32_t r = 0;
  for (uint32_t i = 0; i < bits; ++i) {
    const uint32_t p = pen >> i & 1, d = dest >> i & 1;
    r |= uint32_t((k - 1) >> (2 * p + d) & 1) << i;
  }
  return r;
}

struct Target {
  Surface s;
  bool chip;
};

class PixelScan : public testing::TestWithParam<int> {
 protected:
  int bits = GetParam();
  BlitBoard b{bits, kW, kH};
  uint32_t mask = PixelMaskOf(bits);
  std::vector<Target> targets() {
    return {{b.screen(), true},
            {b.device(20, 10, b.rig().host.pitch() * (kH + 1)), true},
            {b.make(Kind::Bitmap, 30, 12, bits), false},
            {b.make(Kind::DibBottom, 21, 9, bits), false},
            {b.make(Kind::Bitmap, 37, 7, 1), false}};
  }
  // The reference scan of the test's own copy of the line.
  uint32_t RefScan(const Surface& s, int x, int y, uint32_t colour, uint16_t style) {
    if (x < 0 || y < 0 || x >= s.w || y >= s.h) return kOut;
    const bool mono = s.bpp == 1;
    const uint32_t want = mono ? uint32_t((colour & mask) != 0) : colour & mask;
    for (int i = x; i >= 0 && i < s.w; i += style & 2 ? -1 : 1) {
      const uint32_t v = mono ? b.get(s, i, y) : b.get(s, i, y) & mask;
      if ((v == want) == bool(style & 1)) return uint32_t(i);
    }
    return kNone;
  }
};

TEST_P(PixelScan, RandomScansFindWhatTheReferenceFinds) {
  std::mt19937 rng{uint32_t(bits)};
  for (const Target& t : targets()) {
    SCOPED_TRACE(t.chip ? "chip" : "memory");
    const int slot = t.chip ? 34 : 35;
    for (int round = 0; round < 4; ++round) {
      b.fill_random(t.s, rng);
      if (round % 2) {  // runs of equal pixels, so that scans go far
        for (int y = 0; y < t.s.h; ++y)
          for (int x = 0; x < t.s.w; ++x) b.put(t.s, x, y, rng() % 5 ? b.get(t.s, 0, y) : b.get(t.s, x, y));
      }
      for (int i = 0; i < 60; ++i) {
        const int x = int(rng() % uint32_t(t.s.w + 4)) - 2, y = int(rng() % uint32_t(t.s.h + 2)) - 1;
        const uint16_t style = uint16_t(rng() % 4);
        uint32_t colour = rng();
        if (rng() % 2 && x >= 0 && y >= 0 && x < t.s.w && y < t.s.h) colour = b.get(t.s, int(rng() % uint32_t(t.s.w)), y);
        if (t.s.bpp == 1) colour = colour & 1 ? mask : 0;
        ASSERT_EQ(ScanLR(b, slot, t.s, x, y, colour, style), RefScan(t.s, x, y, colour, style))
            << x << "," << y << " colour " << colour << " style " << style;
      }
    }
    ExpectChipDefaults(b);
  }
}

TEST_P(PixelScan, RandomPixelsReadAndSetAsTheReferenceDoes) {
  std::mt19937 rng{uint32_t(bits) + 1};
  const uint32_t answer_bit = bits == 8 ? 0xFF000000 : 0x80000000;
  for (const Target& t : targets()) {
    SCOPED_TRACE(t.chip ? "chip" : "memory");
    const int slot = t.chip ? 37 : 38;
    b.fill_random(t.s, rng);
    for (int i = 0; i < 150; ++i) {
      const int x = int(rng() % uint32_t(t.s.w + 2)) - 1, y = int(rng() % uint32_t(t.s.h + 2)) - 1;
      const bool inside = x >= 0 && y >= 0 && x < t.s.w && y < t.s.h;
      const uint32_t before = inside ? b.get(t.s, x, y) : 0;
      if (rng() % 2) {
        const uint32_t want = !inside ? kPixelOut : t.s.bpp == 1 ? (before ? mask : 0) | answer_bit : (before & mask) | answer_bit;
        ASSERT_EQ(Pixel(b, slot, t.s, x, y), want) << x << "," << y;
        continue;
      }
      const int rop2 = int(rng() % 16) + 1;
      const uint32_t colour = rng();
      ASSERT_EQ(Pixel(b, slot, t.s, x, y, colour, rop2), inside ? 1u : kPixelOut) << x << "," << y;
      if (!inside) continue;
      uint32_t want;
      if (t.s.bpp == 1) want = (Rop2(rop2, colour & mask, before ? mask : 0, 32) & mask) == mask;
      else want = Rop2(rop2, colour & mask, before, uint32_t(bits));
      const uint32_t keep = t.s.bpp == 1 ? 1 : t.chip ? mask : (bits == 32 ? 0xFFFFFFFF : (1u << bits) - 1);
      ASSERT_EQ(b.get(t.s, x, y) & keep, want & keep) << x << "," << y << " rop2 " << rop2;
    }
    ExpectChipDefaults(b);
  }
}

TEST_P(PixelScan, TheWorkedEdgeCases) {
  const Surface screen = b.screen();
  std::mt19937 rng(3);
  b.fill_random(screen, rng);
  EXPECT_EQ(ScanLR(b, 34, screen, -1, 0, 0, 1), kOut);
  // At the last column, scanning right for a pixel that differs from another colour: that column.
  const uint32_t last = b.get(screen, kW - 1, 2) & mask;
  EXPECT_EQ(ScanLR(b, 34, screen, kW - 1, 2, last ^ 1, 0), uint32_t(kW - 1));
  // Left from 0 for a colour the pixel does not have: none.
  EXPECT_EQ(ScanLR(b, 34, screen, 0, 2, (b.get(screen, 0, 2) & mask) ^ 1, 3), kNone);
  // R2_NOP leaves the pixel and answers 1.
  const uint32_t p = b.get(screen, 5, 5);
  EXPECT_EQ(Pixel(b, 37, screen, 5, 5, 0x1234, 11), 1u);
  EXPECT_EQ(b.get(screen, 5, 5) & mask, p & mask);
  // A ROP2 code outside 1 to 16 draws nothing.
  EXPECT_EQ(Pixel(b, 37, screen, 5, 5, 0x1234, 17), 0u);
  EXPECT_EQ(b.get(screen, 5, 5) & mask, p & mask);
  // A set bit of a 1-bit bitmap reads as PixelMask with the answer bits.
  const Surface mono = b.make(Kind::Bitmap, 16, 2, 1);
  b.put(mono, 3, 1, 1);
  EXPECT_EQ(Pixel(b, 38, mono, 3, 1), mask | (bits == 8 ? 0xFF000000 : 0x80000000));
  // The whole colour at 32 bits, not its low word.
  if (bits == 32) {
    EXPECT_EQ(Pixel(b, 37, screen, 7, 1, 0xAB123456, 13), 1u);
    EXPECT_EQ(b.get(screen, 7, 1), 0x00123456u);
    EXPECT_EQ(ScanLR(b, 34, screen, 0, 1, 0x00123456, 1), 7u);
    const Surface m = b.make(Kind::Bitmap, 8, 2, 32);
    EXPECT_EQ(Pixel(b, 38, m, 1, 1, 0xAB123456, 13), 1u);
    EXPECT_EQ(Pixel(b, 38, m, 1, 1), 0x80123456u);
  }
  // A device bitmap: its own pitch and offset, and subchannel 2 on the screen afterwards.
  const Surface dev = b.device(10, 4, b.rig().host.pitch() * (kH + 1));
  b.fill_random(dev, rng);
  EXPECT_EQ(Pixel(b, 37, dev, 9, 3, 0x55, 13), 1u);
  EXPECT_EQ(b.get(dev, 9, 3) & mask, 0x55u & mask);
  EXPECT_EQ(Pixel(b, 37, dev, 9, 4), kPixelOut);  // past its height
  EXPECT_EQ(Pixel(b, 37, dev, 10, 0), kPixelOut);
  ExpectChipDefaults(b);
  // Memory bitmaps whose bits are in video memory, and other depths, are refused.
  const Surface dib = b.make(Kind::DibTop, 8, 2, bits);
  const uint32_t h = b.m().desc.linear(dib.header, core::dibengine::kSize, sim::Access::Read);
  b.mem().write16(h + core::dibengine::kFlags, 0x8000);
  EXPECT_EQ(Pixel(b, 38, dib, 0, 0), kNone);
  EXPECT_EQ(ScanLR(b, 35, dib, 0, 0, 0, 1), kNone);
  const Surface other = b.make(Kind::Bitmap, 8, 2, bits == 8 ? 16 : 8);
  EXPECT_EQ(Pixel(b, 38, other, 0, 0), kNone);
  EXPECT_EQ(ScanLR(b, 35, other, 0, 0, 0, 1), kNone);
}

// The flat selector covers every address: a destination or DRAWMODE it names outside mapped
// memory is refused, not read.
TEST_P(PixelScan, RecordsBehindTheFlatSelectorOutsideMemoryAreRefused) {
  const sim::FarPtr16 nowhere{0x0980, sim::kFlatDataSelector};
  ASSERT_FALSE(b.mem().is_ram(0x980, core::dibengine::kSize));
  Surface lost = b.screen();
  lost.header = nowhere;
  EXPECT_EQ(Pixel(b, 37, lost, 1, 1), kPixelOut);
  EXPECT_EQ(Pixel(b, 37, lost, 1, 1, 5, 13), kPixelOut);
  EXPECT_EQ(ScanLR(b, 34, lost, 1, 1, 0, 1), kOut);
  const uint32_t before = b.get(b.screen(), 1, 1);
  sim::FrameArgs f;
  f.ptr(b.screen().header).sw(1).sw(1).d(0x55).ptr(nowhere);
  EXPECT_EQ(b.rig().host.call(37, f), 0u);
  EXPECT_EQ(b.get(b.screen(), 1, 1), before);
}

TEST(PixelScan8, TheScreensColoursGoThroughTheHostsTranslation) {
  BlitBoard b(8, kW, kH);
  // The host's translation, active: index i becomes 255 - i.
  const sim::HostMemory::Block t = b.rig().host.heap().alloc_block(512);
  for (uint32_t i = 0; i < 256; ++i) b.mem().write16(t.linear + 2 * i, uint16_t(255 - i));
  const uint32_t hsb = b.rig().host.host_shared();
  b.mem().write32(hsb + core::hsb::kTranslateTable, t.linear);
  b.mem().write8(hsb + core::hsb::kTranslateActive, 1);
  const Surface screen = b.screen();
  EXPECT_EQ(Pixel(b, 37, screen, 3, 3, 5, 13), 1u);
  EXPECT_EQ(b.get(screen, 3, 3), 250u);
  EXPECT_EQ(ScanLR(b, 34, screen, 0, 3, 5, 1), 3u);
  // A device bitmap's colours are its own.
  const Surface dev = b.device(8, 4, b.rig().host.pitch() * (kH + 1));
  EXPECT_EQ(Pixel(b, 37, dev, 2, 1, 5, 13), 1u);
  EXPECT_EQ(b.get(dev, 2, 1), 5u);
  EXPECT_EQ(ScanLR(b, 34, dev, 0, 1, 5, 1), 2u);
}

INSTANTIATE_TEST_SUITE_P(Builds, PixelScan, testing::Values(16, 32, 8),
                         [](const testing::TestParamInfo<int>& i) { return std::to_string(i.param) + "bit"; });

}  // namespace
}  // namespace kz::gen1::test
