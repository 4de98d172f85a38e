// The offscreen manager in the second generation: its 32-byte alignment and 32 MiB reach, the clip
// reset through the ring while the heap is built, and the raw blocks of slots 22 and 23 against
// the reference allocator.
#include <map>
#include <random>

#include "cores/gen2/hw_info_block.h"
#include "tests/common/offscreen_fixture.h"
#include "tests/common/reference_heap.h"

namespace kz::test {
namespace {

using Board2_16 = OffscreenBoard<16, 2>;

// 800 x 600 at 16 bits with 1024 pixels per line (a pitch of 2048) and 4 MiB of video memory.
sim::HostConfig wide_pitch() {
  sim::HostConfig c;
  c.width = 800;
  c.height = 600;
  c.bpp = 16;
  c.pitch = 2048;
  return c;
}

uint32_t alloc22(Board2_16& b, uint32_t size) { return b.rig.host.call_dword(22, size); }
uint32_t free23(Board2_16& b, uint32_t offset) { return b.rig.host.call_dword(23, offset); }

TEST(Offscreen2, DeviceBitmapsTakeThirtyTwoByteRows) {
  struct Case {
    int w, h;
    uint32_t pitch, width_bytes, block;
  };
  const Case cases[] = {
      {100, 10, 224, 200, 2240},  // the first generation: 208
      {100, 1, 224, 200, 512},    // at least 512 bytes
      {16, 17, 32, 32, 544},
  };
  for (const Case& k : cases) {
    Board2_16 b(wide_pitch());
    b.heap_init(1000);
    ASSERT_TRUE(b.core.offscreen().enabled());
    EXPECT_EQ(b.heap_start() % 32, 0u);
    Bitmap bm = b.make_bitmap(k.w, k.h);
    ASSERT_EQ(b.place(bm), 1u) << k.w << "x" << k.h;
    EXPECT_EQ(b.mem.read32(bm.header_lin + de::kDeltaScan), k.pitch);
    EXPECT_EQ(b.mem.read16(bm.header_lin + de::kWidthBytes), k.width_bytes);
    const HeapView v = b.view();
    ASSERT_EQ(v.alloc.size(), 1u);
    EXPECT_EQ(v.alloc[0], (Block{b.heap_start(), k.block}));
    // Its placed header carries the offset from the start of video memory.
    EXPECT_EQ(b.mem.read32(bm.header_lin + de::kDriverReserved), b.heap_start() - b.vram());
  }
}

TEST(Offscreen2, BuildingTheHeapResetsTheClipThroughTheRing) {
  Board2_16 b(wide_pitch());
  b.rig.ring.log().clear();
  EXPECT_EQ(b.heap_init(1000), 0xFFFFFFFFu);
  b.rig.chip_idle();
  using E = sim::ChipEvent;
  std::vector<E> writes;
  for (const E& e : b.rig.ring.log().events())
    if (e.kind == E::Write) writes.push_back(e);
  const std::vector<E> want = {
      {E::Write, 0, 0x300, 0, 0x1060},
      {E::Write, 0, 0x304, 1000u << 16 | 0x800, 0x1060},
  };
  EXPECT_EQ(writes, want);
  // The host's ring variables follow what was written: three dwords after where they stood.
  EXPECT_EQ(b.mem.read32(b.rig.host.write_pos_var()) - b.rig.host.command_buffer(), b.rig.ring.put());
}

TEST(Offscreen2, RawBlocksForTheHost) {
  Board2_16 b(wide_pitch());
  b.heap_init(1000);
  const uint32_t start = b.heap_start() - b.vram();
  Bitmap keep = b.make_bitmap(100, 10);  // 2240 bytes at the start
  ASSERT_EQ(b.place(keep), 1u);
  const uint32_t a = alloc22(b, 1), c = alloc22(b, 33), d = alloc22(b, 64);
  EXPECT_EQ(a, start + 2240);
  EXPECT_EQ(c, start + 2240 + 32);
  EXPECT_EQ(d, start + 2240 + 96);
  EXPECT_EQ(alloc22(b, 0), 0u);
  EXPECT_EQ(alloc22(b, 0xFFFFFFF0), 0u);  // would wrap when rounded
  EXPECT_EQ(alloc22(b, 0x7FFFFFFF), 0u);  // larger than the heap
  // Freeing in the middle, then its neighbours: one free block again after the bitmap.
  EXPECT_EQ(free23(b, c), 1u);
  EXPECT_EQ(free23(b, c), 0u);  // not handed out any more
  EXPECT_EQ(free23(b, a), 1u);
  EXPECT_EQ(free23(b, d), 1u);
  const HeapView v = b.view();
  ASSERT_EQ(v.free.size(), 1u);
  EXPECT_EQ(v.free[0].addr, b.heap_start() + 2240);
  b.expect_invariants(b.heap_start(), b.vram() + 2048 * 1000);
  // Offsets that are not the host's raw blocks.
  EXPECT_EQ(free23(b, 0), 0u);
  EXPECT_EQ(free23(b, 0x2000000), 0u);  // searched; nothing there
  EXPECT_EQ(free23(b, 0x2000001), 0u);
  EXPECT_EQ(free23(b, start), 0u);  // the device bitmap's block: slot 19 frees it
  EXPECT_EQ(b.view().alloc.size(), 1u);
}

TEST(Offscreen2, NoRawBlocksWhileVideoMemoryIsGivenUp) {
  Board2_16 b(wide_pitch());
  b.heap_init(1000);
  const uint32_t a = alloc22(b, 100);
  ASSERT_NE(a, 0u);
  EXPECT_EQ(b.rig.host.notify(3), 3u);
  EXPECT_EQ(alloc22(b, 100), 0u);
  EXPECT_EQ(free23(b, a), 0u);
  EXPECT_EQ(b.rig.host.notify(2), 2u);
  EXPECT_EQ(alloc22(b, 100), b.heap_start() - b.vram());
}

TEST(Offscreen2, RandomRawBlocksMatchTheReference) {
  for (uint32_t seed : {1u, 2u}) {
    SCOPED_TRACE(seed);
    Board2_16 b(wide_pitch());
    b.heap_init(1000);
    const uint32_t start = b.heap_start() - b.vram(), end = 2048 * 1000;
    ReferenceHeap ref;
    ref.reset(start, end);
    std::mt19937 rng(seed);
    std::vector<uint32_t> held;
    for (int step = 0; step < 800; ++step) {
      if (held.empty() || rng() % 100 < 55) {
        const uint32_t size = rng() % 4 ? 1 + rng() % 3000 : 1 + rng() % 400000;
        const uint32_t got = alloc22(b, size);
        const uint32_t want = held.size() < 255 ? ref.alloc((size + 31) & ~31u) : 0;
        ASSERT_EQ(got, want) << step << " size " << size;
        if (got) held.push_back(got);
      } else {
        const size_t i = rng() % held.size();
        ASSERT_EQ(free23(b, held[i]), 1u) << step;
        ref.release(held[i]);
        held.erase(held.begin() + long(i));
      }
    }
    b.expect_invariants(b.heap_start(), b.vram() + end);
  }
}

}  // namespace
}  // namespace kz::test
