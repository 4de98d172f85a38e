// The chip's view of memory done a block at a time against the same accesses byte by byte: on
// random sequences of queued and immediate chip reads and writes (across pages, across two
// adjacent regions, past the end of memory), processor writes under queued work, completions and
// pending queries, both give the same bytes, the same memory and the same faults; and once all is
// done, memory holds the last value written to each byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "sim/chip/chip_memory.h"
#include "sim/machine/fault.h"

namespace kz::sim {
namespace {

// Two adjacent RAM regions that split a page; memory ends at kEnd.
constexpr uint32_t kBase = 0x10000, kSplit = 0x12800, kEnd = 0x15000;

struct Twin {
  LinearMemory mem;
  ChipMemory chip{mem};
  Twin() {
    mem.map_ram("low", kBase, kSplit - kBase);
    mem.map_ram("high", kSplit, kEnd - kSplit);
  }
};

// Runs f on one side; the fault's text, if it faults.
template <typename F>
std::optional<std::string> Faults(F f) {
  try {
    f();
  } catch (const Fault& e) {
    return std::string(e.what());
  }
  return std::nullopt;
}

TEST(ChipMemory, BlocksAgreeWithBytesOnRandomSequences) {
  int faulted = 0, finished = 0;
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    Twin block, bytes;
    std::vector<uint8_t> last(kEnd - kBase, 0);  // the last value written to each byte
    uint32_t op = 0;
    bool stopped = false;
    for (int step = 0; step < 120 && !stopped; ++step) {
      const uint32_t kind = rng() % 16;
      const uint32_t a = kBase + rng() % (kEnd - kBase);
      uint32_t n = rng() % 9 == 0 ? rng() % 5000 : rng() % 300;
      if (rng() % 32 && a + n > kEnd) n = kEnd - a;  // mostly within memory
      std::optional<std::string> fb, fy;
      if (kind < 2) {
        op = rng() % 3 ? op + 1 : op;
        const uint32_t now = rng() % 4 ? op : 0;
        block.chip.begin(now);
        bytes.chip.begin(now);
      } else if (kind < 7) {
        std::vector<uint8_t> v(n);
        for (uint8_t& b : v) b = uint8_t(rng());
        fb = Faults([&] { block.chip.write_block(a, v.data(), n); });
        fy = Faults([&] {
          for (uint32_t k = 0; k < n; ++k) bytes.chip.write8(a + k, v[k]);
        });
        for (uint32_t k = 0; k < n && a + k < kEnd; ++k) last[a + k - kBase] = v[k];
      } else if (kind < 12) {
        std::vector<uint8_t> vb(n, 1), vy(n, 2);
        fb = Faults([&] { block.chip.read_block(a, vb.data(), n); });
        fy = Faults([&] {
          for (uint32_t k = 0; k < n; ++k) vy[k] = bytes.chip.read8(a + k);
        });
        if (!fb && !fy) {
          ASSERT_EQ(vb, vy);
        }
      } else if (kind == 12 && rng() % 3 == 0) {
        // The processor writes a byte (never the poison value, which would pass unseen).
        const uint8_t v = uint8_t(rng() % 0xA5);
        block.mem.write8(a, v);
        bytes.mem.write8(a, v);
        last[a - kBase] = v;
      } else if (kind < 15) {
        const uint32_t upto = op ? rng() % (op + 1) : 0;
        fb = Faults([&] { block.chip.done(upto); });
        fy = Faults([&] { bytes.chip.done(upto); });
      } else {
        n = std::min(n, kEnd - a);
        ASSERT_EQ(block.chip.pending(a, n), bytes.chip.pending(a, n));
      }
      ASSERT_EQ(fb, fy);
      ASSERT_EQ(0, std::memcmp(block.mem.ptr(kBase, kSplit - kBase), bytes.mem.ptr(kBase, kSplit - kBase),
                               kSplit - kBase));
      ASSERT_EQ(0, std::memcmp(block.mem.ptr(kSplit, kEnd - kSplit), bytes.mem.ptr(kSplit, kEnd - kSplit),
                               kEnd - kSplit));
      if (fb) stopped = true, ++faulted;
    }
    if (stopped) continue;
    std::optional<std::string> fb = Faults([&] { block.chip.done(op); });
    ASSERT_EQ(fb, Faults([&] { bytes.chip.done(op); }));
    if (fb) {
      ++faulted;
      continue;
    }
    ++finished;
    EXPECT_TRUE(block.chip.idle());
    for (uint32_t a = kBase; a < kEnd; ++a) ASSERT_EQ(block.mem.read8(a), last[a - kBase]) << std::hex << a;
    // Nothing done holds the processor back: it may change every byte, and the chip read them.
    for (Twin* t : {&block, &bytes}) {
      for (uint32_t a = kBase; a < kEnd; ++a) t->mem.write8(a, uint8_t(last[a - kBase] ^ 0x5A));
      std::vector<uint8_t> all(kEnd - kBase);
      t->chip.begin(op + 1);
      EXPECT_NO_THROW(t->chip.read_block(kBase, all.data(), all.size()));
      EXPECT_NO_THROW(t->chip.done(op + 1));
    }
  }
  // Both endings occur often enough to mean something.
  EXPECT_GT(faulted, 30);
  EXPECT_GT(finished, 30);
}

}  // namespace
}  // namespace kz::sim
