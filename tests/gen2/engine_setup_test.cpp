// Slots 1 and 2 of the second generation: the set-up and reset streams in the ring against the
// tables written down by hand (ring_transcript.cpp), and what the set-up leaves behind.
#include <gtest/gtest.h>

#include <numeric>
#include <tuple>

#include "board2.h"
#include "cores/common/host_shared_block.h"
#include "cores/depth8/static_colours.h"
#include "cores/gen2/hw_info_block.h"
#include "ring_transcript.h"
#include "sim/chip/gen1_colour_table.h"

using namespace kz;
using test::Board2;
namespace hw2 = gen2::hwinfo;

namespace {

constexpr uint32_t kUsable = 0x1FFF6C;

uint32_t Mark(int bits) { return bits == 8 ? 0xFF00 : bits == 16 ? 0xFFFF0000 : 0xFF000000; }

test::RingSymbols Symbols(Board2& b) {
  const sim::HostConfig& c = b.host().config();
  return {.pitch = b.host().pitch(),
          .visible_size = uint32_t(c.height) << 16 | c.width,
          .clip_size = uint32_t(c.vram_lines ? c.vram_lines : c.height) << 16 | 0x800,
          .mark = Mark(b.bits())};
}

// The rows of the set-up stream for a build and flags, as the tables give them.
std::vector<std::vector<uint32_t>> SetupRows(Board2& b, uint16_t flags) {
  const bool eight = b.bits() == 8;
  std::vector<std::string> text = eight ? test::kSetup8Rows : test::kSetupRows;
  if (flags & 2) text.erase(text.begin() + (eight ? 16 : 17));  // the class-0x42 row
  return test::ReadRows(text, b.bits(), Symbols(b));
}

std::vector<uint32_t> Flatten(const std::vector<std::vector<uint32_t>>& rows) {
  std::vector<uint32_t> all;
  for (const auto& r : rows) all.insert(all.end(), r.begin(), r.end());
  return all;
}

// The put offset after each row.
std::vector<uint32_t> RowEnds(const std::vector<std::vector<uint32_t>>& rows, uint32_t from = 0) {
  std::vector<uint32_t> ends;
  for (const auto& r : rows) ends.push_back(from += 4 * uint32_t(r.size()));
  return ends;
}

class SetupStreams : public testing::TestWithParam<std::tuple<int, uint16_t>> {};

TEST_P(SetupStreams, RingHoldsTheTablesRowsEachPublishedByOnePut) {
  const auto [bits, flags] = GetParam();
  Board2 b(bits);
  b.ring().set_policy(sim::ChannelRing::Policy::Random, 7);
  ASSERT_EQ(b.setup(flags), 1u);
  std::vector<std::vector<uint32_t>> rows = SetupRows(b, flags);
  if (bits == 8 && (flags & 1)) {
    // The palette upload after the stream: 0x1F10 bound on subchannel 7, then the whole table.
    rows.push_back({0x0004E000, 0x1F10});
    rows.push_back({0x0008E310, 0, 0x400});
  }
  const std::vector<uint32_t> words = Flatten(rows);
  EXPECT_EQ(b.ring_words(0, uint32_t(words.size())), words);
  EXPECT_EQ(b.puts(), RowEnds(rows));
  // The free count fell by 500 once from the whole ring's room; the write position follows the
  // stream.
  EXPECT_EQ(b.write_pos(), b.host().command_buffer() + 4 * words.size());
  EXPECT_EQ(b.free_count(), int32_t(kUsable / 4 - 500));
  // The set-up waited until the chip had done all of it.
  EXPECT_EQ(b.ring().notifications(0), 1u);
  EXPECT_NE(b.status(0), 0xFFFF);
}

TEST(SetupStreams, SixteenBitsWithoutFlagsIs464Dwords) {
  Board2 b(16);
  b.setup(0);
  EXPECT_EQ(Flatten(SetupRows(b, 0)).size(), 464u);
  EXPECT_EQ(b.write_pos() - b.host().command_buffer(), 4 * 464u);
  Board2 c(8);
  c.setup(0);
  EXPECT_EQ(c.write_pos() - c.host().command_buffer(), 4 * 266u);
  Board2 d(8);
  d.setup(1);
  EXPECT_EQ(d.write_pos() - d.host().command_buffer(), 4 * 271u);
}

INSTANTIATE_TEST_SUITE_P(Builds, SetupStreams,
                         testing::Combine(testing::Values(8, 16, 32), testing::Values(0, 1, 2, 3)),
                         [](const auto& info) {
                           return "kz" + std::to_string(std::get<0>(info.param)) + "_flags" +
                                  std::to_string(std::get<1>(info.param));
                         });

class ResetStreams : public testing::TestWithParam<int> {};

TEST_P(ResetStreams, RingHoldsTheRemovalRowsAndTheCoreForgetsTheHostsBuffers) {
  const int bits = GetParam();
  Board2 b(bits);
  b.setup(0);
  const uint32_t from = b.write_pos() - b.host().command_buffer();
  const int32_t free_before = b.free_count();
  const uint32_t subch7 = b.subch7();
  b.ring().log().clear();
  ASSERT_EQ(b.reset(), 1u);
  const auto rows = test::ReadRows(bits == 8 ? test::kReset8Rows : test::kResetRows, bits, {});
  const std::vector<uint32_t> words = Flatten(rows);
  EXPECT_EQ(b.ring_words(from, uint32_t(words.size())), words);
  EXPECT_EQ(b.puts(), RowEnds(rows, from));
  EXPECT_EQ(b.free_count(), free_before - 130);
  EXPECT_EQ(b.subch7(), subch7);
  for (uint32_t off : {hw2::kCopyOf1C, hw2::kStaging, hw2::kHost1C, hw2::kNotifiers}) EXPECT_EQ(b.hw(off), 0u);
  // The objects are gone but for 0x1E01 and 0x1F00, which the removal stream does not name.
  b.rig().chip_idle();
  std::vector<uint32_t> left = b.engine().created_objects();
  std::erase_if(left, [](uint32_t h) { return h < 0x1000; });
  const std::vector<uint32_t> stay =
      bits == 8 ? std::vector<uint32_t>{0x1F00} : std::vector<uint32_t>{0x1E01, 0x1F00};
  EXPECT_EQ(left, stay);
  EXPECT_FALSE(b.engine_ready());
}

INSTANTIATE_TEST_SUITE_P(Builds, ResetStreams, testing::Values(8, 16, 32),
                         [](const auto& info) { return "kz" + std::to_string(info.param); });

TEST(Setup, LeavesTheDefaultClipPatternAndSubchannels) {
  for (int bits : {8, 16, 32}) {
    Board2 b(bits, {.vram_lines = 1500});
    b.setup(0);
    b.rig().chip_idle();
    sim::GraphicsEngine& e = b.engine();
    EXPECT_EQ(e.value(0x1060, 0x300), 0u);
    EXPECT_EQ(e.value(0x1060, 0x304), 1500u << 16 | 2048);
    EXPECT_EQ(e.value(0x1050, 0x310), Mark(bits));
    EXPECT_EQ(e.value(0x1050, 0x314), Mark(bits));
    const uint32_t defaults[8] = {0x1060, 0x1030, 0x1F00, 0x1200, 0x1300, 0x1400, 0x1050, 0};
    for (uint8_t s = 0; s < 7; ++s) EXPECT_EQ(b.ring().bound(s), defaults[s]) << "subchannel " << int(s);
    EXPECT_TRUE(e.missing_used().empty());
  }
}

TEST(Setup, EightBitsWithoutTheUploadFlagForgetsTheSubchannel7Handle) {
  Board2 b(8);
  b.mem().write32(b.host().subch7_var(), 0x1F10);  // what an earlier set-up with the upload left
  b.setup(0);
  EXPECT_EQ(b.subch7(), 0u);
  // With the flag: 0x1F10 bound on subchannel 7 and the static colours in the chip's table.
  Board2 c(8);
  c.setup(1);
  c.rig().chip_idle();
  EXPECT_EQ(c.subch7(), 0x1F10u);
  EXPECT_EQ(c.ring().bound(7), 0x1F10u);
  const auto* table = c.engine().model<sim::ColourTableModel>(0x1F10);
  ASSERT_NE(table, nullptr);
  for (const depth8::StaticColour& s : depth8::StaticColours) EXPECT_EQ(table->entry(s.index), s.colour);
  EXPECT_EQ(table->entry(100), 0u);
  // HwColorTable and the translate tables lie in the staging buffer.
  EXPECT_EQ(c.shared(core::hsb::kColorTable), c.host().staging() + 0xF800);
  EXPECT_EQ(c.shared(core::hsb::kTranslateTable), c.host().staging() + 0xFC00);
  EXPECT_EQ(c.shared(core::hsb::kSecondTable), c.host().staging() + 0xFE00);
}

TEST(Reset, ForgetsTheSubchannel7HandleItsStreamRebinds) {
  for (int bits : {8, 16, 32}) {
    Board2 b(bits);
    b.setup(0);
    // Slot 3 binds the colour-table object on subchannel 7 and records it.
    sim::FrameArgs palette;
    palette.w(0).w(4).d(0);
    ASSERT_EQ(b.host().call(3, palette), 1u);
    ASSERT_EQ(b.subch7(), 0x1F10u);
    ASSERT_EQ(b.reset(), 1u);
    b.rig().chip_idle();
    EXPECT_NE(b.ring().bound(7), 0x1F10u);
    EXPECT_EQ(b.subch7(), 0u) << bits << " bits";
  }
}

TEST(Setup, ColourEntriesOfTheHostFillTheTableAtSixteenAndThirtyTwoBits) {
  Board2 b(16);
  b.setup(0);
  const uint32_t table = b.shared(core::hsb::kColorTable);
  EXPECT_EQ(table, b.host().staging() + 0xFC00);
  for (uint32_t i : {0u, 1u, 128u, 255u}) EXPECT_EQ(b.mem().read32(table + 4 * i), i * 0x010101);
  EXPECT_EQ(b.subch7(), 0u);
  // Without the host's entries the table keeps what it held.
  Board2 c(32, {.colour_entries = false});
  const uint32_t t = c.host().staging() + 0xFC00;
  for (uint32_t i = 0; i < 256; ++i) c.mem().write32(t + 4 * i, 0x00ABCDEF ^ i);
  c.setup(0);
  for (uint32_t i = 0; i < 256; ++i) ASSERT_EQ(c.mem().read32(t + 4 * i), 0x00ABCDEF ^ i);
}

TEST(Setup, EveryPutIsPrecededByOnePortWriteWhenTheFlagAsks) {
  for (bool port : {false, true}) {
    Board2 b(32, {.put_port = port});
    b.setup(0);
    b.reset();
    EXPECT_GT(b.ring().put_stores(), 40u);
    EXPECT_EQ(b.ring().port_writes(), port ? b.ring().put_stores() : 0u);
  }
}

TEST(Setup, RefusesARecordOfAnotherDepthOrWithoutTheBoard) {
  Board2 b(16);
  b.mem().write8(b.host().init_block_linear() + hw2::kBitsPerPixel, 32);
  EXPECT_EQ(b.setup(0), 1u);
  EXPECT_EQ(b.ring().put_stores(), 0u);
  EXPECT_FALSE(b.engine_ready());
  Board2 c(16);
  c.mem().write32(c.host().init_block_linear() + hw2::kCommandBuffer, 0x00100000);  // no memory
  EXPECT_EQ(c.setup(0), 1u);
  EXPECT_EQ(c.ring().put_stores(), 0u);
  EXPECT_FALSE(c.engine_ready());
}

TEST(Setup, RunsAgainWithoutAResetAndUnderEveryReadingPolicy) {
  using P = sim::ChannelRing::Policy;
  for (P p : {P::Generous, P::Stingy, P::Random}) {
    Board2 b(16);
    b.ring().set_policy(p, 3);
    b.setup(0);
    b.setup(0);
    EXPECT_EQ(b.ring().notifications(0), 2u);
    EXPECT_GT(b.engine().recreations(), 0u);
    b.reset();
    b.rig().chip_idle();
  }
}

}  // namespace
