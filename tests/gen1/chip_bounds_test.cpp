// What the chip entries send stays inside the destination and the chip's 16-bit fields:
// rectangles as wide as a frame holds, span lists whose clip is inverted or reaches x 32767, and
// sources whose VramTag header points outside video memory; and transparent blits on the chip
// path, drawn where the chip can (a 1-bit source's background bits unmarked) and left to the host
// where it cannot.
#include <gtest/gtest.h>

#include <algorithm>

#include "sim/chip/memory_copy.h"
#include "tests/gen1/hw_blit_fixture.h"

namespace kz::gen1::test {
namespace {

namespace de = core::dibengine;

// The width field of every size method written (X and the width in the low half, but the
// rectangle object's 0x404, which has them in the high half), the default clip left out.
std::vector<int> Widths(BlitBoard& b) {
  std::vector<int> v;
  for (const sim::ChipEvent& e : b.rig().fifo.log().writes()) {
    if (e.subch == 3 && e.method == 0x404) v.push_back(int(e.value >> 16));
    else if ((e.subch == 4 && (e.method == 0x308 || e.method == 0x30C)) ||
             (e.subch == 0 && e.method == 0x304 && e.value != 0x40000800) || (e.subch == 7 && e.method == 0x308) ||
             (e.subch == 3 && (e.method == 0x13F4 || e.method == 0x13F8)))
      v.push_back(int(e.value & 0xFFFF));
  }
  return v;
}

TEST(ChipBounds, ExtentsAsWideAsAFrameHoldsAreCutToTheDestination) {
  for (int bits : {8, 16, 32}) {
    SCOPED_TRACE(bits);
    BlitBoard b(bits);
    const Surface screen = b.screen();
    // A memory bitmap of one line as wide as 64 KB holds (the 16-bit build sent 32768 pixels
    // a row for 32767 before).
    const int width = bits == 32 ? 16383 : 32767;
    const Surface src = b.make(Kind::Bitmap, width, 1, bits);
    for (int x = 0; x < 80; ++x) b.put(src, x, 0, uint32_t(x + 1));
    BlitBoard::Call c{screen.header, src.header, {}, b.drawmode(2, 0, 0)};
    c.rop = 0x66;  // SRCINVERT: not the 32-bit build's processor copy
    c.w = 32767, c.h = 1;
    EXPECT_EQ(CallSlot(b, 5, c), 1u);
    for (int w : Widths(b)) EXPECT_LE(w, 64 + 3);
    for (int x = 0; x < 64; ++x) EXPECT_EQ(b.get(screen, x, 0), uint32_t(x + 1)) << x;
    ExpectChipDefaults(b);
    // Slot 6's full upload of a colour brush over 32767 x 1.
    BlitBoard::Call p{screen.header, {}, b.brush(CountingBrush()).ptr, b.drawmode(2, 0, 0)};
    p.rop = 0x5A;
    p.dy = 2, p.w = 32767, p.h = 1;
    EXPECT_EQ(CallSlot(b, 6, p), 1u);
    for (int w : Widths(b)) EXPECT_LE(w, 64);
    ExpectChipDefaults(b);
  }
}

TEST(ChipBounds, SpanListsAreCutToTheDestinationBothWays) {
  BlitBoard b(16);
  const Surface screen = b.screen();
  const Brush colour = b.brush(CountingBrush());
  RefBrush solid;
  solid.flags = 1;
  solid.colour[0][0] = 0x1234;
  const Brush plain = b.brush(solid);
  for (const Brush* br : {&colour, &plain}) {
    // One span from 0 to 32767 on line 3 (the colour path sent an image 32767 wide before).
    BlitBoard::Call c{screen.header, sim::FarPtr16::from_dword(PutSpanList(b, {0, 0, 32767, 48, 3, 1, 0, 32767})),
                      br->ptr, b.drawmode(2 | 8, 0, 0)};
    c.rop = 0xF0;
    c.w = 1, c.h = 1;
    EXPECT_EQ(CallSlot(b, 6, c), 1u);
    for (int w : Widths(b)) EXPECT_LE(w, 64);
    EXPECT_NE(b.get(screen, 63, 3), 0u);
    ExpectChipDefaults(b);
    // A clip whose bottom is above its top (a negative image height before): nothing at all.
    c.src = sim::FarPtr16::from_dword(PutSpanList(b, {0, 10, 64, 5, 7, 1, 0, 20}));
    EXPECT_EQ(CallSlot(b, 6, c), 1u);
    EXPECT_TRUE(Writes(b).empty());
    for (int x = 0; x < 64; ++x) EXPECT_EQ(b.get(screen, x, 7), 0u) << x;
  }
}

TEST(ChipBounds, TaggedSourcesOutsideVideoMemoryAreRefused) {
  BlitBoard b(16);
  const Surface screen = b.screen();
  const Surface dev = b.device(16, 8, 0x20000);
  const Surface dib = b.make(Kind::DibTop, 16, 8, 16);
  const Surface mono = b.make(Kind::Bitmap, 16, 8, 1);
  const uint32_t hdr = b.m().desc.linear(dev.header, de::kSize, sim::Access::Read);
  struct Bad {
    uint32_t offset, pitch;
  };
  for (const Bad bad : {Bad{0x800FF000, dev.width_bytes}, Bad{0x20000, uint32_t(-32)},
                        Bad{b.rig().host.config().vram_size - 64, dev.width_bytes}}) {
    SCOPED_TRACE(testing::Message() << std::hex << bad.offset << " " << bad.pitch);
    b.mem().write32(hdr + de::kDriverReserved, bad.offset);
    b.mem().write32(hdr + de::kDeltaScan, bad.pitch);
    BlitBoard::Call c{dib.header, dev.header, {}, b.drawmode(2, 0, 0)};
    c.rop = 0xCC;
    c.w = 16, c.h = 8;
    EXPECT_EQ(CallSlot(b, 9, c), 0u);  // read back by the chip's memory copy
    c.dest = mono.header;
    EXPECT_EQ(CallSlot(b, 12, c), 0u);  // through a temporary 1-bit copy
    c.dest = screen.header;
    EXPECT_EQ(CallSlot(b, 5, c), 0u);  // the chip's blit
    EXPECT_TRUE(b.copy().started().empty());
    ExpectChipDefaults(b);
  }
}

// TransparentBltFlag (bit 2 of bkMode's low byte) on the chip path.
TEST(ChipTransparency, OneBitSourcesKeepTheDestinationUnderTheirBackgroundBits) {
  BlitBoard b(16);
  const Surface screen = b.screen();
  for (int x = 0; x < 16; ++x) b.put(screen, x, 0, 0x0777);
  const Surface src = b.make(Kind::Bitmap, 16, 1, 1);
  b.mem().write8(src.base, 0xF0);  // the first four of eight pixels background (1 bits)
  b.mem().write8(src.base + 1, 0x0F);
  BlitBoard::Call c{screen.header, src.header, {}, b.drawmode(2 | 4, 0x1234, 0x4321)};
  c.rop = 0xCC;
  c.w = 16, c.h = 1;
  EXPECT_EQ(CallSlot(b, 5, c), 1u);
  EXPECT_EQ(Values(b, 3, 0x13F0), std::vector<uint32_t>{0x1234});  // no opaque mark
  EXPECT_EQ(Values(b, 3, 0x13EC), std::vector<uint32_t>{0x4321 | 0x8000});
  for (int x = 0; x < 16; ++x)
    EXPECT_EQ(b.get(screen, x, 0), (x < 4 || x >= 12) ? 0x0777u : 0x4321u) << x;
  // The same with a solid brush in slot 7 (P AND S: the brush where the text colour's bits are).
  RefBrush solid;
  solid.flags = 1;
  solid.colour[0][0] = 0x7FFF;
  c.brush = b.brush(solid).ptr;
  c.rop = 0xC0;
  c.dy = 0;
  for (int x = 0; x < 16; ++x) b.put(screen, x, 0, 0x0777);
  EXPECT_EQ(CallSlot(b, 7, c), 1u);
  EXPECT_EQ(Values(b, 3, 0x13F0), std::vector<uint32_t>{0x1234});
  for (int x = 0; x < 16; ++x)
    EXPECT_EQ(b.get(screen, x, 0), (x < 4 || x >= 12) ? 0x0777u : 0x4321u) << x;
  ExpectChipDefaults(b);
}

TEST(ChipTransparency, ColourSourcesAreLeftToTheHost) {
  BlitBoard b(16);
  const Surface screen = b.screen();
  const Surface dev = b.device(16, 8, 0x20000);
  const Surface mem = b.make(Kind::DibTop, 16, 8, 16);
  const Surface mono = b.make(Kind::Bitmap, 16, 8, 1);
  const Brush colour = b.brush(CountingBrush());
  for (const Surface* s : {&screen, &dev, &mem}) {
    BlitBoard::Call c{screen.header, s->header, {}, b.drawmode(2 | 4, 0x001F, 0)};
    c.rop = 0xCC;
    c.dx = 20, c.w = 16, c.h = 8;
    EXPECT_EQ(CallSlot(b, 5, c), 0xFFFFFFFFu);
    EXPECT_TRUE(Writes(b).empty());
    c.brush = colour.ptr;
    c.rop = 0xCA;
    EXPECT_EQ(CallSlot(b, 7, c), 0xFFFFFFFFu);
    EXPECT_TRUE(Writes(b).empty());
  }
  // Slot 7's pixel-by-pixel way has no transparency for a 1-bit source either.
  BlitBoard::Call c{screen.header, mono.header, colour.ptr, b.drawmode(2 | 4, 0, 0)};
  c.rop = 0xCA;
  c.w = 16, c.h = 8;
  EXPECT_EQ(CallSlot(b, 7, c), 0xFFFFFFFFu);
  EXPECT_TRUE(Writes(b).empty());
  ExpectChipDefaults(b);
}

}  // namespace
}  // namespace kz::gen1::test
