// A board with a core of either generation for the offscreen manager's tests: the HwInfoBlock
// fields the manager reads, device bitmaps in host memory, and a reading of the heap's lists
// straight from the records in the core's data area.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdint>
#include <string>
#include <vector>

#include "cores/common/offscreen/offscreen_node.h"
#include "cores/common/records/gdi_headers.h"
#include "cores/gen1/core.h"
#include "cores/gen1/hw_info_block.h"
#include "cores/gen2/core.h"
#include "cores/gen2/hw_info_block.h"
#include "sim/host/device_bitmap.h"
#include "sim/rig.h"

namespace kz::test {

namespace de = core::dibengine;
namespace nd = core::offscreen::node;
namespace hw = gen1::hwinfo;

inline constexpr uint32_t kMinusOne = 0xFFFFFFFF;

using Bitmap = sim::DeviceBitmap;

// One block of the heap as its node describes it.
struct Block {
  uint32_t addr, size;
  friend bool operator==(const Block&, const Block&) = default;
};

// The three lists, read from the records; `problem` says what is inconsistent.
struct HeapView {
  std::vector<Block> free, alloc;  // free ascending, allocated newest first
  std::vector<uint32_t> alloc_nodes;
  int spare = 0;
  std::string problem;
};

// A generation's core and where its HwInfoBlock keeps the fields the tests read.
template <int Bits, int Gen>
struct OffscreenGeneration;
template <int Bits>
struct OffscreenGeneration<Bits, 1> {
  using Core = gen1::Core<Bits>;
  static constexpr uint32_t kVramTag = gen1::hwinfo::kVramTag, kHeapStart = gen1::hwinfo::kHeapStart;
};
template <int Bits>
struct OffscreenGeneration<Bits, 2> {
  using Core = gen2::Core<Bits>;
  static constexpr uint32_t kVramTag = gen2::hwinfo::kVramTag, kHeapStart = gen2::hwinfo::kHeapStart;
};

template <int Bits, int Gen = 1>
struct OffscreenBoard {
  static constexpr int kBytes = Bits / 8;
  using G = OffscreenGeneration<Bits, Gen>;

  explicit OffscreenBoard(const sim::HostConfig& cfg)
      : rig(ForGeneration(cfg)), core(rig.load<typename G::Core>()), mem(rig.m.mem) {
    rig.host.setup();
  }
  static sim::HostConfig ForGeneration(sim::HostConfig c) {
    c.generation = Gen;
    return c;
  }

  uint32_t hw_info() const { return rig.host.hw_info_block(); }
  uint32_t vram() const { return rig.host.vram_base(); }
  uint32_t tag() const { return mem.read32(hw_info() + G::kVramTag); }
  uint32_t heap_start() const { return mem.read32(hw_info() + G::kHeapStart); }
  uint32_t state() const { return core.glue().core_data() + core::core_data::kOffscreen; }
  uint32_t node(uint32_t i) const { return state() + core::offscreen::kNodes + i * nd::kRecordSize; }

  // Slot 16 with a host record whose word +6 is `lines`.
  uint32_t heap_init(uint16_t lines) {
    const sim::HostMemory::Block b = rig.host.heap().alloc_block(16);
    mem.write16(b.linear + 6, lines);
    const uint32_t r = rig.host.call_dword(16, sim::FarPtr16{0, b.selector}.dword());
    rig.host.heap().free_block(b.handle);
    return r;
  }
  uint32_t place(const Bitmap& b) { return rig.host.call_dword(18, b.header); }
  uint32_t free(const Bitmap& b) { return rig.host.call_dword(19, b.header); }

  // A device bitmap whose bits are 0xEE, with a recognisable byte in every header field that the
  // manager has no business with.
  Bitmap make_bitmap(int w, int h, int32_t delta = 0, uint32_t skew = 0) {
    const Bitmap b = sim::make_device_bitmap(rig.host, w, h, delta, skew, 0xEE);
    for (uint32_t off : {de::kPDevice, de::kBitmapInfo, de::kBeginAccess, de::kEndAccess})
      mem.write32(b.header_lin + off, 0xA0A1A2A3 + off);
    mem.write16(b.header_lin + de::kFlags, 0x5A5A);
    mem.write32(b.header_lin + de::kReserved1, 0x00000100);
    return b;
  }

  std::vector<uint8_t> bytes(uint32_t linear, uint32_t len) {
    std::vector<uint8_t> v(len);
    mem.read_block(linear, v.data(), len);
    return v;
  }
  std::vector<uint8_t> header_bytes(const Bitmap& b) { return bytes(b.header_lin, de::kSize); }

  HeapView view() {
    HeapView v;
    auto rd = [&](uint32_t node, uint32_t off) { return mem.read32(node + off); };
    uint32_t prev = 0, steps = 0;
    for (uint32_t x = mem.read32(state() + core::offscreen::kFreeHead); x && steps < 300;
         x = rd(x, nd::kForward), ++steps) {
      if (rd(x, nd::kBack) != prev) v.problem = "free list back link";
      v.free.push_back({rd(x, nd::kAddress), rd(x, nd::kSize)});
      prev = x;
    }
    prev = 0;
    for (uint32_t x = mem.read32(state() + core::offscreen::kAllocHead); x && steps < 600;
         x = rd(x, nd::kBack), ++steps) {
      if (rd(x, nd::kForward) != prev) v.problem = "allocated list forward link";
      v.alloc.push_back({rd(x, nd::kAddress), rd(x, nd::kSize)});
      v.alloc_nodes.push_back(x);
      prev = x;
    }
    for (uint32_t x = mem.read32(state() + core::offscreen::kSpareHead); x && steps < 900;
         x = rd(x, nd::kForward), ++steps)
      ++v.spare;
    if (steps >= 300) v.problem = "a list does not end";
    return v;
  }

  // The invariants of an enabled heap over [start, end): every node in one list, the free list
  // ascending and merged, free and allocated blocks tiling the heap.
  void expect_invariants(uint32_t start, uint32_t end) {
    const HeapView v = view();
    ASSERT_EQ(v.problem, "");
    EXPECT_EQ(v.free.size() + v.alloc.size() + size_t(v.spare), 256u);
    for (size_t i = 1; i < v.free.size(); ++i)
      EXPECT_LT(uint64_t(v.free[i - 1].addr) + v.free[i - 1].size, v.free[i].addr) << "free " << i;
    std::vector<Block> all = v.alloc;
    for (const Block& f : v.free)
      if (f.size) all.push_back(f);
    std::sort(all.begin(), all.end(), [](Block a, Block b) { return a.addr < b.addr; });
    uint32_t at = start;
    for (const Block& b : all) {
      EXPECT_EQ(b.addr, at) << "gap or overlap";
      at = b.addr + b.size;
    }
    EXPECT_EQ(at, end);
  }

  sim::Rig rig;
  typename G::Core& core;
  sim::LinearMemory& mem;
};

}  // namespace kz::test
