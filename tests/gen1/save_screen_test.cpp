// Slot 39: screen rectangles saved, drawn over and restored, in offscreen video memory and in
// blocks of the small-block heap, in every first-generation build.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "cores/common/records/gdi_headers.h"
#include "sim/host/device_bitmap.h"
#include "tests/gen1/blit_fixture.h"

namespace kz::gen1::test {
namespace {

namespace de = core::dibengine;

constexpr int kW = 320, kH = 40;
constexpr uint16_t kSave = 0, kRestore = 1, kDiscard = 2;

// Where a save may go: offscreen memory with room, forbidden by the policy record, taken whole
// by a device bitmap, or never built.
enum class Room { Vram, Forbidden, Full, NoHeap };

struct Rect {
  int left, top, right, bottom;
};

class SaveBoard {
 public:
  SaveBoard(int bits, Room room) : b(bits, kW, kH) {
    if (room != Room::NoHeap) {
      const sim::HostMemory::Block rec = b.rig().host.heap().alloc_block(16);
      b.mem().write16(rec.linear + 6, 200);  // lines of video memory
      b.rig().host.call_dword(16, sim::FarPtr16{0, rec.selector}.dword());
    }
    if (room == Room::Forbidden) b.mem().write32(b.hw(hwinfo::kOffscreenPolicy) + 0x0C, 1);
    if (room == Room::Full) {
      // The 160 lines below the screen, all of them.
      const sim::DeviceBitmap all = sim::make_device_bitmap(b.rig().host, kW, 200 - kH);
      EXPECT_EQ(b.rig().host.call_dword(18, all.header), 1u);
    }
    const sim::HostMemory::Block r = b.rig().host.heap().alloc_block(8);
    rect_ = {{0, r.selector}, r.linear};
  }

  uint32_t call(uint16_t command, const Rect& r) {
    b.mem().write16(rect_.linear + 0, uint16_t(r.left));
    b.mem().write16(rect_.linear + 2, uint16_t(r.top));
    b.mem().write16(rect_.linear + 4, uint16_t(r.right));
    b.mem().write16(rect_.linear + 6, uint16_t(r.bottom));
    return call(command, rect_.ptr);
  }
  uint32_t call(uint16_t command, sim::FarPtr16 rect) {
    return b.rig().host.call(39, sim::FrameArgs().ptr(rect).w(command));
  }

  // The visible screen as the host would see it, the chip done.
  std::vector<uint32_t> pixels() {
    b.rig().chip_idle();
    const Surface s = b.screen();
    std::vector<uint32_t> px;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) px.push_back(b.get(s, x, y));
    return px;
  }
  // Random pixels over the whole screen, as the host draws them (colour bits only).
  void draw(std::mt19937& rng) {
    b.rig().chip_idle();
    const Surface s = b.screen();
    const uint32_t mask = b.bits() == 8 ? 0xFF : b.bits() == 16 ? 0x7FFF : 0xFFFFFF;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) b.put(s, x, y, uint32_t(rng()) & mask);
  }
  // The save descriptor's deDriverReserved: not 0 while a save in video memory is held.
  uint32_t descriptor_offset() {
    const uint32_t d = b.m().desc.linear(sim::FarPtr16::from_dword(scratch_16e()), de::kSize, sim::Access::Read);
    return b.mem().read32(d + de::kDriverReserved);
  }
  uint32_t host_block() {
    switch (b.bits()) {
      case 8: return b.core<8>().screen_save().block;
      case 16: return b.core<16>().screen_save().block;
      default: return b.core<32>().screen_save().block;
    }
  }
  uint32_t offscreen_allocated() {
    switch (b.bits()) {
      case 8: return b.core<8>().offscreen().alloc_head();
      case 16: return b.core<16>().offscreen().alloc_head();
      default: return b.core<32>().offscreen().alloc_head();
    }
  }

  BlitBoard b;

 private:
  uint32_t scratch_16e() {
    switch (b.bits()) {
      case 8: return b.core<8>().glue().scratch().area_16e;
      case 16: return b.core<16>().glue().scratch().area_16e;
      default: return b.core<32>().glue().scratch().area_16e;
    }
  }
  struct {
    sim::FarPtr16 ptr;
    uint32_t linear = 0;
  } rect_;
};

// What the screen should hold after a restore of r: `saved` inside r, `now` outside it.
std::vector<uint32_t> Restored(const std::vector<uint32_t>& saved, std::vector<uint32_t> now, const Rect& r) {
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) now[size_t(y * kW + x)] = saved[size_t(y * kW + x)];
  return now;
}

std::string Show(const Rect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + " - " + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

struct Case {
  int bits;
  Room room;
  sim::ChannelFifo::Policy policy;
};

class SaveRestoreTest : public ::testing::TestWithParam<Case> {};

TEST_P(SaveRestoreTest, RestoreGivesBackTheSavedPixelsExactly) {
  const Case c = GetParam();
  SaveBoard s(c.bits, c.room);
  s.b.rig().fifo.set_policy(c.policy, 3);
  s.b.rig().fifo.set_drawing(sim::ChannelFifo::Drawing::Random);
  std::mt19937 rng(uint32_t(c.bits) * 7 + uint32_t(c.room));
  const uint32_t allocated = s.offscreen_allocated();  // what the room left taken
  // Wide and narrow, one line and the whole screen, a few pixels (the heap in every case), and
  // a rectangle whose lines fill more than a half of BounceBuffer between them.
  std::vector<Rect> rects = {{0, 0, kW, kH}, {3, 5, 4, 6}, {1, 2, 300, 40}, {7, 0, 30, 1},
                             {kW - 17, kH - 3, kW, kH}, {10, 10, 20, 26}};
  for (int i = 0; i < 6; ++i) {
    const int l = int(rng() % (kW - 1)), t = int(rng() % (kH - 1));
    rects.push_back({l, t, l + 1 + int(rng() % uint32_t(kW - l)), t + 1 + int(rng() % uint32_t(kH - t))});
  }
  for (const Rect& r : rects) {
    s.draw(rng);
    const std::vector<uint32_t> saved = s.pixels();
    ASSERT_EQ(s.call(kSave, r), 1u) << Show(r);
    const bool in_vram = s.descriptor_offset() != 0;
    EXPECT_EQ(in_vram, c.room == Room::Vram && (r.right - r.left > 16 || r.bottom - r.top > 16)) << Show(r);
    EXPECT_EQ(s.host_block() != 0, !in_vram);
    // A second save while one is held is refused.
    EXPECT_EQ(s.call(kSave, {0, 0, 40, 40}), 0u);
    s.draw(rng);
    const std::vector<uint32_t> over = s.pixels();
    // Another rectangle does not restore, and the save stays held.
    EXPECT_EQ(s.call(kRestore, {r.left, r.top, r.right + 1, r.bottom}), 0u);
    EXPECT_EQ(s.pixels(), over);
    ASSERT_EQ(s.call(kRestore, r), 1u) << Show(r);
    ASSERT_EQ(s.pixels(), Restored(saved, over, r)) << Show(r);
    // The restore consumed the save.
    EXPECT_EQ(s.descriptor_offset(), 0u);
    EXPECT_EQ(s.host_block(), 0u);
    EXPECT_EQ(s.offscreen_allocated(), allocated);
    EXPECT_EQ(s.call(kRestore, r), 0u);
  }
}

std::vector<Case> AllCases() {
  std::vector<Case> v;
  for (const int bits : {8, 16, 32})
    for (const Room room : {Room::Vram, Room::Forbidden, Room::Full, Room::NoHeap})
      for (const auto p : {sim::ChannelFifo::Policy::Generous, sim::ChannelFifo::Policy::Random})
        v.push_back({bits, room, p});
  return v;
}

INSTANTIATE_TEST_SUITE_P(Builds, SaveRestoreTest, ::testing::ValuesIn(AllCases()), [](const auto& info) {
  const Case& c = info.param;
  const char* room = c.room == Room::Vram        ? "vram"
                     : c.room == Room::Forbidden ? "forbidden"
                     : c.room == Room::Full      ? "full"
                                                 : "noheap";
  return "kz" + std::to_string(c.bits) + "_" + room +
         (c.policy == sim::ChannelFifo::Policy::Random ? "_random" : "_generous");
});

class SaveScreenTest : public ::testing::TestWithParam<int> {};

TEST_P(SaveScreenTest, DiscardFreesWhatWasHeldAndNothingLeaks) {
  for (const Room room : {Room::Vram, Room::Forbidden}) {
    SaveBoard s(GetParam(), room);
    const Rect big{0, 0, 300, 30}, small{5, 5, 9, 9};
    EXPECT_EQ(s.call(kDiscard, sim::FarPtr16{}), 1u);  // nothing held
    size_t pages = 0, blocks = 0;
    for (int round = 0; round < 20; ++round) {
      ASSERT_EQ(s.call(kSave, round % 2 ? small : big), 1u);
      ASSERT_EQ(s.call(kDiscard, sim::FarPtr16{}), 1u);
      EXPECT_EQ(s.descriptor_offset(), 0u);
      EXPECT_EQ(s.host_block(), 0u);
      EXPECT_EQ(s.offscreen_allocated(), 0u);
      EXPECT_EQ(s.call(kRestore, small), 0u);
      if (round < 2) {
        pages = std::max(pages, s.b.rig().host.heap().live_pages());
        blocks = std::max(blocks, s.b.rig().host.heap().live_blocks());
      }
    }
    // What the heap keeps for later stays what the first rounds took.
    EXPECT_LE(s.b.rig().host.heap().live_pages(), pages);
    EXPECT_LE(s.b.rig().host.heap().live_blocks(), blocks);
  }
}

TEST_P(SaveScreenTest, RefusesWhatItCannotHold) {
  SaveBoard s(GetParam(), Room::Vram);
  const Rect refused[] = {
      {10, 10, 10, 20},  {10, 10, 20, 10},  {20, 10, 10, 20},   // empty and inverted
      {-1, 0, 10, 10},   {0, -1, 10, 10},   {0, 0, kW + 1, 10}, {0, 0, 10, kH + 1},  // off the screen
      {-32768, -32768, 32767, 32767}, {32767, 32767, -32768, -32768},
  };
  for (const Rect& r : refused) EXPECT_EQ(s.call(kSave, r), 0u) << Show(r);
  EXPECT_EQ(s.call(kSave, sim::FarPtr16{}), 0u);     // no rectangle
  EXPECT_EQ(s.call(kRestore, sim::FarPtr16{}), 0u);
  EXPECT_EQ(s.call(kRestore, {0, 0, 8, 8}), 0u);     // nothing held
  EXPECT_EQ(s.call(3, {0, 0, 8, 8}), 0u);            // no such command
  EXPECT_EQ(s.call(0xFFFF, {0, 0, 8, 8}), 0u);
  EXPECT_EQ(s.host_block(), 0u);
  EXPECT_EQ(s.descriptor_offset(), 0u);
  EXPECT_EQ(s.offscreen_allocated(), 0u);
  // A host that refuses memory gets 0, and nothing is held.
  SaveBoard h(GetParam(), Room::Forbidden);
  h.b.rig().host.heap().refuse_pages = 1000;
  EXPECT_EQ(h.call(kSave, {0, 0, 300, 30}), 0u);
  EXPECT_EQ(h.host_block(), 0u);
  h.b.rig().host.heap().refuse_pages = 0;
  EXPECT_EQ(h.call(kSave, {0, 0, 300, 30}), 1u);
}

INSTANTIATE_TEST_SUITE_P(Builds, SaveScreenTest, ::testing::Values(8, 16, 32));

// The host-memory block of a 301 x 10 save in the 16-bit build: its header, and rows of 302 pixels
// (604 bytes) holding the screen's pixels.
TEST(SaveScreen, TheHostBlockHoldsRowsOfWholeDwords) {
  SaveBoard s(16, Room::Forbidden);
  std::mt19937 rng(5);
  s.draw(rng);
  const std::vector<uint32_t> px = s.pixels();
  const Rect r{9, 4, 310, 14};
  ASSERT_EQ(s.call(kSave, r), 1u);
  const uint32_t blk = s.host_block();
  ASSERT_NE(blk, 0u);
  sim::LinearMemory& m = s.b.mem();
  EXPECT_EQ(m.read32(blk + 0x00), 9u | 4u << 16);
  EXPECT_EQ(m.read32(blk + 0x04), 310u | 14u << 16);
  EXPECT_EQ(m.read32(blk + 0x08), 301u | 10u << 16);
  EXPECT_EQ(m.read32(blk + 0x0C), blk + 0x10);
  EXPECT_TRUE(m.is_ram(blk, 16 + 302 * 2 * 10));
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 301; ++x)
      ASSERT_EQ(m.read16(blk + 0x10 + uint32_t(y) * 604 + 2 * uint32_t(x)), px[size_t((4 + y) * kW + 9 + x)])
          << x << "," << y;
}

}  // namespace
}  // namespace kz::gen1::test
