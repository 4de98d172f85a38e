// The chip's queue after a real set-up: queued drawing reads as poison to the processor until the
// FIFO reports itself empty (or a notifier completes), a processor write into it or into what it
// reads fails, the credit follows the queue, and the drawing policies decide when the chip works.
// Each test is a writer that gets it wrong, and the failure it meets.
#include <gtest/gtest.h>

#include "cores/gen1/core.h"
#include "sim/chip/gen1_raster.h"
#include "sim/machine/fault.h"
#include "sim/rig.h"

namespace kz::sim {
namespace {

uint32_t XY(int x, int y) { return uint16_t(x) | uint32_t(uint16_t(y)) << 16; }

struct Queue : ::testing::Test {
  Rig rig{HostConfig{.width = 64, .height = 32, .bpp = 16}};
  LinearMemory& mem = rig.m.mem;
  Queue() {
    rig.load<gen1::Core<16>>();
    rig.host.setup();
    rig.fifo.set_policy(ChannelFifo::Policy::Generous);
    rig.fifo.set_drawing(ChannelFifo::Drawing::Lazy);
  }
  uint32_t free_space() { return mem.read16(rig.fifo.base() + ChannelFifo::kFreeSpace); }
  // Methods on the credit of one free-space read.
  void write(uint8_t subch, uint16_t method, uint32_t value) {
    if (rig.fifo.credit() < 4) free_space();
    mem.write32(rig.fifo.base() + subch * ChannelFifo::kWindow + method, value);
  }
  uint32_t pixel(int x, int y) { return rig.host.vram_base() + uint32_t(y) * rig.host.pitch() + uint32_t(x) * 2; }
  // A rectangle of `colour` (SRCCOPY of the rectangle's colour), its size written last.
  void rect(int x, int y, int w, int h, uint32_t colour) {
    write(1, 0x300, 0xCC);
    write(3, 0x3FC, colour);
    write(3, 0x400, XY(y, x));
    write(3, 0x404, XY(h, w));
  }
};

TEST_F(Queue, AReaderThatDoesNotWaitSeesPoisonUntilTheFifoIsEmpty) {
  free_space();
  rect(2, 2, 4, 3, 0x1234);
  // All of it is still queued: the rectangle is not there for the processor.
  EXPECT_EQ(rig.fifo.queued(), 16u);
  EXPECT_EQ(mem.read16(pixel(2, 2)), 0xA5A5u);
  EXPECT_EQ(mem.read16(pixel(5, 4)), 0xA5A5u);
  EXPECT_EQ(mem.read16(pixel(6, 4)), 0u);  // outside: untouched
  // A stingy chip finishes one method a read; only the read that reports an empty FIFO says the
  // rectangle is done.
  rig.fifo.set_policy(ChannelFifo::Policy::Stingy);
  rect(10, 0, 2, 2, 0x0F0F);
  EXPECT_LT(free_space(), ChannelFifo::kCapacity);
  EXPECT_EQ(mem.read16(pixel(10, 0)), 0xA5A5u);
  while (free_space() != ChannelFifo::kCapacity) {
  }
  EXPECT_EQ(mem.read16(pixel(2, 2)), 0x1234u);
  EXPECT_EQ(mem.read16(pixel(11, 1)), 0x0F0Fu);
}

TEST_F(Queue, AProcessorWriteIntoQueuedDrawingFails) {
  rect(0, 0, 8, 8, 0x1111);
  mem.write16(pixel(3, 3), 0x2222);  // the chip is still to draw there
  EXPECT_THROW(free_space(), Fault);
}

TEST_F(Queue, AProcessorWriteIntoWhatQueuedWorkReadsFails) {
  mem.write16(pixel(0, 0), 0x0101);
  // A blit of (0, 0) to (20, 0), its size the last write: still queued, it has read its source.
  write(2, 0x000, kSourceSurfaceHandle);
  write(2, 0x308, rig.host.pitch());
  write(2, 0x30C, 0);
  write(2, 0x000, kDestSurfaceHandle);
  write(7, 0x000, 0x1700);
  write(1, 0x300, 0xCC);
  write(7, 0x300, XY(0, 0));
  write(7, 0x304, XY(20, 0));
  write(7, 0x308, XY(1, 1));
  mem.write16(pixel(0, 0), 0x0202);  // the real chip might copy either value
  EXPECT_THROW(free_space(), Fault);
}

TEST_F(Queue, TheCreditFollowsTheQueue) {
  rig.fifo.set_policy(ChannelFifo::Policy::Stingy);
  rig.fifo.set_drawing(ChannelFifo::Drawing::Lazy);
  while (free_space() != ChannelFifo::kCapacity) {
  }
  for (int i = 0; i < 5; ++i) mem.write32(rig.fifo.base() + 0x2000 + 0x300, 0xCC);
  EXPECT_EQ(rig.fifo.queued(), 20u);
  EXPECT_EQ(free_space(), ChannelFifo::kCapacity - 16);  // one method done
  EXPECT_EQ(rig.fifo.credit(), ChannelFifo::kCapacity - 16);
  rig.fifo.set_drawing(ChannelFifo::Drawing::Eager);
  mem.write32(rig.fifo.base() + 0x2000 + 0x300, 0xCC);
  EXPECT_EQ(rig.fifo.queued(), 0u);  // an eager chip keeps up with every write
  EXPECT_EQ(free_space(), ChannelFifo::kCapacity);
}

TEST_F(Queue, AnEagerChipShowsItsDrawingAtOnceARandomOneSooner) {
  rig.fifo.set_drawing(ChannelFifo::Drawing::Eager);
  rect(0, 0, 2, 2, 0x0303);
  EXPECT_EQ(mem.read16(pixel(1, 1)), 0x0303u);
  rig.fifo.set_drawing(ChannelFifo::Drawing::Random);
  rig.fifo.set_policy(ChannelFifo::Policy::Stingy, 3);
  // Over many writes a random chip finishes work between free-space reads too.
  uint32_t done_between = 0;
  free_space();
  for (int i = 0; i < 40; ++i) {
    const uint32_t before = rig.fifo.queued();
    mem.write32(rig.fifo.base() + 0x2000 + 0x300, 0xCC);
    if (rig.fifo.queued() <= before) ++done_between;
    if (rig.fifo.credit() < 4) free_space();
  }
  EXPECT_GT(done_between, 0u);
}

TEST_F(Queue, ACompletedNotifierMeansTheWorkBeforeItIsDone) {
  rect(0, 0, 4, 4, 0x4444);
  mem.write8(rig.host.notifier_area() + ChannelFifo::kStatusByte, ChannelFifo::kBusy);
  write(3, 0x104, 0);
  EXPECT_EQ(mem.read16(pixel(0, 0)), 0xA5A5u);
  SpinWait spin(rig.m);
  while (mem.read8(rig.host.notifier_area() + ChannelFifo::kStatusByte) == ChannelFifo::kBusy) spin();
  EXPECT_EQ(mem.read16(pixel(3, 3)), 0x4444u);
  EXPECT_EQ(rig.fifo.queued(), 0u);
}

}  // namespace
}  // namespace kz::sim
