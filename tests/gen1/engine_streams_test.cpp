// The object-graph streams of set-up and reset, against their tables written down in the tables'
// own notation, and the engine they leave behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "board.h"
#include "cores/gen1/hw_info_block.h"
#include "sim/chip/gen1_colour_table.h"
#include "stream_transcript.h"

using namespace kz;
using test::Board;
using test::ExpectedStep;
using test::StepText;
using sim::ChipEvent;

namespace {

// The 32-bit set-up: the 16-bit stream with two more contexts in step 1, other rooms in steps 6
// and 11, and other colour formats.
std::vector<ExpectedStep> Setup32(const test::Symbols& sym) {
  // This is a copy, so the edits below leave the shared 16-bit table as it is for the other tests.
  std::vector<StepText> text = test::kSetup16Text;
  text[0].text = "0 <- 0x3: 0x300 = 0x1002 / 0x1003; 2 <- 0x2: 0x300 = 0x1017; " + text[0].text;
  text[5].room = 56;
  text[10].room = 28;
  std::vector<ExpectedStep> steps = test::ReadSteps(text, sym);
  // Steps count from 1 as in the tables, so step 15 is steps[14]. The old value is part of the
  // match: an edit applies where the 16-bit stream really holds it.
  struct Change {
    int step;
    uint32_t object;
    uint16_t method;
    uint32_t from, to;
  };
  const Change changes[] = {
      {15, 0x1F80, 0x31C, 0x1000000, 0x1}, {15, 0x1F80, 0x330, 0x1000000, 0x1},
      {16, 0x1F00, 0x300, 0x1000000, 0x1}, {17, 0x1F05, 0x300, 0x1000000, 0x1},
      {19, 0x1B00, 0x300, 0x1000000, 0x1}, {22, 0x1800, 0x300, 0x1000000, 0x1},
      {23, 0x1D00, 0x300, 0x1000000, 0x1}, {28, 0x1300, 0x300, 0x1000000, 0x1},
      {19, 0x1C00, 0x300, 0x1, 0x1000000}, {21, 0x1A00, 0x300, 0x1, 0x1000000},
      {24, 0x1600, 0x300, 0x1, 0x1000000}, {25, 0x1500, 0x300, 0x0, 0x1},
      {26, 0x1200, 0x300, 0x0, 0x1},       {29, 0x1400, 0x300, 0x0, 0x1},
      {30, 0x1100, 0x300, 0x0, 0x1},       {31, 0x1070, 0x300, 0x100000, 0x100001},
      {32, 0x1050, 0x300, 0x100000, 0x100001}, {32, 0x1050, 0x314, 0x8000, 0xFF000000},
      {32, 0x1050, 0x310, 0x8000, 0xFF000000},
  };
  for (const Change& c : changes) {
    // Each edit must land exactly once. Zero hits mean that the 16-bit table no longer holds the
    // old value, and two would mean that the edit is ambiguous.
    int hits = 0;
    for (ChipEvent& e : steps[size_t(c.step - 1)].events)
      if (e.kind == ChipEvent::Write && e.handle == c.object && e.method == c.method &&
          e.value == c.from)
        e.value = c.to, ++hits;
    EXPECT_EQ(hits, 1) << "step " << c.step << " object 0x" << std::hex << c.object;
  }
  return steps;
}

// Bit 1 of the flags drops the "WND0:" look-up, step 11 in the 8-bit table and step 13 in the
// other two. Bit 0 matters to the 8-bit build alone, where leaving it clear drops the colour
// upload, step 27. So flags 3 in that build omits step 11 and keeps 27.
std::vector<ExpectedStep> ExpectedSetup(int bits, uint16_t flags, const test::Symbols& sym) {
  if (bits == 8) {
    std::vector<int> left_out;
    if (flags & 2) left_out.push_back(11);
    if (!(flags & 1)) left_out.push_back(27);
    return test::Without(test::ReadSteps(test::kSetup8Text, sym), left_out);
  }
  std::vector<ExpectedStep> steps = bits == 16 ? test::ReadSteps(test::kSetup16Text, sym) : Setup32(sym);
  return flags & 2 ? test::Without(steps, {13}) : steps;
}

std::vector<ExpectedStep> ExpectedReset(int bits) {
  if (bits == 8) return test::ReadSteps(test::kReset8Text, {});
  std::vector<StepText> text = test::kReset16Text;
  // Steps 1, 3 and 8 are replaced whole, room included. The rooms come to four bytes a write,
  // counting each "<-" as one: step 3 has 2 + 11 = 13 writes, hence 52, and step 8 has 11 and no
  // "<-", hence 44.
  if (bits == 32) {
    text[0] = {1, 64,
               "0 <- 0x3: 0x304 = 0x1003 / 0x1002; 2 <- 0x2: 0x304 = 0x1017; 3 <- 0x39: 0x304 = "
               "0x1020 / 0x1022; 4 <- 0x43: 0x304 = 0x1030; 5 <- 0x12: 0x304 = 0x1040; 6 <- 0x18: "
               "0x304 = 0x1050; 7 <- 0x19: 0x304 = 0x1060"};
    text[2] = {3, 52,
               "0 <- 0x13: 0x304 = 0x1110 / 0x1310 / 0x1410 / 0x1510 / 0x1610 / 0x1710 / 0x1810 / "
               "0x1A10 / 0x1C10 / 0x1D10; 0 <- 0x11: 0x304 = 0x1910"};
    text[7] = {8, 44,
               "0: 0x304 = 0x1111 / 0x1311 / 0x1411 / 0x1511 / 0x1611 / 0x1711 / 0x1811 / 0x1A11 / "
               "0x1C11 / 0x1D11 / 0x1911"};
  }
  return test::ReadSteps(text, {});
}

using BuildFlags = std::tuple<int, uint16_t>;

class SetupStream : public ::testing::TestWithParam<BuildFlags> {};

// Test names may hold only letters, digits and underscores and must differ within the suite; 16
// bits with flags 2 gives "kz16_flags2".
std::string Name(const ::testing::TestParamInfo<BuildFlags>& p) {
  return "kz" + std::to_string(std::get<0>(p.param)) + "_flags" + std::to_string(std::get<1>(p.param));
}

}  // namespace

// A flag changes only its own steps: the rest is the table as written.
TEST_P(SetupStream, IsTheTableWithTheFlagsSteps) {
  const auto [bits, flags] = GetParam();
  Board b(bits);
  ASSERT_EQ(b.setup(flags), 1u);
  test::ExpectEvents(b.chip_events(), ExpectedSetup(bits, flags, b.symbols()));
}

INSTANTIATE_TEST_SUITE_P(AllBuilds, SetupStream,
                         ::testing::Combine(::testing::Values(16, 32, 8),
                                            ::testing::Values(uint16_t(0), uint16_t(1), uint16_t(2),
                                                              uint16_t(3))),
                         Name);

TEST(ResetStream, IsTheTable) {
  for (int bits : {16, 32, 8}) {
    SCOPED_TRACE(bits);
    Board b(bits);
    b.setup();
    // The set-up has filled the log too, and without this its events would stand before those of
    // the reset.
    b.rig().fifo.log().clear();
    ASSERT_EQ(b.reset(), 1u);
    test::ExpectEvents(b.chip_events(), ExpectedReset(bits));
  }
}

// Only the 32-bit set-up's step 6 lists a smaller room than the bytes it writes.
TEST(Streams, OneListedRoomIsShortOfItsWrites) {
  std::vector<std::string> short_steps;
  const test::Symbols sym;
  // Flags 1 leaves no step out: bit 0 keeps the 8-bit upload and the clear bit 1 keeps the
  // look-up, so each listed room gets checked.
  const std::pair<const char*, std::vector<ExpectedStep>> streams[] = {
      {"setup16", ExpectedSetup(16, 1, sym)}, {"setup32", ExpectedSetup(32, 1, sym)},
      {"setup8", ExpectedSetup(8, 1, sym)},   {"reset16", ExpectedReset(16)},
      {"reset32", ExpectedReset(32)},         {"reset8", ExpectedReset(8)}};
  for (const auto& [name, steps] : streams)
    for (const ExpectedStep& s : steps)
      if (s.bytes() > s.room) short_steps.push_back(std::string(name) + " step " + std::to_string(s.step));
  EXPECT_EQ(short_steps, std::vector<std::string>{"setup32 step 6"});
}

// Under a FIFO that drains four bytes per read, no step writes more than its wait made room for
// (the FIFO faults on an overrun), and a wait that had to read twice or more stopped exactly at
// its step's room, or at its bytes where those are more.
TEST(Streams, EveryWaitCoversItsStep) {
  for (int bits : {16, 32, 8})
    for (uint16_t flags : {1, 3}) {  // with the 8-bit upload; with and without "WND0:"
      // Build and flags share one number: 323 is the 32-bit build with flags 3.
      SCOPED_TRACE(bits * 10 + flags);
      Board b(bits);
      b.rig().fifo.set_policy(sim::ChannelFifo::Policy::Stingy);
      ASSERT_EQ(b.setup(flags), 1u);
      // Set-up and reset go into one log, and this count marks where the second begins.
      const size_t setup_events = b.rig().fifo.log().events().size();
      ASSERT_EQ(b.reset(), 1u);

      const auto& log = b.rig().fifo.log().events();
      int exact = 0;
      size_t at = 0;
      auto walk = [&](const std::vector<ExpectedStep>& steps, size_t end) {
        for (const ExpectedStep& s : steps) {
          std::vector<uint32_t> reads;
          for (; at < end && log[at].kind == ChipEvent::FreeRead; ++at) reads.push_back(log[at].value);
          // Each step is taken to be its register reads followed by its own events, which are
          // skipped by number; SetupStream and ResetStream compare what they contain.
          at += s.events.size();
          // A single read may report more room than was asked for, so it says nothing about the
          // amount. After a second read the count has been climbing in fours from below, and the
          // last value is the amount itself.
          if (reads.size() >= 2) {
            EXPECT_EQ(reads.back(), std::max(s.room, s.bytes())) << "step " << s.step;
            ++exact;
          }
        }
      };
      walk(ExpectedSetup(bits, flags, b.symbols()), setup_events);
      // If the set-up did not end here, the walk through the reset would start at the wrong event
      // and each later failure would mislead.
      ASSERT_EQ(at, setup_events);
      walk(ExpectedReset(bits), log.size());
      EXPECT_EQ(at, log.size());
      // Without this the test could pass with no wait measured, since steps with fewer than two
      // reads are passed over.
      EXPECT_GT(exact, 20);
    }
}

TEST(Streams, ARandomFifoNeverOverruns) {
  for (int bits : {16, 32, 8})
    for (uint32_t seed : {1u, 2u, 3u}) {
      Board b(bits);
      // Fixed seeds make a failing run repeatable. An overrun shows up as a fault from the FIFO,
      // so no check of the events is needed here.
      b.rig().fifo.set_policy(sim::ChannelFifo::Policy::Random, seed);
      EXPECT_EQ(b.setup(1), 1u);
      EXPECT_EQ(b.reset(), 1u);
    }
}

TEST(Setup, LeavesEverySubchannelOnItsDefaultObject) {
  struct Build {
    // The opaque values are bits that the build's pixel mask leaves out: 0x8000 lies above 0x7FFF,
    // 0xFF000000 above 0x00FFFFFF and 0xFF00 above 0xFF.
    int bits;
    uint32_t pattern_format, opaque;
  } builds[] = {{16, 0x100000, 0x8000}, {32, 0x100001, 0xFF000000}, {8, 0x110000, 0xFF00}};
  const uint32_t defaults[7] = {0x1060, 0x1030, 0x1F00, 0x1200, 0x1300, 0x1400, 0x1050};
  for (const Build& build : builds) {
    SCOPED_TRACE(build.bits);
    Board b(build.bits);
    b.setup();
    const sim::Gen1Engine& e = b.rig().engine;
    for (uint8_t s = 0; s < 7; ++s) {
      EXPECT_EQ(e.bound(s), defaults[s]) << int(s);
      // The FIFO keeps its own record of the bindings, and it has to agree with the engine's.
      EXPECT_EQ(b.rig().fifo.bound(s), defaults[s]) << int(s);
      EXPECT_TRUE(e.exists(defaults[s])) << int(s);
    }
    EXPECT_EQ(e.value(0x1060, 0x200), 0x1061u);
    EXPECT_EQ(e.value(0x1060, 0x300, 1), 0u);
    EXPECT_EQ(e.value(0x1060, 0x304), 0x40000800u);
    EXPECT_EQ(e.value(0x1030, 0x200), 0x1031u);
    EXPECT_EQ(e.value(0x1050, 0x200), 0x1051u);
    EXPECT_EQ(e.value(0x1050, 0x300), build.pattern_format);
    EXPECT_EQ(e.value(0x1050, 0x304), 1u);
    EXPECT_EQ(e.value(0x1050, 0x310), build.opaque);
    EXPECT_EQ(e.value(0x1050, 0x314), build.opaque);
    // Subchannel 7 has no default object, so the handle kept for it in host memory must be zero.
    EXPECT_EQ(b.hw(gen1::hwinfo::kSubch7Handle), 0u);
    EXPECT_TRUE(e.missing_used().empty());
  }
}

TEST(Setup, LooksUpTheBoardsNamedObjects) {
  for (uint16_t flags : {0, 2}) {
    Board b(16);
    b.setup(flags);
    const sim::Gen1Engine& e = b.rig().engine;
    struct Named {
      uint32_t handle, by;
      const char* name;
    } named[] = {{0x1FF0, 0xB, "CON:"}, {0x1F10, 0xD, "COLORMAP0"}, {0x1F00, 0x3E, "WND0:"},
                 {0x1F05, 0x3E, "WND0:"}};
    for (const Named& n : named) {
      const bool wnd0 = n.by == 0x3E;
      ASSERT_EQ(e.exists(n.handle), !(wnd0 && flags)) << std::hex << n.handle;
      // With the look-up left out there is no object behind this handle, and the checks below
      // would dereference it.
      if (wnd0 && flags) continue;
      EXPECT_EQ(e.object(n.handle)->made_by, n.by);
      EXPECT_EQ(e.object(n.handle)->name, n.name);
    }
    // Without the look-up the stream still binds and writes the window surfaces.
    const std::set<uint32_t> missing = flags ? std::set<uint32_t>{0x1F00, 0x1F05} : std::set<uint32_t>{};
    EXPECT_EQ(e.missing_used(), missing);
  }
}

// The reset takes down what the set-up made, as the reset tables list it: the "WND0:" surfaces
// (and, in the 32-bit build, the two objects its tables leave out) stay; the 16-bit reset also
// destroys two contexts that only the other builds create.
TEST(Reset, TakesTheGraphDown) {
  struct Build {
    int bits;
    std::vector<uint32_t> left;
    uint32_t strays;
  } builds[] = {{16, {0x1F00, 0x1F05}, 2},
                {32, {0x1B10, 0x1B11, 0x1F00, 0x1F05}, 0},
                {8, {0x1F00, 0x1F05}, 0}};
  for (const Build& build : builds) {
    SCOPED_TRACE(build.bits);
    Board b(build.bits);
    b.setup();
    // Guards against an empty success: a set-up that made next to nothing would also leave next to
    // nothing behind.
    EXPECT_GT(b.rig().engine.created_objects().size(), 50u);
    b.reset();
    EXPECT_EQ(b.rig().engine.created_objects(), build.left);
    EXPECT_EQ(b.rig().engine.stray_destroys(), build.strays);
    // A second set-up builds it all again.
    b.setup();
    EXPECT_TRUE(b.rig().engine.missing_used().empty());
  }
}

TEST(Setup, TheEightBitUploadSendsTheStaticColours) {
  for (uint16_t flags : {0, 1}) {
    Board b(8);
    b.setup(flags);
    const auto* table = b.rig().engine.model<sim::ColourTableModel>(sim::kColourTableHandle);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->uploads(), flags ? 1u : 0u);
    // Nothing has been uploaded in this case, so there are no entries to compare.
    if (!flags) continue;
    EXPECT_EQ(table->entry(0), 0x000000u);
    EXPECT_EQ(table->entry(7), 0xC0C0C0u);
    EXPECT_EQ(table->entry(9), 0xA4C8F0u);
    // Entries 10 and 245 are the two ends of the stretch without static colours, and the upload
    // sends zeros there.
    EXPECT_EQ(table->entry(10), 0u);
    EXPECT_EQ(table->entry(245), 0u);
    EXPECT_EQ(table->entry(246), 0xFFFBF0u);
    EXPECT_EQ(table->entry(255), 0xFFFFFFu);
  }
}
