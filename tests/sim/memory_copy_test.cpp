// The engine's memory-to-memory copy object: a started copy leaves poison where it goes until
// the processor polls, then the lines and the completed notifier record.
#include <gtest/gtest.h>

#include "cores/gen1/core.h"
#include "sim/chip/memory_copy.h"
#include "sim/machine/fault.h"
#include "sim/rig.h"

namespace kz::sim {
namespace {

struct CopyBoard {
  Rig rig;
  CopyBoard() {
    rig.load<gen1::Core<16>>();
    rig.host.setup();
  }
  void write(uint16_t method, uint32_t value) {
    rig.m.mem.read16(rig.fifo.base() + 7 * ChannelFifo::kWindow + ChannelFifo::kFreeSpace);
    rig.m.mem.write32(rig.fifo.base() + 7 * ChannelFifo::kWindow + method, value);
  }
  void copy(uint32_t src, uint32_t dst, uint32_t src_pitch, uint32_t dst_pitch, uint32_t bytes,
            uint32_t lines) {
    write(0x000, kMemoryCopyHandle);
    write(0x30C, src);
    write(0x310, dst);
    write(0x314, src_pitch);
    write(0x318, dst_pitch);
    write(0x31C, bytes);
    write(0x320, lines);
    write(0x324, 0x101);
    write(0x328, 0);
  }
};

TEST(MemoryCopy, PoisonUntilThePollThenTheLines) {
  CopyBoard b;
  LinearMemory& mem = b.rig.m.mem;
  const uint32_t vram = b.rig.host.vram_base(), staging = b.rig.host.notifier_area() + 0x20;
  for (uint32_t i = 0; i < 64; ++i) mem.write8(vram + 0x100 + i, uint8_t(i + 1));
  mem.write8(b.rig.host.notifier_area() + 0x0F, 0xFF);
  b.copy(0x100, 0x3DF0, 32, 12, 10, 2);  // two lines of 10 bytes, 32 apart, into the second half
  EXPECT_EQ(mem.read8(staging + 0x3DF0), MemoryCopyModel::kPoison);
  EXPECT_EQ(mem.read8(staging + 0x3DF0 + 12 + 9), MemoryCopyModel::kPoison);
  EXPECT_EQ(mem.read8(b.rig.host.notifier_area() + 0x0F), 0xFF);
  uint64_t rounds = 0;
  b.rig.m.spin(rounds);
  EXPECT_NE(mem.read8(b.rig.host.notifier_area() + 0x0F), 0xFF);
  for (uint32_t i = 0; i < 10; ++i) {
    EXPECT_EQ(mem.read8(staging + 0x3DF0 + i), i + 1);
    EXPECT_EQ(mem.read8(staging + 0x3DF0 + 12 + i), 32 + i + 1);
  }
  EXPECT_EQ(mem.read8(staging + 0x3DF0 + 10), 0);  // between the lines: untouched
}

TEST(MemoryCopy, ACopyOutsideItsContextsIsAFault) {
  CopyBoard b;
  EXPECT_THROW(b.copy(0, 0x3DF0, 16, 0x3DF0, 16, 3), Fault);  // past the staging halves
}

}  // namespace
}  // namespace kz::sim
