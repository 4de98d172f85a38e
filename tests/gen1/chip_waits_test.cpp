// Where a core lets the processor at video memory that the chip may still be drawing, it waits
// for the chip first: the offscreen manager before it copies device bitmaps back and before it
// gives blocks back, the 8-bit build before it reads a device bitmap or the screen itself while
// translation is active (and, copying a bitmap onto itself, it reads every row before the chip
// draws over it). A core without the wait reads poison or fails.
#include <gtest/gtest.h>

#include "cores/common/host_shared_block.h"
#include "sim/host/device_bitmap.h"
#include "sim/machine/fault.h"
#include "tests/gen1/hw_blit_fixture.h"

namespace kz::gen1::test {
namespace {

// A 16-bit board with an offscreen heap and a device bitmap placed in it, which the chip has been
// told to fill white (slot 4, WHITENESS) and has not done yet.
struct Placed {
  static constexpr int kW = 24, kH = 20;
  BlitBoard b{16, 64, 48};
  sim::DeviceBitmap bm;

  Placed() {
    const sim::HostMemory::Block rec = b.rig().host.heap().alloc_block(16);
    b.mem().write16(rec.linear + 6, 200);  // lines of video memory
    b.rig().host.call_dword(16, sim::FarPtr16{0, rec.selector}.dword());
    bm = sim::make_device_bitmap(b.rig().host, kW, kH, 0, 0, 0x11);
    EXPECT_EQ(b.rig().host.call_dword(18, bm.header), 1u);
    BlitBoard::Call c;
    c.dest = sim::FarPtr16::from_dword(bm.header);
    c.rop = 0xFF;
    c.w = kW, c.h = kH;
    EXPECT_EQ(b.blt(4, c), 1u);
    EXPECT_GT(b.rig().fifo.queued(), 0u);
  }
  core::OffscreenManager& manager() { return b.core<16>().offscreen(); }
  // Host bytes of the bitmap's rows that are not the white the chip drew.
  int not_white() {
    int n = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        n += b.mem().read16(bm.bits_block + bm.bits_off + uint32_t(y * bm.delta + 2 * x)) != 0x7FFF;
    return n;
  }
};

TEST(ChipWaits, CopyBackWaitsForTheChip) {
  for (const bool give_up : {false, true}) {
    SCOPED_TRACE(give_up ? "code 3 of slot 20" : "slot 17");
    Placed p;
    give_up ? p.b.rig().host.notify(3) : p.b.rig().host.call_dword(17, 1);
    EXPECT_EQ(p.not_white(), 0);
  }
  // The same manager without its wait copies back what the chip has not drawn yet: poison.
  Placed wrong;
  wrong.manager().set_chip_wait({});
  wrong.b.rig().host.call_dword(17, 1);
  EXPECT_EQ(wrong.not_white(), Placed::kW * Placed::kH);
}

TEST(ChipWaits, FreeingWaitsForTheChip) {
  // Once slot 19 has given the block back, the host may place another bitmap there and draw into
  // it with the processor, as the DIB engine does.
  const auto host_draws_into_the_block = [](Placed& p) {
    const uint32_t block = p.b.mem().read32(p.b.rig().host.hw_info_block() + hwinfo::kHeapStart);
    EXPECT_EQ(p.b.rig().host.call_dword(19, p.bm.header), 1u);
    p.b.mem().write16(block, 0x1234);
    p.b.rig().chip_idle();
  };
  Placed p;
  EXPECT_NO_THROW(host_draws_into_the_block(p));
  Placed wrong;
  wrong.manager().set_chip_wait({});
  EXPECT_THROW(host_draws_into_the_block(wrong), sim::Fault);
}

// The 8-bit build with translation active through a table that maps every index to itself: the
// processor reads video memory itself, so its result must be the chip's own blit.
void Translate(BlitBoard& b, bool on) {
  const uint32_t hsb = b.rig().host.host_shared();
  for (uint32_t t : {b.mem().read32(hsb + core::hsb::kTranslateTable),
                     b.mem().read32(hsb + core::hsb::kSecondTable)})
    for (uint32_t i = 0; i < 256; ++i) b.mem().write16(t + 2 * i, uint16_t(i));
  b.mem().write8(hsb + core::hsb::kTranslateActive, on ? 1 : 0);
}

TEST(ChipWaits, TranslatedSourcesAreReadOnceTheChipHasDrawnThem) {
  BlitBoard b(8);
  b.mem().write16(b.rig().host.hw_info_block() + hwinfo::kVramLines, 4096);
  const Surface dev = b.device(32, 8, 0x20000), screen = b.screen();
  Translate(b, true);
  BlitBoard::Call fill{dev.header, {}, {}, b.drawmode(2, 0, 0)};
  fill.rop = 0xFF;
  fill.w = 32, fill.h = 8;
  EXPECT_EQ(b.blt(4, fill), 1u);  // left queued
  BlitBoard::Call copy{screen.header, dev.header, {}, b.drawmode(2, 0, 0)};
  copy.rop = 0xCC;
  copy.w = 32, copy.h = 8;
  EXPECT_EQ(b.blt(5, copy), 1u);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 32; ++x) ASSERT_EQ(b.get(screen, x, y), 0xFFu) << x << "," << y;
}

TEST(ChipWaits, TranslatedSelfCopiesReadEveryRowBeforeItIsDrawnOver) {
  struct Move {
    int sx, sy, dx, dy;
  };
  const Move moves[] = {{0, 0, 0, 1}, {0, 1, 0, 0}, {0, 0, 3, 0}, {3, 0, 0, 0}, {1, 0, 0, 2}, {0, 2, 5, 0}};
  for (const bool device : {true, false})
    for (const int slot : {5, 7})
      for (const Move& mv : moves) {
        SCOPED_TRACE(testing::Message() << (device ? "device bitmap" : "screen") << " slot " << slot
                                        << " from " << mv.sx << "," << mv.sy << " to " << mv.dx << ","
                                        << mv.dy);
        // The same call untranslated (the blit object copies as if through a copy) and translated.
        RefImage want;
        for (const bool on : {false, true}) {
          BlitBoard b(8);
          b.mem().write16(b.rig().host.hw_info_block() + hwinfo::kVramLines, 4096);
          const Surface s = device ? b.device(24, 12, 0x20000) : b.screen();
          std::mt19937 rng{7};
          b.fill_random(s, rng);
          Translate(b, on);
          BlitBoard::Call c{s.header, s.header, {}, b.drawmode(2, 0, 0)};
          c.rop = 0xCC;
          if (slot == 7) {
            c.brush = b.brush(CountingBrush()).ptr;  // a colour brush: pixel by pixel
            c.rop = 0xCA;  // the source's bits where the pattern has 1s, the destination's elsewhere
          }
          c.sx = mv.sx, c.sy = mv.sy, c.dx = mv.dx, c.dy = mv.dy, c.w = 16, c.h = 6;
          // The screen as a source of slot 7 stays on the chip; so does everything untranslated.
          ASSERT_EQ(b.blt(slot, c), 1u);
          const RefImage got = b.image(s);
          if (!on) want = got;
          else ExpectSamePixels(got, want, 8);
        }
      }
}

}  // namespace
}  // namespace kz::gen1::test
