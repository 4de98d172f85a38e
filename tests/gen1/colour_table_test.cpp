// The chip's colour table: the gamma ramp of the 16- and 32-bit builds (slot 21), and the 8-bit
// build's palette upload (slot 3) and screen retranslation (slot 45).
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "cores/common/host_shared_block.h"
#include "sim/chip/gen1_colour_table.h"
#include "tests/gen1/blit_fixture.h"
#include "tests/gen1/retranslate_reference.h"

namespace kz::gen1::test {
namespace {

// Two views of one block: `ptr` is what a slot receives, `linear` is where the test itself fills
// or reads the same bytes.
struct HostBuffer {
  sim::FarPtr16 ptr;
  uint32_t linear = 0;
};

// The pointer starts at offset 0 of the block's own selector, so a test gets a range that overruns
// the block just by raising the offset.
HostBuffer Alloc(BlitBoard& b, uint32_t bytes) {
  const sim::HostMemory::Block blk = b.rig().host.heap().alloc_block(bytes);
  return {{0, blk.selector}, blk.linear};
}

// What the chip has taken in so far, as opposed to the table in host memory that HwColorTable
// finds. A queued upload may not show here yet, hence the chip_idle() calls before entries are
// compared.
const sim::ColourTableModel& ChipTable(BlitBoard& b) {
  return *b.rig().engine.model<sim::ColourTableModel>(sim::kColourTableHandle);
}

// The shared block holds the table's address, not the table, so this reads one pointer. Entry i is
// then the dword at the result plus 4 * i.
uint32_t HwColorTable(BlitBoard& b) {
  return b.mem().read32(b.rig().host.host_shared() + core::hsb::kColorTable);
}

// Counts over everything logged since the last clear(), so a test that wants the writes of one
// call has to clear the log first.
size_t CountWrites(BlitBoard& b, uint8_t subch, uint16_t method, uint32_t value) {
  const std::vector<sim::ChipEvent> w = b.rig().fifo.log().writes();
  return size_t(std::count_if(w.begin(), w.end(), [&](const sim::ChipEvent& e) {
    return e.subch == subch && e.method == method && e.value == value;
  }));
}

// --- Gamma ramp ------------------------------------------------------------------------------

uint32_t Gamma(BlitBoard& b, sim::FarPtr16 ramp, uint16_t set) {
  // `set` goes before the pointer: 1 loads the ramp into the table, 0 writes the table back out
  // through the pointer.
  return b.rig().host.call(21, sim::FrameArgs().w(set).ptr(ramp));
}

class GammaRampTest : public ::testing::TestWithParam<int> {};

TEST_P(GammaRampTest, SetThenReadBackKeepsTheHighByteOfEveryValue) {
  BlitBoard b(GetParam());
  std::mt19937 rng(GetParam());
  const HostBuffer in = Alloc(b, 0x600), out = Alloc(b, 0x600);
  for (int round = 0; round < 4; ++round) {
    std::vector<uint16_t> ramp(768);
    // Round 0 is a plain ramp with equal bytes (i = 0x12 gives 0x1212). The random rounds make the
    // low byte differ from the high one, so a mix-up of the two would show.
    for (uint32_t i = 0; i < 768; ++i) ramp[i] = round == 0 ? uint16_t((i & 0xFF) * 0x101) : uint16_t(rng());
    for (uint32_t i = 0; i < 768; ++i) b.mem().write16(in.linear + 2 * i, ramp[i]);
    ASSERT_EQ(Gamma(b, in.ptr, 1), 1u);
    // The upload may still be queued when the call returns; the model's entries can be compared
    // only after the chip has caught up.
    b.rig().chip_idle();
    for (uint32_t i = 0; i < 256; ++i) {
      // The ramp is three runs of 256 words, red, then green, then blue. High bytes 0x12, 0x34 and
      // 0x56 at i, 256 + i and 512 + i make entry 0x123456.
      const uint32_t rgb = uint32_t(ramp[i] >> 8) << 16 | uint32_t(ramp[256 + i] >> 8) << 8 | (ramp[512 + i] >> 8);
      ASSERT_EQ(ChipTable(b).entry(i) & 0xFFFFFF, rgb) << "entry " << i;
    }
    ASSERT_EQ(Gamma(b, out.ptr, 0), 1u);
    for (uint32_t i = 0; i < 768; ++i)
      ASSERT_EQ(b.mem().read16(out.linear + 2 * i), ramp[i] & 0xFF00) << "value " << i;
  }
  // Every set binds the colour-table object, whatever the recorded handle says.
  EXPECT_EQ(CountWrites(b, 7, 0x000, sim::kColourTableHandle), 4u);
}

// Ramps set one after the other, the chip lazy: the table is rewritten only once the upload
// before has read it, and the chip ends with the last ramp.
TEST_P(GammaRampTest, ASetWhileAnUploadIsQueuedWaitsForIt) {
  BlitBoard b(GetParam());
  b.rig().fifo.set_drawing(sim::ChannelFifo::Drawing::Lazy);
  const HostBuffer in = Alloc(b, 0x600);
  for (uint32_t round = 1; round <= 3; ++round) {
    // The cast keeps the low byte of i * round as the value's high byte: i = 100 in round 3 gives
    // 300, so 0x2C00. Nothing waits for the chip between the rounds, which is what leaves an
    // earlier upload pending.
    for (uint32_t i = 0; i < 768; ++i) b.mem().write16(in.linear + 2 * i, uint16_t((i * round) << 8));
    ASSERT_EQ(Gamma(b, in.ptr, 1), 1u);
  }
  b.rig().chip_idle();
  // Adding 256 or 512 to i does not change the low byte of the product, so the channels of an
  // entry are equal: entry 100 ends as 0x2C2C2C. A leftover of round 1 would read 0x646464.
  for (uint32_t i = 0; i < 256; ++i)
    ASSERT_EQ(ChipTable(b).entry(i) & 0xFFFFFF,
              (3 * i & 0xFF) << 16 | (3 * (256 + i) & 0xFF) << 8 | (3 * (512 + i) & 0xFF));
}

TEST_P(GammaRampTest, ReadingSendsNothingAndAnUnreachableRampAnswersZero) {
  BlitBoard b(GetParam());
  const HostBuffer out = Alloc(b, 0x600);
  const sim::FarPtr16 short_ramp{2, out.ptr.sel};  // a byte past its block at the end
  const uint32_t table = HwColorTable(b);
  b.rig().chip_idle();
  // The entries are put straight into host memory without telling the chip, so the values read
  // back below can come only from this table.
  for (uint32_t i = 0; i < 256; ++i)
    b.mem().write32(table + 4 * i, (3 * i & 0xFF) << 16 | (5 * i & 0xFF) << 8 | (i ^ 0x5A));
  // From here on the log must stay empty, through the good read and the four refused calls alike.
  b.rig().fifo.log().clear();
  ASSERT_EQ(Gamma(b, out.ptr, 0), 1u);
  EXPECT_TRUE(b.rig().fifo.log().writes().empty());
  for (uint32_t i = 0; i < 256; ++i) {
    ASSERT_EQ(b.mem().read16(out.linear + 2 * i), uint16_t((3 * i & 0xFF) << 8));
    ASSERT_EQ(b.mem().read16(out.linear + 0x200 + 2 * i), uint16_t((5 * i & 0xFF) << 8));
    ASSERT_EQ(b.mem().read16(out.linear + 0x400 + 2 * i), uint16_t((i ^ 0x5A) << 8));
  }
  // A null ramp, or one that runs past its block, in either direction: 0, the table and the chip
  // untouched.
  for (const sim::FarPtr16 p : {sim::FarPtr16{}, short_ramp})
    for (const uint16_t set : {0, 1}) EXPECT_EQ(Gamma(b, p, set), 0u);
  EXPECT_TRUE(b.rig().fifo.log().writes().empty());
  // Entry 7 still holds 21, 35 and 0x5D, so the refused sets did not store part of a ramp before
  // giving up.
  EXPECT_EQ(b.mem().read32(table + 4 * 7), 21u << 16 | 35u << 8 | (7 ^ 0x5A));
}

INSTANTIATE_TEST_SUITE_P(Builds, GammaRampTest, ::testing::Values(16, 32));

// The 8-bit build reports success without acting on the ramp. The log is not cleared first, so the
// test also relies on a new board starting with an empty one.
TEST(GammaRamp, TheEightBitBuildAnswersOneAndSendsNothing) {
  BlitBoard b(8);
  const HostBuffer in = Alloc(b, 0x600);
  ASSERT_EQ(Gamma(b, in.ptr, 1), 1u);
  EXPECT_TRUE(b.rig().fifo.log().writes().empty());
}

// --- Palette upload ------------------------------------------------------------------------

uint32_t SetPalette(BlitBoard& b, uint16_t start, uint16_t count) {
  // The pointer argument is null: the colours come from the table in host memory, which the test
  // fills before the call.
  return b.rig().host.call(3, sim::FrameArgs().w(start).w(count).ptr({}));
}

TEST(SetPalette, UploadsTheRangeTheHostFilledAndClampsItToTheTable) {
  BlitBoard b(8);
  const uint32_t table = HwColorTable(b);
  b.rig().chip_idle();
  std::vector<uint32_t> before(256);
  // `before` carries the expected chip table through all the cases, so entries outside a range
  // must keep what an earlier case uploaded.
  for (uint32_t i = 0; i < 256; ++i) before[i] = ChipTable(b).entry(i);
  struct Case {
    uint16_t start, count;
  };
  // {250, 20} is cut to the six entries 250 to 255. {255, 0xFFFF} uploads one entry, and its sum
  // of 65,790 would wrap to 254 in 16 bits. {300, 5} starts past the table and {40, 0} is empty,
  // so neither changes an entry, yet both answer 1.
  const Case cases[] = {{10, 20}, {0, 1}, {250, 20}, {255, 0xFFFF}, {300, 5}, {40, 0}};
  uint32_t stamp = 0x10000;
  b.rig().fifo.log().clear();
  for (const Case& c : cases) {
    // Each case has its own stamp in the upper bits, 0x20000 for the first, so a wrong entry tells
    // which upload wrote it.
    stamp += 0x10000;
    for (uint32_t i = 0; i < 256; ++i) b.mem().write32(table + 4 * i, stamp | i);
    ASSERT_EQ(SetPalette(b, c.start, c.count), 1u);
    // The next case overwrites the whole host table, so this upload has to be finished before the
    // loop goes on.
    b.rig().chip_idle();
    for (uint32_t i = c.start; i < std::min<uint32_t>(256, uint32_t(c.start) + c.count); ++i) before[i] = stamp | i;
    for (uint32_t i = 0; i < 256; ++i)
      ASSERT_EQ(ChipTable(b).entry(i), before[i]) << "start " << c.start << " count " << c.count << " entry " << i;
  }
  // One bind for all the uploads, and no notification asked for.
  EXPECT_EQ(CountWrites(b, 7, 0x000, sim::kColourTableHandle), 1u);
  for (const sim::ChipEvent& e : b.rig().fifo.log().writes()) EXPECT_NE(e.method, 0x104);
}

TEST(SetPalette, TheOtherBuildsAnswerOneAndSendNothing) {
  for (const int bits : {16, 32}) {
    BlitBoard b(bits);
    EXPECT_EQ(SetPalette(b, 0, 256), 1u);
    // Slot 45 answers 1 here even with a null table, which the 8-bit build answers with 0.
    EXPECT_EQ(b.rig().host.call(45, sim::FrameArgs().sw(0).sw(0).sw(4).sw(4).ptr({})), 1u);
    EXPECT_TRUE(b.rig().fifo.log().writes().empty());
  }
}

// --- Retranslation -------------------------------------------------------------------------

uint32_t UpdateColors(BlitBoard& b, int x, int y, int w, int h, sim::FarPtr16 table) {
  return b.rig().host.call(45, sim::FrameArgs().sw(int16_t(x)).sw(int16_t(y)).sw(int16_t(w))
                                   .sw(int16_t(h)).ptr(table));
}

// One way of running the channel. The pixels must come out the same under each pair; only the
// moment the chip does its work may differ.
struct Timing {
  sim::ChannelFifo::Policy policy;
  sim::ChannelFifo::Drawing drawing;
};

class UpdateColorsTest : public ::testing::TestWithParam<Timing> {};

TEST_P(UpdateColorsTest, MapsEveryPixelOfTheRectangleAndNoOther) {
  // 71 is no multiple of 4, so a full-width line ends inside a dword and its padding must not
  // reach the screen.
  constexpr int kW = 71, kH = 23;
  BlitBoard b(8, kW, kH);
  b.rig().fifo.set_policy(GetParam().policy, 5);
  b.rig().fifo.set_drawing(GetParam().drawing);
  std::mt19937 rng(11);
  const Surface screen = b.screen();
  b.rig().chip_idle();
  b.fill_random(screen, rng);
  const HostBuffer table = Alloc(b, 512);
  // Overhanging rectangles are cut: {-5, -3, 20, 10} keeps 15 x 7 pixels. The one at -30000
  // reaches 2767 on both axes and so covers the whole screen. Zero width, negative height and x =
  // kW leave nothing to map, and the call still answers 1.
  std::vector<Rect> rects = {{3, 2, 6, 1},       {0, 0, kW, kH},        {-5, -3, 20, 10},
                             {kW - 4, kH - 2, 10, 10}, {1, 1, 1, 1},    {-30000, -30000, 32767, 32767},
                             {5, 5, 0, 3},       {5, 5, 3, -2},         {kW, 0, 4, 4}};
  for (int i = 0; i < 12; ++i) {
    const int x = int(rng() % (kW + 10)) - 5, y = int(rng() % (kH + 6)) - 3;
    rects.push_back({x, y, int(rng() % kW), int(rng() % kH)});
  }
  for (const Rect& r : rects) {
    std::vector<uint8_t> to(256);
    for (uint32_t i = 0; i < 256; ++i) {
      to[i] = uint8_t(rng());
      b.mem().write16(table.linear + 2 * i, uint16_t(rng() << 8 | to[i]));  // the high byte is not read
    }
    // The expectation has to be taken before the call, which maps the screen in place. Each
    // rectangle starts from what the one before left behind.
    const std::vector<uint8_t> want = Retranslated(ScreenPixels(b), kW, kH, r, to);
    ASSERT_EQ(UpdateColors(b, r.x, r.y, r.w, r.h, table.ptr), 1u);
    EXPECT_LE(b.hw(hwinfo::kFreeCount), 0x7Cu);
    ASSERT_EQ(ScreenPixels(b), want) << "x " << r.x << " y " << r.y << " w " << r.w << " h " << r.h;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Timings, UpdateColorsTest,
    ::testing::Values(Timing{sim::ChannelFifo::Policy::Generous, sim::ChannelFifo::Drawing::Lazy},
                      Timing{sim::ChannelFifo::Policy::Stingy, sim::ChannelFifo::Drawing::Eager},
                      Timing{sim::ChannelFifo::Policy::Random, sim::ChannelFifo::Drawing::Random}));

// A line of 6 pixels is padded to 8, two dwords. Sizes pack the width low and the height high, so
// 6 x 1 is 0x10006, and three lines make the six data writes counted below.
TEST(UpdateColors, DeclaresTheWidthAndSendsPaddedDwordsLineByLine) {
  BlitBoard b(8, 32, 8);
  const HostBuffer table = Alloc(b, 512);
  b.rig().fifo.log().clear();
  ASSERT_EQ(UpdateColors(b, 5, 1, 6, 3, table.ptr), 1u);
  EXPECT_EQ(CountWrites(b, 4, 0x308, 6 | 1u << 16), 3u);
  EXPECT_EQ(CountWrites(b, 4, 0x30C, 8 | 1u << 16), 3u);
  const std::vector<sim::ChipEvent> w = b.rig().fifo.log().writes();
  EXPECT_EQ(std::count_if(w.begin(), w.end(), [](const sim::ChipEvent& e) { return e.subch == 4 && e.method >= 0x400; }),
            6);
  // One read-back a line.
  EXPECT_EQ(std::count_if(w.begin(), w.end(), [](const sim::ChipEvent& e) { return e.subch == 7 && e.method == 0x328; }),
            3);
}

TEST(UpdateColors, ATableItCannotReadAnswersZeroAndDrawsNothing) {
  BlitBoard b(8, 32, 8);
  const HostBuffer table = Alloc(b, 512);
  b.rig().fifo.log().clear();
  EXPECT_EQ(UpdateColors(b, 0, 0, 8, 8, {}), 0u);
  EXPECT_EQ(UpdateColors(b, 0, 0, 8, 8, {2, table.ptr.sel}), 0u);  // runs past its block
  EXPECT_TRUE(b.rig().fifo.log().writes().empty());
}

}  // namespace
}  // namespace kz::gen1::test
