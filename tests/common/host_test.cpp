#include <gtest/gtest.h>

#include "sim/host/host_memory.h"
#include "sim/machine/fault.h"
#include "sim/machine/machine.h"

using namespace kz::sim;

TEST(HostMemory, PagesAreAlignedAndAccounted) {
  Machine m;
  HostMemory h(m, 0x100000, 0x1000000, 0x100000);
  auto a = h.alloc_block(10, true);
  auto p = h.alloc_pages(3);
  ASSERT_NE(p.linear, 0u);
  EXPECT_EQ(p.linear % 4096, 0u);
  EXPECT_TRUE(m.desc.covers(a.selector, 0, 16));
  EXPECT_EQ(h.problems().size(), 2u);
  EXPECT_TRUE(h.free_pages(p.handle));
  EXPECT_FALSE(h.free_pages(p.handle));
  EXPECT_FALSE(h.free_block(0x7777));
  EXPECT_TRUE(h.free_block(a.handle));
  EXPECT_EQ(h.double_frees, 1);
  EXPECT_EQ(h.bad_handles, 1);
  h.refuse_blocks = 1;
  EXPECT_EQ(h.alloc_block(10).handle, 0);
  EXPECT_NE(h.alloc_block(10).handle, 0);
}

TEST(HostMemory, EveryBlockIsARegionOfItsOwnUnmappedWhenFreed) {
  Machine m;
  HostMemory h(m, 0x100000, 0x1000000, 0x100000);
  auto a = h.alloc_block(100);
  auto b = h.alloc_block(100);
  auto p = h.alloc_pages(2);
  ASSERT_TRUE(a.handle && b.handle && p.handle);
  EXPECT_EQ(a.size, 112u);
  // Bases at 16-byte boundaries that are not all page boundaries; pages at page boundaries.
  EXPECT_EQ(a.linear % 16, 0u);
  EXPECT_NE(a.linear % 4096 + b.linear % 4096, 0u);
  EXPECT_EQ(p.linear % 4096, 0u);
  m.mem.write8(a.linear + a.size - 1, 1);
  m.mem.write8(p.linear + 2 * 4096 - 1, 1);
  // A byte past the end or before the start of a block or a page run is in no region.
  for (uint32_t at : {a.linear + a.size, a.linear - 1, b.linear + b.size, p.linear + 2 * 4096,
                      p.linear - 1})
    EXPECT_THROW(m.mem.read8(at), Fault) << std::hex << at;
  EXPECT_EQ(m.desc.limit(a.selector), a.size - 1);
  const size_t regions = m.mem.regions().size();
  EXPECT_TRUE(h.free_block(a.handle));
  EXPECT_TRUE(h.free_pages(p.handle));
  EXPECT_THROW(m.mem.read8(a.linear), Fault);
  EXPECT_THROW(m.mem.read8(p.linear), Fault);
  EXPECT_FALSE(m.desc.lookup(a.selector));
  EXPECT_EQ(m.mem.regions().size(), regions - 2);
  EXPECT_EQ(h.live_bytes(), b.size);
  // A freed address is not handed out again at once.
  auto c = h.alloc_block(100);
  EXPECT_NE(c.linear, a.linear);
}

TEST(HostMemory, TheBudgetBoundsWhatIsLiveNotWhatWasEverTaken) {
  Machine m;
  HostMemory h(m, 0x100000, 0x1000000, 0x10000);
  for (int i = 0; i < 1000; ++i) {
    auto a = h.alloc_block(0x8000);
    ASSERT_TRUE(a.handle) << i;
    EXPECT_FALSE(h.alloc_block(0x9000).handle);  // over the budget while the first is live
    EXPECT_TRUE(h.free_block(a.handle));
  }
  EXPECT_TRUE(h.problems().empty());
  EXPECT_EQ(m.desc.allocated(), 0u);
}
