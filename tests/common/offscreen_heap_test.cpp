// The offscreen heap: building it under the visible screen, block sizes of device bitmaps and raw
// blocks, first fit, merging on free, exhaustion, and random sequences against a reference
// allocator.
#include <map>
#include <random>

#include "tests/common/offscreen_fixture.h"
#include "tests/common/reference_heap.h"

namespace kz::test {
namespace {

using Board16 = OffscreenBoard<16>;

// 800 x 600 at 16 bits per pixel with 1024 pixels per line and 4 MiB of video memory.
sim::HostConfig wide_pitch() {
  sim::HostConfig c;
  c.width = 800;
  c.height = 600;
  c.bpp = 16;
  // A visible line needs only 1600 bytes, so 448 bytes at the end of each line lie off screen, and
  // a heap start worked out from the width would differ from one worked out from the pitch.
  c.pitch = 2048;
  return c;
}

// At 1280 bytes per line, 4 MiB is 3276.8 lines. The record with 3276 lines ends the heap 1024
// bytes short of the end of memory; each larger count must stop exactly at that end.
TEST(OffscreenHeap, NeverReachesPastVideoMemory) {
  // 640 x 480 at 16 bits per pixel on 4 MB: 3276 lines of video memory. Larger line counts,
  // up to the largest a record can hold, build the heap of the lines there are.
  sim::HostConfig c;
  c.width = 640;
  c.height = 480;
  c.vram_size = 4u << 20;
  for (uint16_t lines : {uint16_t(3276), uint16_t(3277), uint16_t(60000), uint16_t(0xFFFF)}) {
    SCOPED_TRACE(lines);
    Board16 b(c);
    b.heap_init(lines);
    const uint32_t end = b.vram() + c.vram_size;
    const HeapView v = b.view();
    ASSERT_EQ(v.free.size(), 1u);
    EXPECT_EQ(v.free[0].addr, b.vram() + 1280 * 480);
    EXPECT_EQ(v.free[0].addr + v.free[0].size, lines == 3276 ? b.vram() + 1280 * 3276 : end);
    // Bitmaps are placed until the heap is full, every one of them inside video memory.
    int placed = 0;
    // Each bitmap takes 128 lines of 256 bytes, 32768 in all, so about 109 fit in the 2796 lines
    // below the screen. That is well under the 255 blocks the nodes allow, so space runs out
    // first.
    for (;; ++placed) {
      Bitmap bm = b.make_bitmap(128, 128);
      if (b.place(bm) != 1) break;
      // This field counts from the start of video memory, hence the added base below. kBitsOffset,
      // which other tests read, is compared with full linear addresses instead.
      const uint32_t offset = b.mem.read32(bm.header_lin + de::kDriverReserved);
      EXPECT_LE(b.vram() + offset + 128 * 256, end);
    }
    // Without a lower bound the test would also pass if the very first placement were refused and
    // the loop checked nothing.
    EXPECT_GT(placed, 60);
    // The view was taken before the first placement, so its single free block still gives the
    // bounds of the whole heap.
    b.expect_invariants(b.vram() + 1280 * 480, v.free[0].addr + v.free[0].size);
  }
}

TEST(OffscreenHeap, DisabledUntilBuilt) {
  Board16 b(wide_pitch());
  Bitmap bm = b.make_bitmap(100, 100);
  EXPECT_EQ(b.place(bm), 0u);
  EXPECT_EQ(b.core.offscreen().alloc_block(64), 0u);
}

// The count start_lines is in the HwInfoBlock before the call and record_lines is what the host
// record brings. Where enabled is false, start and size are not compared.
struct BuildCase {
  const char* name;
  uint8_t bpp;
  uint32_t pitch;
  uint16_t width, height, start_lines, record_lines;
  bool enabled;
  uint32_t start, size;  // from the start of video memory
};

class HeapBuild : public ::testing::TestWithParam<BuildCase> {};

TEST_P(HeapBuild, StartsBelowTheVisibleLinesAtThePitch) {
  const BuildCase& c = GetParam();
  sim::HostConfig cfg;
  cfg.bpp = c.bpp;
  cfg.width = c.width;
  cfg.height = c.height;
  cfg.pitch = c.pitch;
  cfg.vram_lines = c.start_lines;
  // The lambda is generic because boards of different depths are unrelated types.
  auto run = [&](auto& b) {
    // The call returns the same value whether or not a heap gets built, so the outcome has to be
    // read from the lists and the heap start.
    EXPECT_EQ(b.heap_init(c.record_lines), kMinusOne);
    // The stored line count only grows: 700 with a record of 650 stays 700, while 300 with a
    // record of 500 becomes 500 even though no heap follows from it.
    const uint16_t lines_after = c.record_lines > c.start_lines ? c.record_lines : c.start_lines;
    EXPECT_EQ(b.mem.read16(b.hw_info() + hw::kVramLines), lines_after);
    const HeapView v = b.view();
    if (!c.enabled) {
      EXPECT_TRUE(v.free.empty());
      // A disabled heap has no spare nodes either: the lists are not set up at all, which differs
      // from a heap that is full.
      EXPECT_EQ(v.spare, 0);
      EXPECT_EQ(b.heap_start(), 0u);
      return;
    }
    EXPECT_EQ(b.heap_start(), b.vram() + c.start);
    ASSERT_EQ(v.free.size(), 1u);
    EXPECT_EQ(v.free[0], (Block{b.vram() + c.start, c.size}));
    // One of the 256 nodes describes the single free block.
    EXPECT_EQ(v.spare, 255);
    EXPECT_TRUE(v.alloc.empty());
  };
  // The core's depth is fixed at compile time, so it has to be matched by hand to the depth in the
  // configuration.
  if (c.bpp == 8) {
    OffscreenBoard<8> b(cfg);
    run(b);
  } else {
    OffscreenBoard<16> b(cfg);
    run(b);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeapBuild,
    ::testing::Values(
        // 2048 bytes per line: the heap starts after 600 whole lines, not after 600 x 1600 bytes.
        BuildCase{"pitch_not_width", 16, 2048, 800, 600, 600, 1000, true, 2048 * 600, 2048 * 400},
        // 601 000 rounds up to 601 008; the heap still ends with the last line.
        BuildCase{"rounded_start", 8, 1000, 640, 601, 601, 700, true, 601008, 700000 - 601008},
        BuildCase{"count_not_above", 16, 2048, 800, 600, 700, 700, false, 0, 0},
        BuildCase{"count_below", 16, 2048, 800, 600, 700, 650, false, 0, 0},
        // More lines than before, but still none below the visible screen.
        BuildCase{"still_inside_screen", 16, 2048, 800, 600, 300, 500, false, 0, 0}),
    [](const auto& i) { return std::string(i.param.name); });

// The first pointer is null; in the second, the line count would sit at offset 0xFFF6 of the data
// segment. Both calls return the same value as a successful one, so enabled() is what tells them
// apart.
TEST(OffscreenHeap, AnUnreadableLineRecordLeavesTheHeapDisabled) {
  Board16 b(wide_pitch());
  EXPECT_EQ(b.rig.host.call_dword(16, 0), kMinusOne);
  EXPECT_EQ(b.rig.host.call_dword(16, sim::FarPtr16{0xFFF0, b.rig.host.data_segment()}.dword()),
            kMinusOne);
  EXPECT_FALSE(b.core.offscreen().enabled());
}

// The last three values matter only for placed bitmaps. For 17 x 1, 34 bytes of pixels round up to
// a pitch of 48, and the single line is raised to the minimum block of 512. A bitmap of at most 16
// in both directions stays in host memory.
struct SizeCase {
  int w, h;
  bool placed;
  uint32_t pitch, width_bytes, size;
};

// At 16 bits per pixel.
constexpr SizeCase kSizes[] = {
    {16, 16, false, 0, 0, 0},       {17, 1, true, 48, 34, 512},     {1, 17, true, 16, 2, 512},
    {100, 10, true, 208, 200, 2080}, {101, 10, true, 208, 202, 2080}, {2049, 1, false, 0, 0, 0},
    {1, 2049, false, 0, 0, 0},      {-1, 20, false, 0, 0, 0},       {20, -3, false, 0, 0, 0},
};

TEST(OffscreenHeap, DeviceBitmapSizes) {
  Board16 b(wide_pitch());
  b.heap_init(2000);
  for (const SizeCase& c : kSizes) {
    SCOPED_TRACE(::testing::Message() << c.w << " x " << c.h);
    // The bitmap itself needs a positive size, so the odd sizes are written into the header
    // afterwards; -1 is stored as 0xFFFF and must be refused.
    Bitmap bm = b.make_bitmap(c.w > 0 ? c.w : 1, c.h > 0 ? c.h : 1);
    b.mem.write16(bm.header_lin + de::kWidth, uint16_t(c.w));
    b.mem.write16(bm.header_lin + de::kHeight, uint16_t(c.h));
    // Read before placing, because the placement moves the start of the free block.
    const uint32_t first_free = b.view().free[0].addr;
    ASSERT_EQ(b.place(bm), c.placed ? 1u : 0u);
    if (!c.placed) continue;
    EXPECT_EQ(b.mem.read32(bm.header_lin + de::kDeltaScan), c.pitch);
    EXPECT_EQ(b.mem.read16(bm.header_lin + de::kWidthBytes), c.width_bytes);
    EXPECT_EQ(b.view().alloc[0], (Block{first_free, c.size}));
    // Giving the block back lets the next case start from an empty heap.
    b.free(bm);
  }
}

// The block is 8 MiB, 2048 lines of 4096 bytes. This is the accepted side of the limit that
// DeviceBitmapSizes tests with 2049.
TEST(OffscreenHeap, TheLargestBitmapFits) {
  sim::HostConfig cfg;
  cfg.width = 1024;
  cfg.height = 100;
  cfg.pitch = 4096;
  cfg.vram_size = 16u << 20;
  Board16 b(cfg);
  b.heap_init(4096);
  Bitmap big = b.make_bitmap(2048, 2048);
  EXPECT_EQ(b.place(big), 1u);
  EXPECT_EQ(b.view().alloc[0].size, 2048u * 4096u);
}

template <int Bits>
void expect_pitch(int w, uint32_t pitch, uint32_t width_bytes) {
  sim::HostConfig cfg;
  cfg.bpp = Bits;
  cfg.width = 640;
  cfg.height = 480;
  OffscreenBoard<Bits> b(cfg);
  b.heap_init(1000);
  Bitmap bm = b.make_bitmap(w, 20);
  // A failed ASSERT leaves only this helper, so the caller's remaining widths are still tried.
  ASSERT_EQ(b.place(bm), 1u);
  EXPECT_EQ(b.mem.read32(bm.header_lin + de::kDeltaScan), pitch) << Bits << " " << w;
  EXPECT_EQ(b.mem.read16(bm.header_lin + de::kWidthBytes), width_bytes) << Bits << " " << w;
}

// Width in bytes is rounded up to an even number and the pitch to a multiple of 16: at 8 bits, 101
// pixels give 102 and 112; at 32 bits, 404 and 416.
TEST(OffscreenHeap, PitchFollowsTheDepth) {
  expect_pitch<8>(100, 112, 100);
  expect_pitch<8>(101, 112, 102);
  expect_pitch<32>(100, 400, 400);
  expect_pitch<32>(101, 416, 404);
}

TEST(OffscreenHeap, RawBlocksRoundTo16WithoutMinimum) {
  Board16 b(wide_pitch());
  b.heap_init(1000);
  core::OffscreenManager& m = b.core.offscreen();
  const uint32_t start = b.heap_start();
  EXPECT_EQ(m.alloc_block(1), start);
  EXPECT_EQ(m.alloc_block(16), start + 16);
  EXPECT_EQ(m.alloc_block(17), start + 32);
  EXPECT_EQ(m.alloc_block(0), 0u);
  // Rounding this size up in 32 bits would wrap to 0, so it has to be refused rather than answered
  // with a tiny block.
  EXPECT_EQ(m.alloc_block(0xFFFFFFF8), 0u);
  const HeapView v = b.view();
  ASSERT_EQ(v.alloc.size(), 3u);
  EXPECT_EQ(v.alloc[0], (Block{start + 32, 32}));
  // The newest node carries the tag and the rounded size.
  EXPECT_EQ(b.bytes(v.alloc_nodes[0] + nd::kOwner, 4), (std::vector<uint8_t>{'K', 'Z', 'F', 'O'}));
  EXPECT_EQ(b.mem.read32(v.alloc_nodes[0] + nd::kSavedReserved1), 32u);
  // A raw block belongs to no bitmap, so its node points to no header.
  EXPECT_EQ(b.mem.read32(v.alloc_nodes[0] + nd::kHeaderFlat), 0u);
}

TEST(OffscreenHeap, ForbiddenOffscreenMemoryRefusesRawBlocks) {
  Board16 b(wide_pitch());
  b.heap_init(1000);
  // The word is changed after the heap is built and takes effect at the next call, in both
  // directions, so it must not be read just once at build time.
  b.mem.write32(b.rig.host.policy_record_linear() + 0x0C, 1);
  EXPECT_EQ(b.core.offscreen().alloc_block(64), 0u);
  b.mem.write32(b.rig.host.policy_record_linear() + 0x0C, 0);
  EXPECT_NE(b.core.offscreen().alloc_block(64), 0u);
}

TEST(OffscreenHeap, FirstFitTakesTheLowestHoleThatIsLargeEnough) {
  Board16 b(wide_pitch());
  b.heap_init(1000);
  // 2080, 6240, 2080 and 2080 bytes, one after the other.
  Bitmap a = b.make_bitmap(100, 10), c = b.make_bitmap(100, 30), d = b.make_bitmap(100, 10);
  // This block stays allocated, from s + 10400 to s + 12480, and keeps the hole left by d from
  // merging with the free space beyond.
  Bitmap g = b.make_bitmap(100, 10);
  for (Bitmap* x : {&a, &c, &d, &g}) ASSERT_EQ(b.place(*x), 1u);
  const uint32_t s = b.heap_start();
  b.free(a);  // holes of 2080 bytes at s and at s + 8320
  b.free(d);
  Bitmap e = b.make_bitmap(100, 20), f = b.make_bitmap(100, 5), h = b.make_bitmap(100, 10);
  struct {
    Bitmap* bm;
    uint32_t at;
  } expect[] = {{&e, s + 12480}, {&f, s}, {&h, s + 8320}};  // 4160, 1040 and 2080 bytes
  // The order matters: e fits neither hole and goes to the tail, f takes the first 1040 bytes at
  // s, and the 1040 left there are too few for h, which fills the second hole exactly.
  for (const auto& x : expect) {
    ASSERT_EQ(b.place(*x.bm), 1u);
    EXPECT_EQ(b.mem.read32(x.bm->header_lin + de::kBitsOffset), x.at);
  }
  b.expect_invariants(s, b.vram() + 2048 * 1000);
}

TEST(OffscreenHeap, FreeingNeighboursInEitherOrderLeavesOneBlock) {
  for (bool a_first : {true, false}) {
    Board16 b(wide_pitch());
    b.heap_init(1000);
    const uint32_t s = b.heap_start(), end = b.vram() + 2048 * 1000;
    // The kept bitmap has 50 lines of 112 bytes, 5600 in all, and separates the merged hole from
    // the tail.
    Bitmap a = b.make_bitmap(100, 10), c = b.make_bitmap(100, 20), keep = b.make_bitmap(50, 50);
    for (Bitmap* x : {&a, &c, &keep}) ASSERT_EQ(b.place(*x), 1u);
    b.free(a_first ? a : c);
    b.free(a_first ? c : a);
    const HeapView v = b.view();
    ASSERT_EQ(v.free.size(), 2u) << a_first;
    EXPECT_EQ(v.free[0], (Block{s, 2080 + 4160}));
    EXPECT_EQ(v.free[1], (Block{s + 2080 + 4160 + 5600, end - (s + 2080 + 4160 + 5600)}));
    EXPECT_EQ(v.alloc.size(), 1u);
    EXPECT_EQ(v.spare, 253);
    b.expect_invariants(s, end);
  }
}

TEST(OffscreenHeap, FreeingAfterAnExactFitMergesWithBothNeighbours) {
  // An exact fit leaves a free block of no bytes where the hole ended; the block after it, when
  // freed, must still merge with the free space beyond.
  Board16 b(wide_pitch());
  b.heap_init(1000);
  core::OffscreenManager& m = b.core.offscreen();
  const uint32_t s = b.heap_start(), end = b.vram() + 2048 * 1000;
  // The blocks lie at s, s + 32, s + 96 and s + 160, with the tail from s + 224.
  const uint32_t a = m.alloc_block(32), g = m.alloc_block(64), c = m.alloc_block(64), d = m.alloc_block(64);
  ASSERT_TRUE(a && g && c && d);
  m.release(m.find_allocated(a));  // a hole too small for what follows, ahead of the rest
  m.release(m.find_allocated(c));
  ASSERT_EQ(m.alloc_block(64), c);  // c's hole exactly
  m.release(m.find_allocated(d));
  b.expect_invariants(s, end);
  const HeapView v = b.view();
  ASSERT_FALSE(v.free.empty());
  EXPECT_EQ(v.free.back(), (Block{d, end - d}));
}

// One node must remain for the free tail, so the 256th block is refused although only 4080 bytes
// are in use.
TEST(OffscreenHeap, TwoHundredFiftyFiveBlocksUseEveryNode) {
  Board16 b(wide_pitch());
  b.heap_init(1000);
  for (int i = 0; i < 255; ++i) ASSERT_NE(b.core.offscreen().alloc_block(16), 0u) << i;
  EXPECT_EQ(b.core.offscreen().alloc_block(16), 0u);
  Bitmap bm = b.make_bitmap(100, 10);
  EXPECT_EQ(b.place(bm), 0u);
  b.expect_invariants(b.heap_start(), b.vram() + 2048 * 1000);
}

// ---- random sequences against a reference allocator


uint32_t bitmap_block(int w, int h) {
  // The same rule as in kSizes, worked out separately from the manager: 100 x 10 gives a pitch of
  // 208 and 2080 bytes.
  const uint32_t pitch = (uint32_t(w) * 2 + 15) & ~15u;
  return std::max(512u, (uint32_t(h) * pitch + 15) & ~15u);
}

TEST(OffscreenHeap, RandomSequencesMatchTheReference) {
  for (uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    sim::HostConfig cfg = wide_pitch();
    cfg.pitch = 1280;
    cfg.width = 640;
    cfg.height = 480;
    Board16 b(cfg);
    // The heap covers 339 lines, 433920 bytes, which eleven of the largest bitmaps would overfill,
    // so refusals for lack of space get tested too.
    const uint32_t end = b.vram() + 1280 * 819;
    std::mt19937 rng(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };

    constexpr int kPool = 48;
    std::vector<Bitmap> pool;
    std::vector<uint32_t> placed(kPool, 0);  // reference address, 0 = in host memory
    // Created at the largest size used below, so the smaller sizes written later stay within the
    // host bits.
    for (int i = 0; i < kPool; ++i) pool.push_back(b.make_bitmap(200, 100));
    ReferenceHeap ref;
    b.heap_init(819);
    ref.reset(b.heap_start(), end);

    for (int step = 0; step < 1500; ++step) {
      const int what = pick(0, 99);
      const int i = pick(0, kPool - 1);
      Bitmap& bm = pool[size_t(i)];
      // The size is changed only while the bitmap is in host memory. A draw below 50 that hits a
      // placed bitmap falls through to the next branch and frees it.
      if (what < 50 && !placed[size_t(i)]) {
        const int w = pick(1, 200), h = pick(1, 100);
        b.mem.write16(bm.header_lin + de::kWidth, uint16_t(w));
        b.mem.write16(bm.header_lin + de::kHeight, uint16_t(h));
        const bool fits_rule = w > 16 || h > 16;
        const uint32_t want = fits_rule ? ref.alloc(bitmap_block(w, h)) : 0;
        ASSERT_EQ(b.place(bm), want ? 1u : 0u) << step;
        if (want) {
          EXPECT_EQ(b.mem.read32(bm.header_lin + de::kBitsOffset), want) << step;
        }
        placed[size_t(i)] = want;
      } else if (what < 88) {
        // Freeing a bitmap that was never placed also returns 1; the reference is then left alone.
        ASSERT_EQ(b.free(bm), 1u);
        if (placed[size_t(i)]) ref.release(placed[size_t(i)]);
        placed[size_t(i)] = 0;
      } else if (what < 97) {
        // Raw blocks are not released one by one here; they stay until the restart below clears
        // the heap.
        const uint32_t size = uint32_t(pick(1, 3000));
        EXPECT_EQ(b.core.offscreen().alloc_block(size), ref.alloc((size + 15) & ~15u)) << step;
      } else {
        // Video memory given up and back: everything is copied out, the heap starts afresh.
        b.rig.host.notify(3);
        EXPECT_FALSE(b.core.offscreen().enabled());
        b.rig.host.notify(2);
        ref.reset(b.heap_start(), end);
        std::fill(placed.begin(), placed.end(), 0);
      }
      b.expect_invariants(b.heap_start(), end);
      const HeapView v = b.view();
      std::map<uint32_t, uint32_t> holes, used;
      // Free blocks of no bytes, left by exact fits, are skipped, since only real holes are
      // compared.
      for (const Block& f : v.free)
        if (f.size) holes[f.addr] = f.size;
      for (const Block& a : v.alloc) used[a.addr] = a.size;
      ASSERT_EQ(holes, ref.holes) << step;
      ASSERT_EQ(used, ref.used) << step;
      // The whole pool is checked, so a step that disturbs another bitmap's header shows up at
      // once.
      for (int k = 0; k < kPool; ++k)
        ASSERT_EQ(b.mem.read32(pool[size_t(k)].header_lin + de::kReserved1) == b.tag(),
                  placed[size_t(k)] != 0)
            << step << " bitmap " << k;
    }
  }
}

}  // namespace
}  // namespace kz::test
