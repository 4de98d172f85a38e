// The small-block heap, run inside slot calls of a loaded core so that its pages come from the
// host through the call-out thunks. Its records are walked straight from memory by the checker
// below, written from the record layouts alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "cores/common/host_shared_block.h"
#include "cores/gen1/core.h"
#include "sim/rig.h"

using namespace kz;
using sim::Regs;

namespace {

constexpr uint32_t kPage = 4096;

// The class a request takes by the heap's definition: the smallest k with size <= (32 << k) - 20;
// -1 for a page run.
int ExpectedClass(uint32_t size) {
  if (size >= 4076) return -1;
  for (int k = 0; k < 8; ++k)
    if (size <= (32u << k) - 20) return k;
  return 7;
}
uint32_t Capacity(int k) { return std::max(1u, 4080u / (32u << k)); }

struct Live {
  uint32_t size;
  uint8_t fill;
};

struct Heap : ::testing::Test {
  sim::Rig rig;
  gen1::Core<16>& core = rig.load<gen1::Core<16>>();
  sim::LinearMemory& mem = rig.m.mem;
  std::map<uint32_t, Live> live;  // what the test holds: address -> size and fill byte

  uint32_t hsb(uint32_t off) { return mem.read32(rig.host.host_shared() + off); }
  uint32_t head(int k) { return hsb(core::hsb::kHeapClassHeads + 4 * uint32_t(k)); }

  // Runs f inside a slot call, as the heap's users do.
  void in_slot(const std::function<void(Regs&)>& f) {
    core.glue().set_handler(4, [&](Regs& r) {
      f(r);
      return 1u;
    });
    rig.host.call(4, {});
  }
  uint32_t alloc(uint32_t size) {
    uint32_t a = 0;
    in_slot([&](Regs& r) { a = core.heap().alloc(r, size); });
    return a;
  }
  void free(uint32_t address) {
    in_slot([&](Regs& r) { core.heap().free(r, address); });
  }

  // Allocates, fills the block with a byte of its own and records it.
  uint32_t take(uint32_t size, uint8_t fill) {
    const uint32_t a = alloc(size);
    if (a) {
      EXPECT_EQ(live.count(a), 0u) << "handed out twice";
      if (size) mem.fill(a, fill, size);
      live[a] = {size, fill};
    }
    return a;
  }
  void give(uint32_t a) {
    const Live l = live.at(a);
    for (uint32_t i = 0; i < l.size; i += std::max(1u, l.size / 7))
      ASSERT_EQ(mem.read8(a + i), l.fill) << "block 0x" << std::hex << a << " overwritten at +" << i;
    live.erase(a);
    free(a);
  }

  // Every invariant of the heap's records; a message for the first one broken, or "".
  std::string check() {
    const uint32_t classes = hsb(0x00), cached = hsb(0x0C);
    if (classes != 8) return "class count " + std::to_string(classes);
    if (cached > 4) return "cached count " + std::to_string(cached);
    std::set<uint32_t> pages;
    for (uint32_t i = 0; i < cached; ++i)
      if (!pages.insert(hsb(0x10 + 4 * i)).second) return "a page cached twice";
    std::set<uint32_t> free_blocks, listed;
    uint32_t class_pages = 0;
    for (int k = 0; k < 8; ++k) {
      int steps = 0;
      for (uint32_t p = head(k); p; p = mem.read32(p + 4)) {
        if (++steps > 4096) return "class " + std::to_string(k) + " page list does not end";
        if (p % kPage) return "page not aligned";
        if (!pages.insert(p).second) return "page listed twice (or cached and listed)";
        listed.insert(p);
        ++class_pages;
        if (mem.read16(p) != 0xCDAB) return "page magic";
        const int16_t in_use = int16_t(mem.read16(p + 2));
        const uint32_t size = 32u << k, cap = Capacity(k);
        uint32_t n_free = 0;
        for (uint32_t b = mem.read32(p + 8); b; b = mem.read32(b)) {
          if (++n_free > cap) return "free list longer than the page (a cycle?)";
          if (b < p + 0x10 || (b - p - 0x10) % size || (b - p - 0x10) / size >= cap)
            return "free block outside its page's slots";
          if (!free_blocks.insert(b).second) return "free block listed twice";
        }
        if (in_use < 1 || uint32_t(in_use) + n_free != cap)
          return "class " + std::to_string(k) + " page counts " + std::to_string(in_use) + " + " +
                 std::to_string(n_free) + " free != " + std::to_string(cap);
      }
    }
    // Every block the test holds: a header naming its class, inside a listed page, not free;
    // blocks do not overlap.
    uint32_t runs = 0;
    uint64_t end_of_previous = 0;
    for (const auto& [a, l] : live) {
      const uint32_t h = a - 4;
      if (h < end_of_previous) return "blocks overlap";
      if (mem.read8(h) != 0xEF) return "block tag";
      const int k = ExpectedClass(l.size);
      if (k < 0) {
        const uint32_t n = (l.size + 4115) >> 12;
        if (mem.read8(h + 1) != 8 || mem.read16(h + 2) != n) return "page run header";
        if ((h - 0x10) % kPage || mem.read16(h - 0x10) != 0xCDAB) return "page run's page";
        ++runs;
        end_of_previous = uint64_t(h - 0x10) + uint64_t(n) * kPage;
        continue;
      }
      if (mem.read8(h + 1) != k || mem.read16(h + 2) != 0) return "block header";
      const uint32_t p = h & ~(kPage - 1);
      if (!listed.count(p)) return "block's page is not listed in a class";
      if ((h - p - 0x10) % (32u << k)) return "block not on a slot of its class";
      if (free_blocks.count(h)) return "a held block is on a free list";
      end_of_previous = uint64_t(h) + (32u << k);
    }
    // The host's accounting: every page it gave is listed, cached or a held run.
    const size_t held = rig.host.heap().live_pages();
    if (held != class_pages + cached + runs)
      return "host holds " + std::to_string(held) + " page allocations, heap accounts for " +
             std::to_string(class_pages + cached + runs);
    if (rig.host.heap().double_frees || rig.host.heap().bad_handles) return "host saw a bad free";
    return "";
  }
};

TEST_F(Heap, RandomSequencesKeepEveryInvariant) {
  for (uint32_t seed : {1u, 2u, 3u, 4u}) {
    std::mt19937 rng(seed);
    std::vector<uint32_t> held;
    for (int step = 0; step < 700; ++step) {
      const bool grow = held.empty() || rng() % 100 < (step < 350 ? 62u : 30u);
      if (grow) {
        uint32_t size;
        switch (rng() % 8) {
          case 0: size = rng() % 13; break;                // class 0 and its edge
          case 1: size = 4070 + rng() % 12; break;          // around the run threshold
          case 2: size = 4096 + rng() % (3 * 4096); break;  // page runs
          default: size = rng() % 4076; break;
        }
        const uint32_t a = take(size, uint8_t(1 + rng() % 250));
        ASSERT_NE(a, 0u);
        held.push_back(a);
      } else {
        const size_t i = rng() % held.size();
        give(held[i]);
        held.erase(held.begin() + long(i));
      }
      const std::string problem = check();
      ASSERT_EQ(problem, "") << "seed " << seed << " step " << step;
    }
    for (uint32_t a : held) give(a);
    ASSERT_EQ(check(), "");
    // All freed: only the cached pages stay with the core.
    EXPECT_EQ(rig.host.heap().live_pages(), hsb(0x0C)) << "seed " << seed;
  }
}

TEST_F(Heap, SizeClassBoundaries) {
  struct Case {
    uint32_t size;
    int klass;       // -1: a page run
    uint32_t pages;  // of a run
  } cases[] = {{0, 0, 0},     {12, 0, 0},    {13, 1, 0},    {44, 1, 0},   {45, 2, 0},
               {2028, 6, 0},  {2029, 7, 0},  {4075, 7, 0},  {4076, -1, 1}, {4077, -1, 2},
               {8172, -1, 2}, {8173, -1, 3}};
  for (const Case& c : cases) {
    rig.host.clear_routine_calls();
    const uint32_t a = alloc(c.size);
    ASSERT_NE(a, 0u) << c.size;
    const uint32_t h = a - 4;
    EXPECT_EQ(mem.read8(h), 0xEF);
    if (c.klass < 0) {
      EXPECT_EQ(mem.read8(h + 1), 8) << c.size;
      EXPECT_EQ(mem.read16(h + 2), c.pages) << c.size;
      EXPECT_EQ(a % kPage, 0x14u);
      ASSERT_EQ(rig.host.routine_calls().size(), 1u);
      EXPECT_EQ(rig.host.routine_calls()[0].routine, 3);
      EXPECT_EQ(rig.host.routine_calls()[0].argument, c.pages) << c.size;
      EXPECT_EQ(hsb(0x20 + 4 * 8), a - 0x14);  // the run being allocated
    } else {
      EXPECT_EQ(mem.read8(h + 1), c.klass) << c.size;
      EXPECT_EQ(mem.read16(h + 2), 0);
      // A fresh class hands out its page's first slot.
      EXPECT_EQ(a % kPage, 0x14u) << c.size;
      EXPECT_EQ(head(c.klass), a - 0x14);
    }
    free(a);
  }
}

TEST_F(Heap, FreshPageIsCarvedInAddressOrder) {
  const uint32_t a = alloc(100);  // class 2: 128-byte blocks, 31 a page
  ASSERT_NE(a, 0u);
  const uint32_t page = a - 0x14;
  EXPECT_EQ(mem.read16(page + 2), 1);
  uint32_t n = 0;
  for (uint32_t b = mem.read32(page + 8), want = page + 0x10 + 128; b; b = mem.read32(b), want += 128) {
    ASSERT_EQ(b, want);
    ++n;
  }
  EXPECT_EQ(n, 30u);
  EXPECT_EQ(mem.read32(page + 0x0C), hsb(0x04));  // the host's page handle
  for (uint32_t i = 1; i < 31; ++i) EXPECT_EQ(alloc(100), page + 0x14 + 128 * i);
  // The class's page is full: the next block starts a new page at the head of the list.
  const uint32_t b = alloc(100);
  EXPECT_EQ(b % kPage, 0x14u);
  EXPECT_EQ(head(2), b - 0x14);
  EXPECT_EQ(mem.read32(b - 0x14 + 4), page);
}

TEST_F(Heap, EmptiedPagesAreCachedUpToFourThenGivenBack) {
  std::vector<uint32_t> blocks;
  for (int i = 0; i < 5; ++i) blocks.push_back(take(3000, 0x11));  // class 7: a page each
  std::vector<uint32_t> pages;
  for (uint32_t a : blocks) pages.push_back(a - 0x14);
  rig.host.clear_routine_calls();
  for (uint32_t a : blocks) give(a);
  EXPECT_EQ(hsb(0x0C), 4u);
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(hsb(0x10 + 4 * i), pages[i]);
  ASSERT_EQ(rig.host.routine_calls().size(), 1u);  // the fifth page
  EXPECT_EQ(rig.host.routine_calls()[0].routine, 4);
  EXPECT_EQ(head(7), 0u);
  EXPECT_EQ(check(), "");
  // The most recently cached page serves the next class that needs one, carved with its size.
  rig.host.clear_routine_calls();
  const uint32_t a = take(20, 0x22);  // class 1
  EXPECT_EQ(a, pages[3] + 0x14);
  EXPECT_EQ(take(20, 0x23), pages[3] + 0x10 + 64 + 4);
  EXPECT_TRUE(rig.host.routine_calls().empty());
  EXPECT_EQ(hsb(0x0C), 3u);
  EXPECT_EQ(check(), "");
}

TEST_F(Heap, CachedPageKeepsItsHostHandle) {
  const uint32_t a = alloc(3000);
  const uint32_t page = a - 0x14, handle = mem.read32(page + 0x0C);
  free(a);
  const uint32_t b = alloc(10);  // class 0 takes the cached page
  ASSERT_EQ(b, page + 0x14);
  EXPECT_EQ(mem.read32(page + 0x0C), handle);
  // Fill the cache so that this page goes back to the host when emptied: through its handle.
  std::vector<uint32_t> others;
  for (int i = 0; i < 4; ++i) others.push_back(alloc(3000));
  for (uint32_t o : others) free(o);
  rig.host.clear_routine_calls();
  free(b);
  ASSERT_EQ(rig.host.routine_calls().size(), 1u);
  EXPECT_EQ(rig.host.routine_calls()[0].argument, handle);
  EXPECT_EQ(rig.host.heap().bad_handles, 0);
}

TEST_F(Heap, RefusedPagesGiveZero) {
  rig.host.heap().refuse_pages = 1;
  EXPECT_EQ(alloc(50), 0u);
  EXPECT_EQ(head(1), 0u);
  rig.host.heap().refuse_pages = 1;
  EXPECT_EQ(alloc(5000), 0u);
  // A full class whose next page is refused.
  const uint32_t first = alloc(2500);  // class 7: one block a page
  ASSERT_NE(first, 0u);
  rig.host.heap().refuse_pages = 1;
  EXPECT_EQ(alloc(2500), 0u);
  EXPECT_EQ(head(7), first - 0x14);
  live[first] = {2500, 0};
  EXPECT_EQ(check(), "");
}

TEST_F(Heap, SizesWhosePageCountOverflowsAreRefused) {
  rig.host.clear_routine_calls();
  for (uint32_t size : {0xFFFFFFFFu, 0xFFFFF000u, 0xFFFFFFFFu - 4114u, 0x10000000u})
    EXPECT_EQ(alloc(size), 0u) << std::hex << size;
  EXPECT_TRUE(rig.host.routine_calls().empty());
}

TEST_F(Heap, SecondFreesAndForeignAddressesAreIgnored) {
  // The last block of a page, freed twice: the page is cached once.
  const uint32_t a = alloc(40);
  free(a);
  EXPECT_EQ(hsb(0x0C), 1u);
  free(a);
  EXPECT_EQ(hsb(0x0C), 1u);
  EXPECT_EQ(int16_t(mem.read16(a - 0x14 + 2)), 0);
  // A block in the middle of a page, freed twice: listed once.
  const uint32_t b = take(40, 1), c = take(40, 2);
  ASSERT_EQ(c, b + 64);
  live.erase(b);
  free(b);
  free(b);
  EXPECT_EQ(check(), "");
  // A page run freed twice: the host sees one free.
  const uint32_t run = alloc(9000);
  free(run);
  free(run);
  EXPECT_EQ(rig.host.heap().double_frees, 0);
  EXPECT_EQ(rig.host.heap().bad_handles, 0);
  // Null, unmapped memory, and blocks without a tag, a class or a page's magic.
  rig.host.clear_routine_calls();
  free(0);
  free(2);
  free(0xFFFFFFF0);
  const uint32_t d = take(40, 3);
  mem.write8(d - 4 + 1, 9);  // class 9
  free(d);
  mem.write8(d - 4 + 1, 1);
  const uint32_t page = d & ~(kPage - 1);
  mem.write16(page, 0xCDAC);
  free(d);
  mem.write16(page, 0xCDAB);
  EXPECT_TRUE(rig.host.routine_calls().empty());
  EXPECT_EQ(check(), "");
}

}  // namespace
