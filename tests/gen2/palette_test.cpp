// The chip's colour table in the second generation: palette ranges (slot 3) and gamma ramps
// (slot 21) against what the host wrote and against the first generation's chip table on the same
// calls; the notification hand-shake of the palette upload and the single bind.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "cores/common/host_shared_block.h"
#include "sim/chip/gen1_colour_table.h"
#include "tests/gen1/blit_fixture.h"
#include "tests/gen2/second_generation_board.h"

namespace kz::gen2::test {
namespace {

using gen1::test::BlitBoard;

// One block of host memory seen two ways: ptr is what a call is given, linear is where the test
// itself reads and writes the same bytes.
struct HostBuffer {
  sim::FarPtr16 ptr;
  uint32_t linear = 0;
};

HostBuffer Alloc(BlitBoard& b, uint32_t bytes) {
  const sim::HostMemory::Block blk = b.rig().host.heap().alloc_block(bytes);
  return {{0, blk.selector}, blk.linear};
}

// Waits for the chip first, so uploads still queued are included, then copies the model's 256
// entries. The top byte is masked off, leaving 24-bit colours to compare.
std::vector<uint32_t> ChipTable(BlitBoard& b) {
  b.rig().chip_idle();
  const sim::ColourTableModel& t = *b.rig().engine.model<sim::ColourTableModel>(sim::kColourTableHandle);
  std::vector<uint32_t> v(256);
  for (uint32_t i = 0; i < 256; ++i) v[i] = t.entry(i) & 0xFFFFFF;
  return v;
}

uint32_t HwColorTable(BlitBoard& b) { return b.mem().read32(b.rig().host.host_shared() + core::hsb::kColorTable); }

// The pointer argument is null: the colours come from the host's HwColorTable, which the tests
// fill before the call.
uint32_t SetPalette(BlitBoard& b, uint16_t start, uint16_t count) {
  return b.rig().host.call(3, sim::FrameArgs().w(start).w(count).ptr({}));
}
uint32_t Gamma(BlitBoard& b, sim::FarPtr16 ramp, uint16_t set) {
  return b.rig().host.call(21, sim::FrameArgs().w(set).ptr(ramp));
}

// Counts the writes of this handle to method 0 of subchannel 7, over all events since the log was
// last cleared.
size_t Binds(BlitBoard& b, uint32_t handle) {
  size_t n = 0;
  for (const sim::ChipEvent& e : b.rig().ring.log().events())
    n += e.kind == sim::ChipEvent::Write && e.subch == 7 && e.method == 0 && e.value == handle;
  return n;
}

class Palette2 : public ::testing::TestWithParam<int> {};

TEST_P(Palette2, RangesReachTheChipAsTheHostWroteThem) {
  const int bits = GetParam();
  BlitBoard two(bits, 64, 48, &LoadSecondGeneration);
  // Starts from what the chip holds now, so entries outside the uploaded ranges are checked to
  // keep their old colours.
  std::vector<uint32_t> want = ChipTable(two);
  struct Case {
    uint16_t start, count;
  };
  // {250, 20} and {255, 0xFFFF} run past the table and are cut at 256, giving six entries and one.
  // {300, 5} and {40, 0} upload nothing but still return 1.
  const Case cases[] = {{10, 236}, {0, 1}, {250, 20}, {255, 0xFFFF}, {300, 5}, {40, 0}};
  uint32_t stamp = 0x010203;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.start);
    two.rig().ring.set_policy(sim::ChannelRing::Policy::Stingy);
    two.rig().chip_idle();
    // The whole table changes in each case, not just the range, so an upload of too many entries
    // would show in the comparison.
    for (uint32_t i = 0; i < 256; ++i) two.mem().write32(HwColorTable(two) + 4 * i, (stamp + 0x050301 * i) & 0xFFFFFF);
    const uint32_t notified = two.rig().ring.notifications(0);
    ASSERT_EQ(SetPalette(two, k.start, k.count), 1u);
    // Added in 32 bits on purpose: 255 + 0xFFFF is 65790, which 16 bits would wrap to 254, below
    // the start.
    const uint32_t end = std::min<uint32_t>(256, uint32_t(k.start) + k.count);
    for (uint32_t i = k.start; i < end; ++i) want[i] = (stamp + 0x050301 * i) & 0xFFFFFF;
    // An upload returns only once the chip has taken it.
    EXPECT_EQ(two.rig().ring.notifications(0), notified + (end > k.start ? 1 : 0));
    EXPECT_FALSE(two.rig().ring.request_pending(0));
    EXPECT_EQ(ChipTable(two), want);
    stamp += 0x111111;
  }
  EXPECT_EQ(Binds(two, sim::kColourTableHandle), 1u) << "bound once";
}

INSTANTIATE_TEST_SUITE_P(Builds, Palette2, ::testing::Values(8, 16, 32),
                         [](const auto& i) { return "bpp" + std::to_string(i.param); });

TEST(Palette2, TheEightBitBuildMatchesTheFirstGeneration) {
  BlitBoard one(8), two(8, 64, 48, &LoadSecondGeneration);
  std::mt19937 rng(8);
  for (int round = 0; round < 6; ++round) {
    const uint16_t start = uint16_t(rng() % 260), count = uint16_t(rng() % 270);
    for (BlitBoard* b : {&one, &two}) {
      b->rig().chip_idle();
      // Seeded anew for each board, so both get the same colours in a round.
      std::mt19937 fill{uint32_t(round)};
      for (uint32_t i = 0; i < 256; ++i) b->mem().write32(HwColorTable(*b) + 4 * i, fill() & 0xFFFFFF);
      ASSERT_EQ(SetPalette(*b, start, count), 1u);
    }
    ASSERT_EQ(ChipTable(two), ChipTable(one)) << start << " " << count;
  }
}

TEST(Palette2, TheUploadFollowsANotificationRequest) {
  BlitBoard two(8, 64, 48, &LoadSecondGeneration);
  two.rig().ring.log().clear();
  ASSERT_EQ(SetPalette(two, 10, 236), 1u);
  std::vector<sim::ChipEvent> writes;
  for (const sim::ChipEvent& e : two.rig().ring.log().events())
    if (e.kind == sim::ChipEvent::Write && e.method) writes.push_back(e);
  using E = sim::ChipEvent;
  // Start and count reach the chip in bytes, at four per entry: 10 becomes 40 and 236 becomes 944.
  // The request at 0x104 comes ahead of them. The bind is left out above, as its method is 0.
  const std::vector<E> want = {{E::Write, 7, 0x104, 0, 0x1F10}, {E::Write, 7, 0x310, 40, 0x1F10},
                               {E::Write, 7, 0x314, 944, 0x1F10}};
  EXPECT_EQ(writes, want);
}

class Gamma2 : public ::testing::TestWithParam<int> {};

TEST_P(Gamma2, SetAndReadBackMatchTheFirstGeneration) {
  const int bits = GetParam();
  BlitBoard one(bits), two(bits, 64, 48, &LoadSecondGeneration);
  two.rig().ring.set_policy(sim::ChannelRing::Policy::Stingy);  // uploads stay unread a while
  const HostBuffer in1 = Alloc(one, 0x600), out1 = Alloc(one, 0x600);
  const HostBuffer in2 = Alloc(two, 0x600), out2 = Alloc(two, 0x600);
  std::mt19937 rng{uint32_t(bits)};
  for (int round = 0; round < 4; ++round) {
    // Two ramps set one right after the other: the second rewrites HwColorTable while the
    // chip may not have read the first upload yet.
    for (int twice = 0; twice < 2; ++twice) {
      for (uint32_t i = 0; i < 768; ++i) {
        // In the first round the second ramp is the straight one, where entry 0x80 is 0x8080; the
        // others are random. The 768 words are three ramps of 256.
        const uint16_t v = round == 0 && twice ? uint16_t((i & 0xFF) * 0x101) : uint16_t(rng());
        one.mem().write16(in1.linear + 2 * i, v);
        two.mem().write16(in2.linear + 2 * i, v);
      }
      ASSERT_EQ(Gamma(two, in2.ptr, 1), 1u);
      ASSERT_EQ(Gamma(one, in1.ptr, 1), 1u);
    }
    ASSERT_EQ(ChipTable(two), ChipTable(one));
    ASSERT_EQ(Gamma(two, out2.ptr, 0), 1u);
    ASSERT_EQ(Gamma(one, out1.ptr, 0), 1u);
    for (uint32_t i = 0; i < 768; ++i)
      ASSERT_EQ(two.mem().read16(out2.linear + 2 * i), one.mem().read16(out1.linear + 2 * i)) << i;
  }
  EXPECT_EQ(Binds(two, sim::kColourTableHandle), 1u);
}

INSTANTIATE_TEST_SUITE_P(Builds, Gamma2, ::testing::Values(16, 32),
                         [](const auto& i) { return "bpp" + std::to_string(i.param); });

TEST(Gamma2, EveryBuildReadsBackWithoutTheRingAndRefusesAnUnreachableRamp) {
  for (int bits : {8, 16, 32}) {
    SCOPED_TRACE(bits);
    BlitBoard two(bits, 64, 48, &LoadSecondGeneration);
    const HostBuffer out = Alloc(two, 0x600);
    two.rig().chip_idle();
    // One known colour shows the layout of the ramps: each byte becomes the high byte of a word,
    // and the three ramps lie 0x200 bytes apart.
    two.mem().write32(HwColorTable(two) + 4 * 9, 0x00123456);
    const uint32_t puts = two.rig().ring.put_stores();
    ASSERT_EQ(Gamma(two, out.ptr, 0), 1u);
    EXPECT_EQ(two.mem().read16(out.linear + 2 * 9), 0x1200);
    EXPECT_EQ(two.mem().read16(out.linear + 0x200 + 2 * 9), 0x3400);
    EXPECT_EQ(two.mem().read16(out.linear + 0x400 + 2 * 9), 0x5600);
    // A null pointer, and one two bytes into the block, from where 0x600 bytes would end two bytes
    // past the allocation. Both are refused with 0, for reading and for setting, without a put.
    for (const sim::FarPtr16 p : {sim::FarPtr16{}, sim::FarPtr16{2, out.ptr.sel}})
      for (const uint16_t set : {0, 1}) EXPECT_EQ(Gamma(two, p, set), 0u);
    EXPECT_EQ(two.rig().ring.put_stores(), puts);
    // Setting uploads the whole table at every depth.
    ASSERT_EQ(Gamma(two, out.ptr, 1), 1u);
    // The buffer still holds what was read back, so setting it must restore the same colour:
    // 0x1200, 0x3400 and 0x5600 give 0x123456 again.
    EXPECT_EQ(ChipTable(two)[9], 0x123456u);
  }
}

}  // namespace
}  // namespace kz::gen2::test
