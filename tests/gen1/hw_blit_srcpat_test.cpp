// Slot 7 (HwBitBltSrcPat): short rows drawn pixel by pixel through the line object, the order of
// rows and pixels when the destination overlaps its own source, and how the brush is sorted
// (solid, two-colour in one pass, pixel by pixel), including the cases this entry decides
// differently from the processor's.
#include <gtest/gtest.h>

#include <random>

#include "tests/gen1/hw_blit_fixture.h"

namespace kz::gen1::test {
namespace {


TEST(PixelPairs, AShortRowFromTheScreen) {
  BlitBoard b(16);
  const Surface screen = b.screen();
  std::mt19937 rng{7};
  b.fill_random(screen, rng);
  const RefImage before = b.image(screen);
  BlitBoard::Call c{screen.header, screen.header, b.brush(CountingBrush()).ptr, b.drawmode(2, 0, 0)};
  c.rop = 0xCA;  // the pattern picks source or destination
  c.sx = 10, c.sy = 20, c.dx = 7, c.dy = 5, c.w = 3, c.h = 1;
  EXPECT_EQ(CallSlot(b, 7, c), 1u);
  auto src = [&](int x) { return before.at(x, 20); };
  const Stream want = {
      Bind(2, 0x1100), W(1, 0x300, 0xCA), Bind(4, 0x1020),
      // The source row into the first half of BounceBuffer.
      W(4, 0x30C, 20 * 128 + 10 * 2), W(4, 0x310, 10 * 2), W(4, 0x314, 128), W(4, 0x318, 0),
      W(4, 0x31C, 6), W(4, 0x320, 1), W(4, 0x324, 0x101), W(4, 0x328, 0), "fence",
      // The row starts at an odd x.
      W(6, 0x308, 0), W(6, 0x318, 0xAAAAAAAA), W(6, 0x31C, 0xAAAAAAAA),
      W(6, 0x310, CountingBrushAt(7, 5) | 0x8000), W(6, 0x314, CountingBrushAt(8, 5) | 0x8000),
      W(2, 0x304, src(10)), W(2, 0x400, XYv(7, 5)), W(2, 0x404, XYv(8, 5)),
      W(2, 0x600, src(11)), W(2, 0x604, XYv(9, 5)),
      // The odd last pixel alone.
      W(6, 0x310, CountingBrushAt(9, 5) | 0x8000), W(2, 0x304, src(12)), W(2, 0x400, XYv(9, 5)),
      W(2, 0x404, XYv(10, 5)),
      Bind(4, 0x1300), Bind(2, 0x1F00)};
  EXPECT_EQ(Writes(b), want);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(b.get(screen, 7 + i, 5),
              Rop3Bits(0xCA, before.at(7 + i, 5), CountingBrushAt(7 + i, 5), src(10 + i)) & 0x7FFF);
  EXPECT_EQ(b.get(screen, 10, 5), before.at(10, 5));
  ExpectChipDefaults(b);
}

TEST(PixelPairs, OverlappingItsOwnSourceAsIfCopiedFirst) {
  struct Shift {
    int dx, dy;
    std::vector<uint32_t> reads, firsts;  // 0x30C of each row read, first point of each row
  };
  // One row down: the rows from the bottom up; one pixel right: each row from right to left.
  const Shift shifts[] = {
      {0, 1, {12 * 128 + 20, 11 * 128 + 20, 10 * 128 + 20}, {XYv(10, 13), XYv(10, 12), XYv(10, 11)}},
      {1, 0, {10 * 128 + 20}, {XYv(14, 10)}},
      {-1, -1, {10 * 128 + 20, 11 * 128 + 20, 12 * 128 + 20}, {XYv(9, 9), XYv(9, 10), XYv(9, 11)}},
  };
  for (const Shift& s : shifts) {
    BlitBoard b(16);
    const Surface screen = b.screen();
    std::mt19937 rng{uint32_t(s.dx + 5)};
    b.fill_random(screen, rng);
    const RefBrush brush = CountingBrush();
    RefImage want = b.image(screen);
    const RefImage before = want;
    RefCall rc;
    rc.slot = 11;
    rc.rop = 0xB8;
    rc.sx = 10, rc.sy = 10, rc.dx = 10 + s.dx, rc.dy = 10 + s.dy, rc.w = 4, rc.h = s.dy ? 3 : 1;
    rc.src = &before;
    rc.src_is_dest = true;
    rc.brush = &brush;
    RefBlit(16, want, rc);
    BlitBoard::Call c{screen.header, screen.header, b.brush(brush).ptr, b.drawmode(2, 0, 0)};
    c.rop = rc.rop;
    c.sx = rc.sx, c.sy = rc.sy, c.dx = rc.dx, c.dy = rc.dy, c.w = rc.w, c.h = rc.h;
    EXPECT_EQ(CallSlot(b, 7, c), 1u);
    EXPECT_EQ(Values(b, 4, 0x30C), s.reads) << s.dx << "," << s.dy;
    const std::vector<uint32_t> points = Values(b, 2, 0x400);
    std::vector<uint32_t> firsts;
    for (size_t i = 0; i < points.size(); i += 2) firsts.push_back(points[i]);
    EXPECT_EQ(firsts, s.firsts) << s.dx << "," << s.dy;
    // The halves of BounceBuffer alternate.
    const std::vector<uint32_t> halves = Values(b, 4, 0x310);
    for (size_t i = 0; i < halves.size(); ++i) EXPECT_EQ(halves[i], (i % 2 ? 0x3DF0u : 0u) + 20);
    ExpectSamePixels(b.image(screen), want, 16);
    ExpectChipDefaults(b);
  }
}

TEST(PixelPairs, SecondPixelMethodsBySourceKind) {
  for (bool mono : {false, true}) {
    BlitBoard b(16);
    const Surface screen = b.screen();
    const Surface src = b.make(Kind::Bitmap, 16, 2, mono ? 1 : 16);
    BlitBoard::Call c{screen.header, src.header, b.brush(CountingBrush()).ptr, b.drawmode(2, 0x1111, 0x2222)};
    c.rop = 0xB8;
    c.dx = 4, c.dy = 2, c.w = 6, c.h = 2;
    EXPECT_EQ(CallSlot(b, 7, c), 1u);
    // A memory source's first pair of a row continues on 0x600, its others and every pair of a
    // 1-bit source on 0x608.
    EXPECT_EQ(Values(b, 2, 0x604).size(), mono ? 0u : 2u);
    EXPECT_EQ(Values(b, 2, 0x60C).size(), mono ? 6u : 4u);
    EXPECT_EQ(Values(b, 6, 0x318), std::vector<uint32_t>(2, 0x55555555));
    if (mono) {
      EXPECT_EQ(Values(b, 2, 0x608), std::vector<uint32_t>(6, 0x2222));  // all bits 0
    }
    ExpectChipDefaults(b);
  }
}

// Which way a brush goes: "blit", "upload" or "expand" in one pass, or "pixels".
std::string WayOf(BlitBoard& b) {
  for (const sim::ChipEvent& e : b.rig().fifo.log().writes()) {
    if (e.method == 0 && e.value == 0x1100) return "pixels";
    if (e.subch == 7 && e.method == 0x308) return "blit";
    if (e.subch == 4 && e.method == 0x30C) return "upload";
    if (e.subch == 3 && e.method == 0x13FC) return "expand";
  }
  return "none";
}

TEST(BrushSorting, WhatEachBrushIsDrawnAs) {
  enum class S { Screen, Memory, Mono };
  struct Row {
    uint16_t style;
    uint8_t flags;
    S src;
    uint16_t bk_mode;
    bool fg_is_bk;
    const char* way;
  };
  const Row rows[] = {
      {0, 0x01, S::Screen, 2, false, "blit"},    {1, 0x01, S::Memory, 2, false, "upload"},
      {2, 0x00, S::Screen, 2, false, "blit"},    {2, 0x00, S::Screen, 1, true, "blit"},
      {2, 0x00, S::Screen, 1, false, "pixels"},  {2, 0x00, S::Memory, 1, false, "upload"},
      {1, 0x00, S::Mono, 2, false, "expand"},    {1, 0x00, S::Memory, 2, false, "pixels"},
      {1, 0x04, S::Screen, 1, false, "blit"},    {3, 0x04, S::Memory, 1, false, "upload"},
      {0, 0x00, S::Screen, 2, false, "pixels"},  {5, 0x00, S::Mono, 2, false, "pixels"},
  };
  for (const Row& r : rows) {
    BlitBoard b(16);
    const Surface screen = b.screen();
    Surface src = screen;
    if (r.src != S::Screen) src = b.make(Kind::Bitmap, 16, 4, r.src == S::Mono ? 1 : 16);
    RefBrush br = CountingBrush();
    br.style = r.style;
    br.flags = r.flags;
    br.fg = 0x1234;
    br.bg = 0x0777;
    BlitBoard::Call c{screen.header, src.header, b.brush(br).ptr,
                      b.drawmode(r.bk_mode, r.fg_is_bk ? 0x1234 : 0x4321, 0x5555)};
    c.rop = 0xB8;
    c.sx = 0, c.sy = 0, c.dx = 20, c.dy = 10, c.w = 5, c.h = 3;
    EXPECT_EQ(CallSlot(b, 7, c), 1u);
    EXPECT_EQ(WayOf(b), r.way) << "style " << r.style << " flags " << int(r.flags) << " src "
                               << int(r.src) << " bkmode " << r.bk_mode;
    ExpectChipDefaults(b);
  }
}

TEST(BrushSorting, ColoursOfTheOnePassWays) {
  BlitBoard b(16);
  const Surface screen = b.screen();
  RefBrush br;
  br.style = 2;
  br.fg = 0x1234;
  br.bg = 0x0777;
  const Brush brush = b.brush(br);
  BlitBoard::Call c{screen.header, screen.header, brush.ptr, b.drawmode(1, 0x1234, 0)};
  c.rop = 0xB8;
  c.sx = 0, c.sy = 0, c.dx = 20, c.dy = 10, c.w = 5, c.h = 3;
  // A transparent hatch whose colour is the background: one pass, both colours drawn.
  EXPECT_EQ(CallSlot(b, 7, c), 1u);
  EXPECT_EQ(Values(b, 6, 0x314), std::vector<uint32_t>{0x1234 | 0x8000});
  EXPECT_EQ(Values(b, 6, 0x310), std::vector<uint32_t>{0x0777 | 0x8000});
  // From memory the same brush keeps the destination under its 0 bits, and the opaque black
  // comes back afterwards.
  c.src = b.make(Kind::Bitmap, 16, 4, 16).header;
  EXPECT_EQ(CallSlot(b, 7, c), 1u);
  EXPECT_EQ(Values(b, 6, 0x310), (std::vector<uint32_t>{0, 0x8000}));
  // A style-1 brush with flag 0 is one solid colour.
  br.style = 1;
  br.flags = 1;
  br.colour[0][0] = 0x0246;
  c.brush = b.brush(br).ptr;
  EXPECT_EQ(CallSlot(b, 7, c), 1u);
  EXPECT_EQ(Values(b, 6, 0x310), (std::vector<uint32_t>{0x0246 | 0x8000, 0x8000}));
  EXPECT_EQ(Values(b, 6, 0x314), std::vector<uint32_t>{0x0246 | 0x8000});
}

TEST(HwBitBltSrcPat, Refusals) {
  BlitBoard b(16);
  const Surface screen = b.screen();
  RefBrush style9;
  style9.style = 9;
  BlitBoard::Call c{screen.header, {}, b.brush(CountingBrush()).ptr, b.drawmode(2, 0, 0)};
  c.rop = 0xB8;
  c.w = 4, c.h = 4;
  EXPECT_EQ(CallSlot(b, 7, c), 0u);  // no source
  c.src = screen.header;
  c.brush = {};
  EXPECT_EQ(CallSlot(b, 7, c), 0u);  // no brush
  c.sx = -4;
  EXPECT_EQ(CallSlot(b, 7, c), 1u);  // clipped away before the brush is looked at
  c.sx = 0;
  c.brush = b.brush(style9).ptr;
  EXPECT_EQ(CallSlot(b, 7, c), 0u);
  c.brush = b.brush(CountingBrush()).ptr;
  c.src = b.make(Kind::Bitmap, 8, 8, 4).header;
  EXPECT_EQ(CallSlot(b, 7, c), 0xFFFFFFFFu);
  EXPECT_TRUE(b.rig().fifo.log().events().empty());
}

}  // namespace
}  // namespace kz::gen1::test
