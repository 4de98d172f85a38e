// SetDIBitsToDevice (slot 36) of every build: random DIBs of every depth onto the screen and onto
// device bitmaps against the reference transfer, in the fast and the general conversion paths;
// bands against one transfer; the clip; the answers of refused and unusable calls; and the
// command streams of the worked cases.
#include <gtest/gtest.h>

#include <random>
#include <string_view>

#include "cores/gen1/hw_info_block.h"
#include "sim/chip/chip_log.h"
#include "tests/gen1/dib_fixture.h"
#include "tests/gen1/hw_blit_fixture.h"

namespace kz::gen1::test {
namespace {

constexpr int kW = 64, kH = 48;

// The size goes with the surface because the reference has to cut at the destination's edges
// itself.
struct Dest {
  Surface s;
  int w, h;
};

Dest Screen(BlitBoard& b) { return {b.screen(), kW, kH}; }
// The bitmap starts 50 rows down, two past the last visible one, so drawing into it leaves the
// screen's pixels alone.
Dest Device(BlitBoard& b) {
  // Below the visible screen, as the offscreen manager places one.
  const uint32_t off = b.rig().host.pitch() * (kH + 2);
  return {b.device(40, 20, off), 40, 20};
}

// HasFailure() looks at the whole test so far, so `what` is also printed when an earlier check has
// failed.
void ExpectImage(BlitBoard& b, const Dest& d, const RefImage& want, const std::string& what) {
  const RefImage got = b.image(d.s);
  ExpectSamePixels(got, want, b.bits());
  EXPECT_FALSE(testing::Test::HasFailure()) << what;
}

// The random test picks a depth with rng() % 6, so a depth added here needs that number changed
// too.
const uint16_t kDepths[] = {1, 4, 8, 16, 24, 32};

class DibTransfer : public testing::TestWithParam<int> {};

TEST_P(DibTransfer, RandomTransfersDrawWhatTheReferenceDraws) {
  const int bits = GetParam();
  for (KernelMode mode : {KernelMode::Fast, KernelMode::General}) {
    BlitBoard b(bits, kW, kH);
    b.set_kernels(mode);
    // The seed follows from the build and the kernel mode, so a failing call number names the same
    // call on the next run.
    std::mt19937 rng(bits * 7 + int(mode));
    for (int t = 0; t < 120; ++t) {
      const Dest dest = t % 3 == 2 ? Device(b) : Screen(b);
      b.fill_random(dest.s, rng);
      const uint16_t bpp = kDepths[rng() % 6];
      const int w = int(rng() % 45) + 1, h = int(rng() % 20) + 1;
      const int height = rng() % 4 == 0 ? -h : h;
      const bool rgb565 = bpp == 16 && rng() % 2;
      const TestDib d = RandomDib(rng, bits, bpp, w, height, rgb565);
      if (bits == 8 && d.rgb565) continue;  // needs the host's table: below
      const PlacedDib p = Place(b, d);
      DibCall c;
      c.dest = dest.s.header;
      // x runs from -16 to 63 and y from -12 to 47, so bitmaps overhang each edge of the screen
      // and may miss a small device bitmap altogether.
      c.x = int(rng() % 80) - 16;
      c.y = int(rng() % 60) - 12;
      // A band may start at -2 to 5 and ask for 0 to 23 lines, so some begin below the DIB, run
      // past its top or are empty.
      c.start = rng() % 5 == 0 ? int(rng() % 8) - 2 : 0;
      c.lines = rng() % 5 == 0 ? int(rng() % 24) : h;
      if (rng() % 3 == 0) {
        const int l = int(rng() % 70) - 5, tp = int(rng() % 50) - 5;
        // Clips may begin left of or above the destination and may have no width or height; the
        // reference has to answer these cases too.
        c.clip = core::dib::ClipRect{l, tp, l + int(rng() % 50), tp + int(rng() % 40)};
      }
      if (rng() % 8 == 0) c.lines = 1;  // single lines (the 8-bit short line)
      // The image is taken after the random fill and before the call. The reference draws over it,
      // so pixels the transfer should have left alone are compared as well.
      RefImage want = b.image(dest.s);
      const uint32_t lines = RefSetDIBits(bits, d, c, dest.w, dest.h, want);
      SCOPED_TRACE(testing::Message() << "call " << t << ": " << bpp << " bpp " << w << " x " << d.h
                                      << " at " << c.x << "," << c.y << " band " << c.start << "+"
                                      << c.lines << (c.clip ? " clipped" : "")
                                      << (dest.s.kind == Kind::Device ? " device" : " screen"));
      ASSERT_EQ(SetDIBits(b, d, p, c), lines);
      ExpectImage(b, dest, want, "pixels");
      ExpectChipDefaults(b);
      // The helpers' checks do not leave this loop by themselves; this stops at the first bad
      // call, before later ones bury it.
      ASSERT_FALSE(HasFailure());
    }
  }
}

TEST_P(DibTransfer, BandsGiveTheScreenOfOneTransfer) {
  const int bits = GetParam();
  std::mt19937 rng(100 + bits);
  for (uint16_t bpp : kDepths)
    for (bool top_down : {false, true}) {
      SCOPED_TRACE(testing::Message() << bpp << " bpp" << (top_down ? " top-down" : ""));
      const int w = 37, h = 29;
      const TestDib d = RandomDib(rng, bits, bpp, w, top_down ? -h : h);
      BlitBoard one(bits, kW, kH), banded(bits, kW, kH);
      DibCall c;
      c.dest = one.screen().header;
      c.x = 5;
      c.y = 3;
      c.lines = h;
      ASSERT_EQ(SetDIBits(one, d, Place(one, d), c), uint32_t(h));
      const PlacedDib p = Place(banded, d);
      for (int s = 0; s < h;) {
        // Bands are 1 to 7 lines high, and the last one is cut to the lines that remain.
        const int n = std::min(h - s, int(rng() % 7) + 1);
        DibCall band = c;
        band.dest = banded.screen().header;
        band.start = s;
        band.lines = n;
        // A bottom-up band is placed against the DIB's top, a top-down one at its own top.
        if (top_down) band.y = c.y + h - s - n;
        ASSERT_EQ(SetDIBits(banded, d, p, band), uint32_t(n));
        s += n;
      }
      // Both boards start out alike and the full images are compared, so a band that strays
      // outside the bitmap fails too.
      EXPECT_EQ(banded.image(banded.screen()), one.image(one.screen()));
    }
}

TEST_P(DibTransfer, AClipChangesOnlyWhatItHolds) {
  const int bits = GetParam();
  std::mt19937 rng(200 + bits);
  for (uint16_t bpp : kDepths) {
    SCOPED_TRACE(testing::Message() << bpp << " bpp");
    const TestDib d = RandomDib(rng, bits, bpp, 50, 30);
    BlitBoard whole(bits, kW, kH), clipped(bits, kW, kH);
    whole.fill_random(whole.screen(), rng);
    const RefImage before = whole.image(whole.screen());
    // Both boards need the same background, because pixels outside the clip are checked against
    // `before`.
    clipped.load(clipped.screen(), before);
    DibCall c;
    c.dest = whole.screen().header;
    c.x = -3;
    c.y = 2;
    c.lines = 30;
    SetDIBits(whole, d, Place(whole, d), c);
    // The bitmap covers columns -3 to 46 and rows 2 to 31, so this clip lies wholly inside it and
    // the answer is its full height, 17 lines.
    const core::dib::ClipRect r{7, 5, 31, 22};
    c.dest = clipped.screen().header;
    c.clip = r;
    EXPECT_EQ(SetDIBits(clipped, d, Place(clipped, d), c), uint32_t(r.bottom - r.top));
    const RefImage all = whole.image(whole.screen()), part = clipped.image(clipped.screen());
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const bool inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
        ASSERT_EQ(part.at(x, y), inside ? all.at(x, y) : before.at(x, y)) << x << "," << y;
      }
  }
}

TEST_P(DibTransfer, RefusedAndUnusableCallsDrawNothing) {
  const int bits = GetParam();
  BlitBoard b(bits, kW, kH);
  std::mt19937 rng(300 + bits);
  b.fill_random(b.screen(), rng);
  const RefImage before = b.image(b.screen());
  const TestDib good = RandomDib(rng, bits, 8, 10, 10);
  const PlacedDib p = Place(b, good);
  DibCall c;
  c.dest = b.screen().header;
  c.lines = 10;
  // Each edit works on a newly placed header, so one broken field does not carry over into the
  // next case; the bits stay those of `p`.
  auto with_header = [&](auto edit) {
    const sim::FarPtr16 info = Place(b, good).info;
    edit(b.m().desc.linear(info, 40, sim::Access::Read));
    PlacedDib q = p;
    q.info = info;
    return SetDIBits(b, good, q, c);
  };
  // The refusals differ: wrong planes or an unknown depth answer 0, while a small header, an
  // unsuitable compression, too few colours or a top-down RLE answer 0xFFFFFFFF.
  EXPECT_EQ(with_header([&](uint32_t a) { b.mem().write32(a, 12); }), 0xFFFFFFFFu);  // small header
  EXPECT_EQ(with_header([&](uint32_t a) { b.mem().write16(a + 12, 2); }), 0u);       // two planes
  EXPECT_EQ(with_header([&](uint32_t a) { b.mem().write16(a + 14, 2); }), 0u);       // 2 bpp
  EXPECT_EQ(with_header([&](uint32_t a) { b.mem().write32(a + 16, 5); }), 0xFFFFFFFFu);  // compression 5
  EXPECT_EQ(with_header([&](uint32_t a) { b.mem().write32(a + 16, 2); }), 0xFFFFFFFFu);  // RLE4 at 8 bpp
  EXPECT_EQ(with_header([&](uint32_t a) {
              b.mem().write16(a + 14, 1);
              b.mem().write32(a + 32, 1);
            }),
            0xFFFFFFFFu);  // a 1-bit DIB with one colour
  EXPECT_EQ(with_header([&](uint32_t a) {
              b.mem().write32(a + 16, 1);
              b.mem().write32(a + 8, uint32_t(-10));
            }),
            0xFFFFFFFFu);  // top-down RLE8
  // SetDIBits builds the pointer from this offset and the selector below. With both at zero the
  // driver gets a null pointer to the bits.
  DibCall no_bits = c;
  no_bits.bits = {};
  no_bits.bits_offset = 0;
  PlacedDib null_bits = p;
  null_bits.bits_sel = 0;
  EXPECT_EQ(SetDIBits(b, good, null_bits, no_bits), 0u);
  DibCall no_dest = c;
  no_dest.dest = {};
  EXPECT_EQ(SetDIBits(b, good, p, no_dest), 0u);
  PlacedDib no_info = p;
  no_info.info = {};
  EXPECT_EQ(SetDIBits(b, good, no_info, c), 0u);
  // Bands and widths with nothing in them.
  for (auto [start, lines, x] : {std::tuple{10, 5, 0}, {0, -1, 0}, {0, 0, 0}, {0, 10, kW}}) {
    DibCall e = c;
    e.start = start;
    e.lines = lines;
    e.x = x;
    EXPECT_EQ(SetDIBits(b, good, p, e), 0u) << start << " " << lines << " " << x;
  }
  // Bits behind a selector that cannot be read.
  PlacedDib unreadable = p;
  // An execute-only code selector: it is valid and covers the bits, but reading through it is not
  // allowed.
  unreadable.bits_sel =
      b.m().desc.allocate({.base = p.bits_lin, .limit = 0xFFFF, .code = true, .readable = false});
  EXPECT_EQ(SetDIBits(b, good, unreadable, c), 0u);
  // One comparison serves all the calls above, since the screen is not restored between them.
  EXPECT_EQ(b.image(b.screen()), before);
  ExpectChipDefaults(b);
}

INSTANTIATE_TEST_SUITE_P(Builds, DibTransfer, testing::Values(16, 32, 8),
                         [](const testing::TestParamInfo<int>& i) { return std::to_string(i.param) + "bit"; });

TEST(DibTransfer8, FiveSixFiveNeedsTheHostsTableAndUsesIt) {
  BlitBoard b(8, kW, kH);
  std::mt19937 rng(5);
  TestDib d = RandomDib(rng, 8, 16, 9, 4, true);
  const PlacedDib p = Place(b, d);
  DibCall c;
  c.dest = b.screen().header;
  c.lines = 4;
  // A code of its own, distinct from the 0xFFFFFFFF of an unusable header: the DIB is sound, but
  // this build has no table to convert it with.
  EXPECT_EQ(SetDIBits(b, d, p, c), 0xFFFFFFFEu);
  // A table of 65,536 indices: index = the pixel's low byte XOR its high byte.
  const sim::HostMemory::Block t = b.rig().host.heap().alloc_block(0x10000);
  // Both bytes of a pixel go into the index, so 0x1234 gives 0x26; a lookup by half the pixel
  // would be noticed.
  for (uint32_t v = 0; v < 0x10000; ++v) b.mem().write8(t.linear + v, uint8_t(v ^ v >> 8));
  c.colour_info = {0, t.selector};
  EXPECT_EQ(SetDIBits(b, d, p, c), 4u);
  // The DIB is bottom-up at y = 0 with 4 lines, so line k is found on row 3 - k.
  for (int k = 0; k < 4; ++k)
    for (int x = 0; x < 9; ++x) {
      const uint32_t v = d.value(x, k);
      ASSERT_EQ(b.get(b.screen(), x, 3 - k), (v ^ v >> 8) & 0xFF) << x << "," << k;
    }
  // The same table serves 5-5-5 pixels by their low 15 bits.
  d.rgb565 = false;
  // Place writes mask fields whenever the compression is 3, so it is cleared together with rgb565,
  // and the DIB is placed again to get the new header.
  d.compression = 0;
  const PlacedDib q = Place(b, d);
  EXPECT_EQ(SetDIBits(b, d, q, c), 4u);
  // The top bit is dropped before the lookup: 0x8123 is looked up as 0x0123 and gives 0x22.
  const uint32_t v = d.value(2, 1) & 0x7FFF;
  EXPECT_EQ(b.get(b.screen(), 2, 2), (v ^ v >> 8) & 0xFF);
}

TEST(DibTransferFlat, ADibPastItsSelectorsLimitIsReadThroughItsFlatAddress) {
  BlitBoard b(16, kW, kH);
  std::mt19937 rng(9);
  // 64 lines of 2,048 bytes (more than 64 KB) behind a selector of 64 KB.
  const TestDib d = RandomDib(rng, 16, 32, 512, 64);
  PlacedDib p = Place(b, d);
  p.bits_sel = b.m().desc.allocate({.base = p.bits_lin, .limit = 0xFFFF});
  DibCall c;
  c.dest = b.screen().header;
  c.lines = 64;
  RefImage want = b.image(b.screen());
  const uint32_t lines = RefSetDIBits(16, d, c, kW, kH, want);
  // Forgets the routines called before this transfer, so that the last one recorded below belongs
  // to it.
  b.rig().host.clear_routine_calls();
  EXPECT_EQ(SetDIBits(b, d, p, c), lines);
  EXPECT_EQ(b.image(b.screen()), want);
  ASSERT_FALSE(b.rig().host.routine_calls().empty());
  EXPECT_EQ(b.rig().host.routine_calls().back().routine, 5);  // the host's FarToFlat
}

TEST(DibTransferFlat, AHeaderLyingAboutItsLinesReadsNothingPastTheMemory) {
  BlitBoard b(16, kW, kH);
  std::mt19937 rng(10);
  // The bits at the very end of a block of memory of their own: a header that claims more lines
  // than it holds is not read past its end, through its selector or its flat address.
  const TestDib d = RandomDib(rng, 16, 24, 40, 30);
  PlacedDib p = Place(b, d);
  // Lines of 40 pixels at 24 bits take 120 bytes: the block holds 1,200 bytes, while the header's
  // 30 lines would need 3,600.
  const uint32_t at = 0x0A000000, size = d.stride() * 10;
  b.mem().map_ram("lying bits", at, size);
  b.mem().write_block(at, d.bits.data(), size);
  p.bits_lin = at;
  p.bits_size = size;
  p.bits_sel = b.m().desc.allocate({.base = at, .limit = size - 1});
  DibCall c;
  c.dest = b.screen().header;
  c.lines = 30;
  const RefImage before = b.image(b.screen());
  // The transfer is refused as a whole; the ten lines that do exist are not drawn either.
  EXPECT_EQ(SetDIBits(b, d, p, c), 0u);
  EXPECT_EQ(b.image(b.screen()), before);
}

TEST(DibTransferFlat, RecordsBehindTheFlatSelectorWhereNothingIsMappedAreRefused) {
  BlitBoard b(16, kW, kH);
  std::mt19937 rng(12);
  const TestDib d = RandomDib(rng, 16, 8, 10, 10);
  const PlacedDib p = Place(b, d);
  const sim::FarPtr16 nowhere{0x7000, sim::kFlatDataSelector};  // the flat selector covers it all
  // A destination header, a clip rectangle or the bits there cannot be read: the call is refused.
  const RefImage before = b.image(b.screen());
  // One record at a time is moved to the unmapped place while the others stay good, so each
  // refusal is due to that record alone.
  for (const char* there : {"the destination", "the clip", "the bits"}) {
    const std::string_view what = there;
    DibCall c;
    c.dest = what == "the destination" ? nowhere : b.screen().header;
    c.clip_at = what == "the clip" ? nowhere : sim::FarPtr16{};
    if (what == "the bits") c.bits = nowhere;
    c.lines = 10;
    EXPECT_EQ(SetDIBits(b, d, p, c), 0u) << there;
  }
  EXPECT_EQ(b.image(b.screen()), before);
}

// The command streams of the worked cases.
class DibStreams : public testing::Test {
 protected:
  BlitBoard b{16, kW, kH};
  std::mt19937 rng{11};
  // The log is cleared just before the transfer, so Values() sees the writes of the latest call
  // and no earlier ones. `c` is a copy, so the caller's stays without a destination.
  uint32_t call(const TestDib& d, DibCall c) {
    c.dest = b.screen().header;
    b.rig().fifo.log().clear();
    return SetDIBits(b, d, Place(b, d), c);
  }
};

// 33 one-bit pixels need 5 bytes, padded to 8. The source is therefore declared 64 pixels wide and
// cut to 33, and three lines of two dwords make the six data writes.
TEST_F(DibStreams, AOneBitDibOfWidth33SendsTwoDwordsALine) {
  TestDib d = RandomDib(rng, 16, 1, 33, 3);
  d.table = {0x00FF0000, 0x000000FF};
  d.clr_used = 2;
  DibCall c;
  c.x = 2;
  c.y = 1;
  c.lines = 3;
  ASSERT_EQ(call(d, c), 3u);
  EXPECT_EQ(Values(b, 5, 0x13F4), (std::vector<uint32_t>{XYv(64, 3)}));
  EXPECT_EQ(Values(b, 5, 0x13F8), (std::vector<uint32_t>{XYv(33, 3)}));
  EXPECT_EQ(Values(b, 5, 0x13FC), (std::vector<uint32_t>{XYv(2, 1)}));
  // Entry 0, pure red, goes to 0x13EC and entry 1, pure blue, to 0x13F0, both as 15-bit colours
  // with the top bit set.
  EXPECT_EQ(Values(b, 5, 0x13EC), (std::vector<uint32_t>{0x8000 | 0x7C00}));  // marked, truncated
  EXPECT_EQ(Values(b, 5, 0x13F0), (std::vector<uint32_t>{0x8000 | 0x1F}));
  EXPECT_EQ(Values(b, 5, 0x1400).size() + Values(b, 5, 0x1404).size(), 6u);
}

TEST_F(DibStreams, EightBitLinesGoThroughTheFifoOnlyWhenShortAndSingle) {
  const TestDib d = RandomDib(rng, 16, 8, 40, 2);
  DibCall c;
  c.lines = 1;
  TestDib narrow = d;
  narrow.w = 20;
  // The narrower width shortens the stride from 40 to 20 bytes, so the bits are cut to match what
  // Place and SetDIBits work out from it.
  narrow.bits.resize(size_t(narrow.stride()) * 2);
  ASSERT_EQ(call(narrow, c), 1u);
  EXPECT_EQ(Values(b, 4, 0x30C), (std::vector<uint32_t>{XYv(20, 1)}));
  ASSERT_EQ(call(d, c), 1u);  // 40 pixels: into video memory directly
  EXPECT_TRUE(Values(b, 4, 0x30C).empty());
  EXPECT_TRUE(Values(b, 4, 0x400).empty());
  c.lines = 2;
  // The same width took the FIFO as a single line, so here the line count alone decides.
  ASSERT_EQ(call(narrow, c), 2u);  // two lines: directly too
  EXPECT_TRUE(Values(b, 4, 0x400).empty());
}

TEST_F(DibStreams, FiveSixFiveBitFieldsLoseGreensLowBit) {
  TestDib d = RandomDib(rng, 16, 16, 2, 1, true);
  // Two pixels, low byte first: 0xFFFF becomes 0x7FFF, and 0x07E0, green 63, becomes green 31 or
  // 0x03E0. The first pixel goes in the low half of the dword.
  d.bits = {0xFF, 0xFF, 0xE0, 0x07};
  DibCall c;
  c.lines = 1;
  ASSERT_EQ(call(d, c), 1u);
  EXPECT_EQ(Values(b, 4, 0x400), (std::vector<uint32_t>{0x03E07FFF}));
}

TEST_F(DibStreams, AFourBitTableEntryIsBiased) {
  TestDib d = RandomDib(rng, 16, 4, 2, 1);
  d.table[0] = 0x00FF0B0C;  // blue 12, green 11, red 255: blue 1, green 0, red 31
  d.clr_used = 0;
  d.bits = {0x00, 0, 0, 0};
  DibCall c;
  c.lines = 1;
  ASSERT_EQ(call(d, c), 1u);
  // Red 31, green 0 and blue 1 make 0x7C01. Plain truncation would keep green at 1 and give
  // 0x7C21.
  EXPECT_EQ(b.get(b.screen(), 0, 0), 0x7C01u);
  EXPECT_EQ(Values(b, 4, 0x400), (std::vector<uint32_t>{0x7C017C01}));
}

TEST_F(DibStreams, ALeftClipStartsEachLineInsideTheDib) {
  const TestDib d = RandomDib(rng, 16, 16, 20, 2);
  DibCall c;
  c.x = 4;
  c.lines = 2;
  c.clip = core::dib::ClipRect{10, 0, 64, 48};
  ASSERT_EQ(call(d, c), 2u);
  // The full bitmap is declared first, 20 x 2 at x = 4, then the clipped one: the clip starts 6
  // pixels in, which leaves 14 x 2 at x = 10.
  EXPECT_EQ(Values(b, 4, 0x304), (std::vector<uint32_t>{XYv(4, 0), XYv(10, 0)}));
  EXPECT_EQ(Values(b, 4, 0x308), (std::vector<uint32_t>{XYv(20, 2), XYv(14, 2)}));
  EXPECT_EQ(b.get(b.screen(), 10, 1), d.value(6, 0));  // the bottom line, from DIB pixel 6
}

}  // namespace
}  // namespace kz::gen1::test
