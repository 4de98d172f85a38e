// The second generation's command ring model alone: what it accepts, what it refuses, when it
// reads and notifies, and what queued work looks like to the processor.
#include <gtest/gtest.h>

#include <initializer_list>

#include "sim/chip/channel_ring.h"
#include "sim/chip/gen1_engine.h"
#include "sim/chip/memory_copy.h"
#include "sim/machine/fault.h"

using namespace kz::sim;

namespace {

constexpr uint32_t kRegs = 0xD1000000;
constexpr uint32_t kRing = 0x00400000;
constexpr uint32_t kRecords = 0x00050000;
constexpr uint32_t kVram = 0xE0000000;
constexpr uint32_t kStaging = 0x00080000;

uint32_t H(uint32_t count, uint32_t subch, uint32_t method) { return count << 18 | subch << 13 | method; }

struct RingBoard {
  Machine m;
  ChannelRing ring{m, kRegs};
  GraphicsEngine engine{m, ChipGeneration::Second};
  uint32_t w = 0;  // the writer's offset

  RingBoard() {
    m.mem.map_ram("ring", kRing, 0x200000);
    m.mem.map_ram("records", kRecords, 0x100);
    m.mem.map_ram("vram", kVram, 0x10000);
    m.mem.map_ram("staging", kStaging, 0x10000);
    ring.attach(kRing, kRecords);
    ring.set_engine(&engine);
    engine.define_context(kRingCopyVramContext, kVram, 0x10000);
    engine.define_context(kRingStagingContext, kStaging, 0x10000);
  }
  // Words at the writer's offset, not yet published.
  void words(std::initializer_list<uint32_t> v) {
    for (uint32_t x : v) {
      m.mem.write32(kRing + w, x);
      w += 4;
    }
  }
  void put(uint32_t offset) { m.mem.write32(kRegs + ChannelRing::kPut, offset); }
  void put() { put(w); }
  uint32_t get() { return m.mem.read32(kRegs + ChannelRing::kGet); }
  uint16_t status(int k) { return m.mem.read16(kRecords + 16 * uint32_t(k) + 0x0E); }
  void mark(int k) { m.mem.write16(kRecords + 16 * uint32_t(k) + 0x0E, 0xFFFF); }
  // A memory copy of two lines of 32 bytes from video memory into the staging buffer at 0x100,
  // published, its record marked.
  void start_copy() {
    for (uint32_t i = 0; i < 64; ++i) m.mem.write8(kVram + i, uint8_t(i));
    words({H(1, 3, 0), 0x39, H(1, 3, 0x300), 0x1020, H(1, 7, 0), 0x1020,
           H(2, 7, 0x184), kRingCopyVramContext, kRingStagingContext});
    put();
    mark(1);
    words({H(8, 7, 0x30C), 0, 0x100, 32, 32, 32, 2, 0x101, 0});
    put();
  }
};

struct Ring : RingBoard, ::testing::Test {};

TEST_F(Ring, MalformedHeadersFail) {
  for (uint32_t bad : {0u,                       // a count of 0
                       H(1, 0, 0x302),           // a method off a dword boundary
                       H(1, 0, 0x300) | 0x10000, // bits 16-17
                       H(1, 0, 0x300) | 0x40000000,  // bits 29-31 beside a count
                       0x20000004u,              // a jump with other bits
                       H(3, 0, 0x1FFC)}) {       // data past the method space
    RingBoard t;
    t.words({bad, 0, 0, 0});
    EXPECT_THROW(t.put(), Fault) << std::hex << bad;
  }
}

TEST_F(Ring, PutOffsetsOutsideTheRingOrInsideABurstFail) {
  words({H(2, 0, 0x300), 1, 2});
  EXPECT_THROW(put(ChannelRing::kUsable + 4), Fault);
  EXPECT_THROW(put(6), Fault);
  EXPECT_THROW(put(8), Fault);  // inside the burst of 12 bytes
  put(12);
  EXPECT_EQ(ring.put(), 12u);
}

TEST_F(Ring, OnlyAJumpMayStandAtTheEndOfTheUsableLengthAndNoneAtTheStart) {
  RingBoard t;
  t.words({0x20000000});
  EXPECT_THROW(t.put(), Fault);  // a jump at 0
  RingBoard u;
  u.ring.idle_at(ChannelRing::kUsable);
  u.w = ChannelRing::kUsable;
  u.words({H(1, 0, 0x100), 0});
  EXPECT_THROW(u.put(), Fault);
}

TEST_F(Ring, AJumpTakesTheChipToTheStart) {
  ring.idle_at(0x1000);
  w = 0x1000;
  words({H(1, 3, 0x300), 7, 0x20000000});
  w = 0;
  words({H(1, 3, 0x300), 8});
  put();
  EXPECT_EQ(get(), 8u);  // a generous chip read it all, through the jump
  EXPECT_EQ(ring.jumps(), 1u);
  EXPECT_EQ(engine.value(0x1060, 0x300), 0u);  // nothing bound on 3: values went to no object
}

TEST_F(Ring, ThePutMayNotCatchUpWithTheGetOffsetFromBehind) {
  ring.set_policy(ChannelRing::Policy::Stingy);
  ring.idle_at(0x100);
  w = 0x100;
  words({H(1, 0, 0x100), 0, 0x20000000});
  w = 0;
  for (int i = 0; i < 16; ++i) words({H(1, 0, 0x100), 0});
  put();  // up to 0x80, a lap ahead of the chip at 0x100
  for (int i = 0; i < 16; ++i) words({H(1, 0, 0x100), 0});
  EXPECT_THROW(put(), Fault);  // up to the get offset 0x100: the ring would look empty
  RingBoard t;
  t.ring.set_policy(ChannelRing::Policy::Stingy);
  t.ring.idle_at(0x100);
  t.w = 0x100;
  t.words({H(1, 0, 0x100), 0, 0x20000000});
  t.w = 0;
  t.put();  // the wrap
  for (int i = 0; i < 33; ++i) t.words({H(1, 0, 0x100), 0});
  EXPECT_THROW(t.put(), Fault);  // past it: over commands the chip has not read
}

TEST_F(Ring, TheChipReadsLazilyAndStallsOnRequest) {
  ring.set_policy(ChannelRing::Policy::Stingy);
  for (int i = 0; i < 5; ++i) words({H(1, 0, 0x100), 0});
  put();
  EXPECT_EQ(ring.unread(), 5u);
  ring.stall(2);
  EXPECT_EQ(get(), 0u);
  EXPECT_EQ(get(), 0u);
  EXPECT_EQ(get(), 8u);
  ring.run_until_idle();
  EXPECT_EQ(get(), 40u);
}

TEST_F(Ring, PortWritesFollowTheBoardsFlag) {
  words({H(1, 0, 0x100), 0});
  EXPECT_THROW(m.out8(ChannelRing::kPort, 0), Fault);  // the flag is 0
  RingBoard t;
  t.ring.set_port_flag(true);
  t.words({H(1, 0, 0x100), 0});
  EXPECT_THROW(t.put(), Fault);  // no port write before the put
  t.m.out8(ChannelRing::kPort, 0);
  EXPECT_THROW(t.m.out8(ChannelRing::kPort, 0), Fault);  // two before one put
  RingBoard u;
  u.ring.set_port_flag(true);
  u.words({H(1, 0, 0x100), 0});
  u.m.out8(ChannelRing::kPort, 0);
  u.put();
  EXPECT_EQ(u.ring.port_writes(), 1u);
}

TEST_F(Ring, ARequestCompletesWhenTheChipHasReadTheBurstAfterIt) {
  ring.set_policy(ChannelRing::Policy::Stingy);
  mark(0);
  words({H(1, 0, 0x104), 0});
  put();
  ring.run_until_idle();
  EXPECT_EQ(status(0), 0xFFFF);  // nothing after the request: no work to report on
  words({H(1, 0, 0x100), 0});
  put();
  EXPECT_EQ(status(0), 0xFFFF);
  get();  // the chip reads the no-operation
  EXPECT_EQ(status(0), 0x0001);  // the first done status is not 0
  // Later completions write other values, never the pending mark.
  uint16_t seen[3];
  for (uint16_t& s : seen) {
    mark(0);
    words({H(1, 0, 0x104), 0, H(1, 0, 0x100), 0});
    put();
    ring.run_until_idle();
    s = status(0);
  }
  EXPECT_EQ(seen[0], 0x0000);
  EXPECT_EQ(seen[1], 0xFFFE);
  EXPECT_EQ(seen[2], 0x0100);
}

TEST_F(Ring, TheMemoryCopyNotifiesRecord1AndItsLinesArePoisonUntilRead) {
  start_copy();
  EXPECT_EQ(m.mem.read8(kStaging + 0x100), ChipMemory::kPoison);  // queued, not read yet
  EXPECT_EQ(status(1), 0xFFFF);
  EXPECT_THROW(
      {
        m.mem.write8(kVram + 3, 99);  // the copy's source, changed under it
        ring.run_until_idle();
      },
      Fault);
}

TEST_F(Ring, TheMemoryCopysLinesArriveWithItsNotification) {
  start_copy();
  ring.run_until_idle();
  EXPECT_NE(status(1), 0xFFFF);
  EXPECT_EQ(ring.notifications(1), 1u);
  for (uint32_t i = 0; i < 64; ++i) ASSERT_EQ(m.mem.read8(kStaging + 0x100 + i), i);
}

TEST_F(Ring, OnlyThePutAndGetRegistersAnswer) {
  EXPECT_THROW(m.mem.read32(kRegs + 0x48), Fault);
  EXPECT_THROW(m.mem.write32(kRegs + ChannelRing::kGet, 0), Fault);
  EXPECT_THROW(m.mem.read16(kRegs + ChannelRing::kGet), Fault);
}

}  // namespace
