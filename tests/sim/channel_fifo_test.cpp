#include <gtest/gtest.h>

#include "sim/chip/channel_fifo.h"
#include "sim/machine/fault.h"

using namespace kz::sim;

namespace {

constexpr uint32_t kBase = 0xD0000000;
constexpr uint32_t kNotifier = 0x1000;

struct Fifo : ::testing::Test {
  Machine m;
  ChannelFifo fifo{m, kBase, kNotifier};
  Fifo() { m.mem.map_ram("notifier", kNotifier, 0x100); }
  uint32_t free_space(int subch = 0) { return m.mem.read16(kBase + 0x2000 * subch + 0x10); }
  void method(int subch, uint16_t mth, uint32_t v) { m.mem.write32(kBase + 0x2000 * subch + mth, v); }
};

TEST_F(Fifo, AWriteNeedsCreditFromAFreeSpaceRead) {
  EXPECT_THROW(method(0, 0x300, 1), Fault);
  EXPECT_EQ(free_space(), ChannelFifo::kCapacity);
  for (uint32_t i = 0; i < ChannelFifo::kCapacity / 4; ++i) method(1, 0x300, i);
  EXPECT_EQ(fifo.credit(), 0u);
  EXPECT_THROW(method(1, 0x300, 0), Fault);  // one more than the read granted
}

TEST_F(Fifo, AStingyChipDrainsFourBytesARead) {
  fifo.set_policy(ChannelFifo::Policy::Stingy);
  EXPECT_EQ(free_space(), 0x7Cu);
  for (int i = 0; i < 10; ++i) method(0, 0x300, 0);
  EXPECT_EQ(free_space(3), 0x7Cu - 40 + 4);  // any window reads the one count
  EXPECT_EQ(fifo.credit(), 0x7Cu - 36);
}

TEST_F(Fifo, RandomPolicyAlwaysMakesProgress) {
  fifo.set_policy(ChannelFifo::Policy::Random, 7);
  EXPECT_EQ(free_space(), 0x7Cu);
  for (int i = 0; i < 31; ++i) method(0, 0x300, 0);
  uint32_t last = free_space();
  for (int i = 0; i < 40 && last < 0x7C; ++i) {
    const uint32_t now = free_space();
    EXPECT_GT(now, last);
    last = now;
  }
  EXPECT_EQ(last, 0x7Cu);
}

TEST_F(Fifo, BindsAreRecordedAndLogged) {
  free_space();
  method(2, 0x000, 0x1F00);
  method(2, 0x304, 5);
  EXPECT_EQ(fifo.bound(2), 0x1F00u);
  auto w = fifo.log().writes();
  ASSERT_EQ(w.size(), 2u);
  EXPECT_EQ(to_string(w[0]), "2 <- 0x1F00");
  EXPECT_EQ(to_string(w[1]), "2: 0x304 = 0x5");
  EXPECT_EQ(w[1].handle, 0x1F00u);
}

TEST_F(Fifo, ANotificationCompletesAtTheNextPoll) {
  m.mem.write8(kNotifier + 0x0F, 0xFF);
  free_space();
  method(7, 0x104, 0);
  EXPECT_EQ(m.mem.read8(kNotifier + 0x0F), 0xFF);  // not before the core polls
  SpinWait spin(m);
  int polls = 0;
  while (m.mem.read8(kNotifier + 0x0F) == 0xFF) {
    ++polls;
    spin();
  }
  EXPECT_EQ(polls, 1);
  EXPECT_EQ(fifo.log().events().back().kind, ChipEvent::Notified);
}

// The notifier record's states: a core marks it busy, then asks; the chip completes it with a
// done status; the core waits for "no longer busy" before it asks again.
TEST_F(Fifo, AskingWithoutTheBusyMarkFails) {
  free_space();
  m.mem.write8(kNotifier + 0x0F, 0x00);
  EXPECT_THROW(method(7, 0x104, 0), Fault);
  // The mark moved after the request: the request already failed.
  m.mem.write8(kNotifier + 0x0F, 0x01);
  EXPECT_THROW(method(7, 0x104, 0), Fault);
}

TEST_F(Fifo, AskingAgainBeforeTheLastCompletedFails) {
  free_space();
  m.mem.write8(kNotifier + 0x0F, 0xFF);
  method(7, 0x104, 0);
  m.mem.write8(kNotifier + 0x0F, 0xFF);  // marked again, but nobody waited
  EXPECT_THROW(method(7, 0x104, 0), Fault);
}

TEST_F(Fifo, CompletionWritesADoneStatusThatAWaitForZeroMisses) {
  m.spin_bound = 1000;
  free_space();
  m.mem.write8(kNotifier + 0x0F, 0xFF);
  method(7, 0x104, 0);
  SpinWait spin(m);
  // A core that waits for 0 instead of for the busy mark to go: the first done status is not 0.
  EXPECT_THROW(
      {
        while (m.mem.read8(kNotifier + 0x0F) != 0) spin();
      },
      Fault);
  EXPECT_NE(m.mem.read8(kNotifier + 0x0F), 0xFF);
  EXPECT_NE(m.mem.read32(kNotifier), 0u);  // the time stamp
  // Completion after completion: never the busy mark, and not always one value.
  uint32_t seen = 0;
  SpinWait again(m);
  for (int i = 0; i < 4; ++i) {
    m.mem.write8(kNotifier + 0x0F, 0xFF);
    method(7, 0x104, 0);
    while (m.mem.read8(kNotifier + 0x0F) == 0xFF) again();
    seen |= 1u << (m.mem.read8(kNotifier + 0x0F) & 31);
  }
  EXPECT_GT(__builtin_popcount(seen), 1);
}

TEST_F(Fifo, ANotificationThatNeverComesFailsInsteadOfHanging) {
  m.spin_bound = 1000;
  m.mem.write8(kNotifier + 0x0F, 0xFF);
  SpinWait spin(m);
  EXPECT_THROW(
      {
        while (m.mem.read8(kNotifier + 0x0F) == 0xFF) spin();
      },
      Fault);
}

TEST_F(Fifo, OnlyAlignedDwordsAndTheFreeRegister) {
  free_space();
  EXPECT_THROW(m.mem.write16(kBase + 0x300, 1), Fault);
  EXPECT_THROW(m.mem.read32(kBase + 0x300), Fault);
}

}  // namespace
