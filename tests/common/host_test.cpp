#include <gtest/gtest.h>

#include "sim/host/host_memory.h"
#include "sim/machine/machine.h"

using namespace kz::sim;

TEST(HostMemory, PagesAreAlignedAndAccounted) {
  Machine m;
  HostMemory h(m, 0x100000, 0x100000);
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
