// Slot 45 of the second generation: the 8-bit build's screen retranslation against a reference
// written from the definition and against the first generation's on the same calls, under the
// ring's timings; its stream (the declared and padded widths, one read-back a line); the other
// builds write nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "tests/gen1/blit_fixture.h"
#include "tests/gen1/retranslate_reference.h"
#include "tests/gen2/second_generation_board.h"

namespace kz::gen2::test {
namespace {

using gen1::test::BlitBoard;
using gen1::test::Rect;
using gen1::test::Retranslated;
using gen1::test::ScreenPixels;

// The rectangle goes as signed 16-bit words, so the callers keep each value between -32768 and
// 32767; the cast would silently wrap anything larger.
uint32_t UpdateColors(BlitBoard& b, int x, int y, int w, int h, sim::FarPtr16 table) {
  return b.rig().host.call(45, sim::FrameArgs().sw(int16_t(x)).sw(int16_t(y)).sw(int16_t(w)).sw(int16_t(h)).ptr(table));
}

// Builds a map of 256 16-bit entries in a fresh 512-byte block and returns its start as offset 0
// of the block's selector. The new pixel value is in the low byte; the high byte is 0x5A, so a
// result that let it through would differ from the reference. `to` must hold at least 256 values.
sim::FarPtr16 Table(BlitBoard& b, const std::vector<uint8_t>& to) {
  const sim::HostMemory::Block blk = b.rig().host.heap().alloc_block(512);
  for (uint32_t i = 0; i < 256; ++i) b.mem().write16(blk.linear + 2 * i, uint16_t(0x5A00 | to[i]));
  return {0, blk.selector};
}

struct Timing {
  sim::ChannelRing::Policy policy;
  sim::ChannelRing::Drawing drawing;
};

class UpdateColors2 : public ::testing::TestWithParam<Timing> {};

TEST_P(UpdateColors2, MapsTheRectangleCutToTheScreenAsTheFirstGenerationDoes) {
  constexpr int kW = 71, kH = 23;
  BlitBoard one(8, kW, kH), two(8, kW, kH, &LoadSecondGeneration);
  two.rig().ring.set_policy(GetParam().policy, 5);
  two.rig().ring.set_drawing(GetParam().drawing);
  std::mt19937 rng(45);
  for (BlitBoard* b : {&one, &two}) {
    b->rig().chip_idle();
    // A new generator with the same seed for each board gives both the same starting pixels, which
    // the comparison of the two screens relies on.
    std::mt19937 fill(7);
    b->fill_random(b->screen(), fill);
  }
  // Cuts at each edge: {-5, -3, 20, 10} leaves 15 x 7 pixels at the origin, and the 10 x 10 one at
  // the lower right corner leaves 4 x 2. The one at -30000 ends at 2767 and so covers the whole
  // screen. The last three are empty, negative in height, or start just past the right edge.
  std::vector<Rect> rects = {{3, 2, 5, 1},        {0, 0, kW, kH},          {-5, -3, 20, 10},
                             {kW - 4, kH - 2, 10, 10}, {1, 1, 1, 1},       {-30000, -30000, 32767, 32767},
                             {5, 5, 0, 3},        {5, 5, 3, -2},           {kW, 0, 4, 4}};
  for (int i = 0; i < 8; ++i)
    rects.push_back({int(rng() % (kW + 10)) - 5, int(rng() % (kH + 6)) - 3, int(rng() % kW), int(rng() % kH)});
  for (const Rect& r : rects) {
    std::vector<uint8_t> to(256);
    for (uint8_t& t : to) t = uint8_t(rng());
    // The expected screen has to be taken before the call, which changes the pixels it is computed
    // from. Screens are not refilled between rectangles, so each call works on the result of the
    // one before.
    const std::vector<uint8_t> want = Retranslated(ScreenPixels(two), kW, kH, r, to);
    ASSERT_EQ(UpdateColors(two, r.x, r.y, r.w, r.h, Table(two, to)), 1u);
    ASSERT_EQ(UpdateColors(one, r.x, r.y, r.w, r.h, Table(one, to)), 1u);
    const std::vector<uint8_t> got = ScreenPixels(two);
    ASSERT_EQ(got, want) << "x " << r.x << " y " << r.y << " w " << r.w << " h " << r.h;
    ASSERT_EQ(got, ScreenPixels(one));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Timings, UpdateColors2,
    ::testing::Values(Timing{sim::ChannelRing::Policy::Generous, sim::ChannelRing::Drawing::Lazy},
                      Timing{sim::ChannelRing::Policy::Stingy, sim::ChannelRing::Drawing::Lazy},
                      Timing{sim::ChannelRing::Policy::Random, sim::ChannelRing::Drawing::Random}));

// The ring's bursts of one call, as (subchannel, method, data) from the log of the writes.
std::vector<sim::ChipEvent> Writes(BlitBoard& b) {
  std::vector<sim::ChipEvent> w;
  for (const sim::ChipEvent& e : b.rig().ring.log().events())
    if (e.kind == sim::ChipEvent::Write) w.push_back(e);
  return w;
}

TEST(UpdateColors2, AWidthOfFiveDeclaresFiveAndSendsTwoDwordsALine) {
  BlitBoard two(8, 32, 8, &LoadSecondGeneration);
  // With every entry 3, the data sent is known whatever the screen held.
  const sim::FarPtr16 table = Table(two, std::vector<uint8_t>(256, 3));
  two.rig().chip_idle();
  // Clearing after the set-up leaves only this call's writes to be counted.
  two.rig().ring.log().clear();
  const uint32_t from = two.rig().ring.put();
  ASSERT_EQ(UpdateColors(two, 6, 1, 5, 3, table), 1u);
  const std::vector<sim::ChipEvent> w = Writes(two);
  auto count = [&](uint8_t subch, uint16_t method, uint32_t value) {
    return std::count_if(w.begin(), w.end(), [&](const sim::ChipEvent& e) {
      return e.subch == subch && e.method == method && e.value == value;
    });
  };
  EXPECT_EQ(count(1, 0x300, 0xCC), 1);
  for (int line = 0; line < 3; ++line) EXPECT_EQ(count(4, 0x304, 6u | uint32_t(1 + line) << 16), 1) << line;
  EXPECT_EQ(count(4, 0x308, 5 | 1u << 16), 3);
  EXPECT_EQ(count(4, 0x30C, 8 | 1u << 16), 3);
  // Two dwords for each of three lines; the three padding bytes of the second dword are translated
  // too.
  EXPECT_EQ(count(4, 0x400, 0x03030303), 6);
  EXPECT_EQ(two.copy().started().size(), 3u) << "one read-back a line";
  // The image burst of the first line as the ring holds it: after the copy's header and data,
  // the image's header with its three dwords, then two single dwords.
  std::vector<uint32_t> ring;
  for (uint32_t at = from; at < two.rig().ring.put(); at += 4) ring.push_back(two.mem().read32(two.rig().host.command_buffer() + at));
  // The header holds the byte count 12 in its upper half, then subchannel 4 shifted left by 13
  // (0x8000) plus method 0x304.
  const auto image = std::find(ring.begin(), ring.end(), 0x000C8304u);
  ASSERT_NE(image, ring.end());
  // The eight dwords must exist before the range below is built from them.
  ASSERT_GE(ring.end() - image, 8);
  EXPECT_EQ(std::vector<uint32_t>(image, image + 8),
            (std::vector<uint32_t>{0x000C8304, 6 | 1u << 16, 5 | 1u << 16, 8 | 1u << 16, 0x00048400, 0x03030303,
                                   0x00048400, 0x03030303}));
}

TEST(UpdateColors2, OneLineIsReadBackOnceAndAWideLineGoesInBurstsOfFour) {
  BlitBoard two(8, 64, 8, &LoadSecondGeneration);
  const sim::FarPtr16 table = Table(two, std::vector<uint8_t>(256, 9));
  two.rig().ring.log().clear();
  ASSERT_EQ(UpdateColors(two, 0, 2, 37, 1, table), 1u);
  EXPECT_EQ(two.copy().started().size(), 1u);
  const std::vector<sim::ChipEvent> w = Writes(two);
  // 40 bytes: two bursts of 16 and two single dwords.
  EXPECT_EQ(std::count_if(w.begin(), w.end(), [](const sim::ChipEvent& e) { return e.subch == 4 && e.method == 0x40C; }), 2);
  // Both bursts start at 0x400 and each single dword goes there as well, so 2 + 2 = 4; only a full
  // burst reaches 0x40C.
  EXPECT_EQ(std::count_if(w.begin(), w.end(), [](const sim::ChipEvent& e) { return e.subch == 4 && e.method == 0x400; }), 4);
}

TEST(UpdateColors2, TheOtherBuildsAndUnreadableTablesWriteNothing) {
  for (const int bits : {16, 32, 8}) {
    SCOPED_TRACE(bits);
    BlitBoard two(bits, 32, 8, &LoadSecondGeneration);
    const sim::FarPtr16 table = Table(two, std::vector<uint8_t>(256, 1));
    two.rig().chip_idle();
    const uint32_t puts = two.rig().ring.put_stores();
    if (bits != 8) {
      EXPECT_EQ(UpdateColors(two, 0, 0, 8, 8, table), 1u);
    } else {
      EXPECT_EQ(UpdateColors(two, 0, 0, 8, 8, {}), 0u);
      // Offset 0x1F0 leaves 16 of the block's 512 bytes, too few for 256 entries.
      EXPECT_EQ(UpdateColors(two, 0, 0, 8, 8, {0x1F0, table.sel}), 0u) << "a table past its selector";
      EXPECT_EQ(UpdateColors(two, 40, 0, 8, 8, table), 1u) << "a rectangle right of the screen";
    }
    EXPECT_EQ(two.rig().ring.put_stores(), puts);
  }
}

}  // namespace
}  // namespace kz::gen2::test
