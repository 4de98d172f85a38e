// The chip entries' method writes for the edge cases of their design, transcribed from it: the
// cleared screen, the destination surface switched to a device bitmap and back, an upload from
// an odd x, a 1-bit source wider than 32 bits, the doubling copies of a PATCOPY colour brush, a
// transparent hatch, span lists with a solid and a colour brush, and short rows drawn pixel by
// pixel; and what each leaves on the screen.
#include <gtest/gtest.h>

#include <random>

#include "tests/gen1/hw_blit_fixture.h"

namespace kz::gen1::test {
namespace {

TEST(ClearScreen, FillsTheVisibleScreenWithBlack) {
  BlitBoard b(16, 1024, 768);
  const Surface s = b.screen();
  b.put(s, 0, 0, 0x1234);
  b.put(s, 1023, 767, 0x4321);
  b.rig().fifo.log().clear();
  EXPECT_EQ(b.rig().host.call(47, {}), 1u);
  const Stream want = {W(2, 0x308, 2048), W(2, 0x30C, 0),       W(1, 0x300, 0x00),
                       W(3, 0x3FC, 0),    W(3, 0x400, 0),       W(3, 0x404, 1024u << 16 | 768)};
  EXPECT_EQ(Writes(b), want);
  EXPECT_EQ(b.get(s, 0, 0), 0u);
  EXPECT_EQ(b.get(s, 1023, 767), 0u);
  ExpectChipDefaults(b);
}

TEST(HwBitBltDst, DestinationSurfaceOnlyForDeviceBitmaps) {
  for (int bits : {16, 32}) {
    BlitBoard b(bits);
    const Surface dev = b.device(40, 30, 0x20000);
    const Surface screen = b.screen();
    BlitBoard::Call c;
    c.rop = 0xAA;
    c.dest = screen.header;
    c.dx = 3, c.dy = 4, c.w = 10, c.h = 5;
    EXPECT_EQ(CallSlot(b, 4, c), 1u);
    EXPECT_TRUE(b.rig().fifo.log().events().empty()) << "DSTCOPY touches nothing";

    c.rop = 0x55;
    EXPECT_EQ(CallSlot(b, 4, c), 1u);
    Stream draw = {W(1, 0x300, 0x55), W(3, 0x3FC, 0), W(3, 0x400, XYv(4, 3)), W(3, 0x404, XYv(5, 10))};
    if (bits == 16) draw.push_back(kFence);
    EXPECT_EQ(Writes(b), draw) << bits;

    const uint32_t before = b.get(dev, 3, 4);
    c.dest = dev.header;
    EXPECT_EQ(CallSlot(b, 4, c), 1u);
    Stream want = {W(2, 0x308, dev.width_bytes), W(2, 0x30C, 0x20000)};
    Append(want, draw);
    Append(want, {W(2, 0x308, b.rig().host.pitch()), W(2, 0x30C, 0)});
    EXPECT_EQ(Writes(b), want) << bits;
    EXPECT_EQ(b.get(dev, 3, 4) & PixelMaskOf(bits), ~before & PixelMaskOf(bits));
    ExpectChipDefaults(b);
  }
}

// A 16-bit source of 16 (or 15) pixels a row and two rows, each pixel its own value.
Surface CountingSource(BlitBoard& b, int w) {
  const Surface src = b.make(Kind::Bitmap, w, 2, 16);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < w; ++x) b.put(src, x, y, uint32_t(0x100 * (y + 1) + x));
  return src;
}
uint32_t Pair(int y, int x) { return uint32_t(0x100 * (y + 1) + x) | uint32_t(0x100 * (y + 1) + x + 1) << 16; }

TEST(HwBitBltSrc, UploadFromAnOddX) {
  for (int width : {16, 15}) {
    BlitBoard b(16);
    const Surface screen = b.screen();
    b.put(screen, 19, 3, 0x7777);
    const Surface src = CountingSource(b, width);
    BlitBoard::Call c{screen.header, src.header, {}, b.drawmode(2, 0, 0)};
    c.rop = 0xCC;
    c.sx = 5, c.sy = 0, c.dx = 20, c.dy = 3, c.w = 10, c.h = 2;
    EXPECT_EQ(CallSlot(b, 5, c), 1u);
    // 12 pixels a row from pixel 4, drawn 11 wide from x 19; the clip cuts the first one.
    Stream want = {W(2, 0x308, b.rig().host.pitch()), W(2, 0x30C, 0), W(1, 0x300, 0xCC),
                   W(0, 0x300, XYv(20, 3)),           W(0, 0x304, XYv(10, 2)),
                   W(4, 0x304, XYv(19, 3)),           W(4, 0x308, XYv(11, 2)),
                   W(4, 0x30C, XYv(12, 2))};
    for (int y = 0; y < 2; ++y) {
      // A source 15 wide: the first row's last dword reads on into the next row (its first
      // pixel), the last row's holds pixel 14 alone.
      const int pairs = width == 15 && y == 1 ? 5 : 6;
      for (int k = 0; k < pairs; ++k) {
        const uint32_t v = width == 15 && k == 5 ? 0x10E | 0x200 << 16 : Pair(y, 4 + 2 * k);
        want.push_back(W(4, k % 2 ? 0x404 : 0x400, v));
      }
      if (pairs == 5) want.push_back(W(4, 0x400, 0x200 + 14));
    }
    Append(want, {W(0, 0x300, 0), W(0, 0x304, 0x40000800)});
    EXPECT_EQ(Writes(b), want) << width;
    EXPECT_EQ(b.get(screen, 19, 3), 0x7777u);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 10; ++x) EXPECT_EQ(b.get(screen, 20 + x, 3 + y), uint32_t(0x100 * (y + 1) + 5 + x));
    ExpectChipDefaults(b);
  }
}

TEST(HwBitBltSrc, OneBitSourceOf33BitsARow) {
  BlitBoard b(16);
  const Surface screen = b.screen();
  const Surface src = b.make(Kind::Bitmap, 40, 2, 1);  // 6 bytes a row
  for (uint32_t i = 0; i < 12; ++i) b.mem().write8(src.base + i, uint8_t(0x11 * (i + 1)));
  BlitBoard::Call c{screen.header, src.header, {}, b.drawmode(2, 0x1234, 0x4321)};
  c.rop = 0xCC;
  c.sx = 3, c.sy = 0, c.dx = 10, c.dy = 5, c.w = 30, c.h = 2;
  EXPECT_EQ(CallSlot(b, 5, c), 1u);
  const Stream want = {
      W(2, 0x308, b.rig().host.pitch()), W(2, 0x30C, 0), W(1, 0x300, 0xCC),
      W(3, 0x13E4, XYv(10, 5)), W(3, 0x13E8, XYv(40, 7)), W(3, 0x13EC, 0x4321 | 0x8000),
      W(3, 0x13F0, 0x1234 | 0x8000), W(3, 0x13F4, XYv(64, 2)), W(3, 0x13F8, XYv(33, 2)),
      W(3, 0x13FC, XYv(7, 5)),
      // Row 0 in whole dwords (its second reaches into row 1), row 1 ends with its fifth byte.
      W(3, 0x1400, 0x44332211), W(3, 0x1400, 0x88776655), W(3, 0x1400, 0xAA998877), W(3, 0x1400, 0xBB)};
  EXPECT_EQ(Writes(b), want);
  // Bit 1 is the background colour, bit 0 the text colour; the first three bits are cut.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 30; ++x) {
      const int bit = 3 + x;
      const bool one = b.mem().read8(src.base + uint32_t(6 * y + bit / 8)) >> (7 - bit % 8) & 1;
      EXPECT_EQ(b.get(screen, 10 + x, 5 + y), one ? 0x1234u : 0x4321u) << x << "," << y;
    }
  EXPECT_EQ(b.get(screen, 9, 5), 0u);
}

TEST(HwBitBltSrc, SourceClippingAndRefusals) {
  BlitBoard b(16);
  const Surface screen = b.screen();
  BlitBoard::Call c{screen.header, screen.header, {}, b.drawmode(2, 0, 0)};
  c.rop = 0xCC;
  c.sx = -3, c.sy = 2, c.dx = 10, c.dy = 4, c.w = 8, c.h = 3;
  EXPECT_EQ(CallSlot(b, 5, c), 1u);
  const Stream want = {Bind(2, 0x1F05), W(2, 0x308, 128), W(2, 0x30C, 0), Bind(2, 0x1F00),
                       W(2, 0x308, 128), W(2, 0x30C, 0), Bind(7, 0x1700), W(1, 0x300, 0xCC),
                       W(7, 0x300, XYv(0, 2)), W(7, 0x304, XYv(13, 4)), W(7, 0x308, XYv(5, 3)),
                       kFence};
  EXPECT_EQ(Writes(b), want);
  EXPECT_EQ(b.hw(hwinfo::kSubch7Handle), 0x1700u);

  c.sx = -8;  // nothing of the source is left
  EXPECT_EQ(CallSlot(b, 5, c), 1u);
  EXPECT_TRUE(Writes(b).empty());
  c.src = {};
  EXPECT_EQ(CallSlot(b, 5, c), 0u);
  c.src = b.make(Kind::Bitmap, 8, 8, 4).header;
  c.sx = 0;
  EXPECT_EQ(CallSlot(b, 5, c), 0xFFFFFFFFu);
  EXPECT_TRUE(Writes(b).empty());
  ExpectChipDefaults(b);
}

TEST(HwBitBltSrc, BottomUpSourceStartsAtItsLastMemoryRow) {
  BlitBoard b(16);
  const Surface screen = b.screen();
  const Surface src = b.make(Kind::DibBottom, 4, 3, 16);  // 8 bytes a row, row 0 stored last
  for (uint32_t i = 0; i < 12; ++i) b.mem().write16(src.base + 2 * i, uint16_t(0x10 + i));
  BlitBoard::Call c{screen.header, src.header, {}, b.drawmode(2, 0, 0)};
  c.rop = 0xCC;
  c.dx = 2, c.dy = 2, c.w = 4, c.h = 1;
  EXPECT_EQ(CallSlot(b, 5, c), 1u);
  // Memory row 2 (the last) holds row 0: pixels 0x18 to 0x1B.
  const Stream rows = {W(4, 0x400, 0x18 | 0x19 << 16), W(4, 0x404, 0x1A | 0x1B << 16)};
  const Stream all = Writes(b);
  ASSERT_GE(all.size(), 10u);
  EXPECT_EQ(Stream(all.begin() + 8, all.begin() + 10), rows);
}

// Pixels (x, y), (x + 1, y), ... of the counting brush, two a dword, in bursts that each start
// at 0x400: the whole row in one (a tile row), or 8, 4, then 1 to 3 dwords (an uploaded row).
Stream TileRow(int x, int y, int pixels, bool whole = true) {
  Stream s;
  const int dwords = pixels / 2;
  int in_burst = 0, burst = 0, left = dwords;
  for (int i = 0; i < dwords; ++i) {
    if (in_burst == burst) {
      burst = whole ? dwords : left >= 8 ? 8 : left >= 4 ? 4 : left;
      in_burst = 0;
    }
    const uint32_t a = uint32_t(0x100 * (y & 7) + ((x + 2 * i) & 7)),
                   d = uint32_t(0x100 * (y & 7) + ((x + 2 * i + 1) & 7));
    s.push_back(W(4, uint16_t(0x400 + 4 * in_burst), a | d << 16));
    ++in_burst;
    --left;
  }
  return s;
}

TEST(HwBitBltPat, PatCopyDoublesItsTile) {
  BlitBoard b(16);
  const Surface screen = b.screen();
  const RefBrush br = CountingBrush();
  BlitBoard::Call c{screen.header, {}, b.brush(br).ptr, b.drawmode(2, 0, 0)};
  c.rop = 0xF0;
  c.dx = 5, c.dy = 4, c.w = 20, c.h = 20;
  EXPECT_EQ(CallSlot(b, 6, c), 1u);
  Stream want = {W(1, 0x300, 0xCC),     W(0, 0x300, XYv(5, 4)), W(0, 0x304, XYv(20, 20)),
                 Bind(2, 0x1F05),       W(2, 0x308, 128),       W(2, 0x30C, 0),
                 Bind(2, 0x1F00),       Bind(7, 0x1700),        W(4, 0x304, XYv(5, 4)),
                 W(4, 0x308, XYv(8, 8)), W(4, 0x30C, XYv(8, 8))};
  for (int r = 0; r < 8; ++r) Append(want, TileRow(5, 4 + r, 8));
  // 8 x 8 right, 16 x 8 below, 16 x 16 right, 32 x 16 below, then 32 x 32 and 64 x 32 that the
  // clip cuts whole; both sizes then pass 40.
  const int copies[][4] = {{13, 4, 8, 8},   {5, 12, 16, 8},  {21, 4, 16, 16},
                           {5, 20, 32, 16}, {37, 4, 32, 32}, {5, 36, 64, 32}};
  for (const auto& k : copies)
    Append(want, {W(7, 0x300, XYv(5, 4)), W(7, 0x304, XYv(k[0], k[1])), W(7, 0x308, XYv(k[2], k[3]))});
  Append(want, {W(0, 0x300, 0), W(0, 0x304, 0x40000800)});
  EXPECT_EQ(Writes(b), want);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) {
      const bool in = x >= 5 && x < 25 && y >= 4 && y < 24;
      EXPECT_EQ(b.get(screen, x, y), in ? uint32_t(0x100 * (y & 7) + (x & 7)) : 0u) << x << "," << y;
    }
  ExpectChipDefaults(b);
}

TEST(HwBitBltPat, PatCopyThreeWideUploadsAFourWideTile) {
  BlitBoard b(16);
  const Surface screen = b.screen();
  BlitBoard::Call c{screen.header, {}, b.brush(CountingBrush()).ptr, b.drawmode(2, 0, 0)};
  c.rop = 0xF0;
  c.dx = 6, c.dy = 1, c.w = 3, c.h = 2;
  EXPECT_EQ(CallSlot(b, 6, c), 1u);
  Stream want = {W(1, 0x300, 0xCC), W(4, 0x304, XYv(6, 1)), W(4, 0x308, XYv(3, 2)), W(4, 0x30C, XYv(4, 2))};
  Append(want, TileRow(6, 1, 4));
  Append(want, TileRow(6, 2, 4));
  EXPECT_EQ(Writes(b), want);
  EXPECT_EQ(b.get(screen, 9, 1), 0u);
  EXPECT_EQ(b.get(screen, 8, 2), uint32_t(0x200 + 0));
}

TEST(HwBitBltPat, TransparentHatchLeavesItsZeroBits) {
  BlitBoard b(16);
  const Surface screen = b.screen();
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) b.put(screen, x, y, 0x0F0F);
  RefBrush br;
  br.style = 2;
  br.fg = 0x1234;
  br.bg = 0x4321;
  const uint8_t rows[8] = {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81};
  std::copy(std::begin(rows), std::end(rows), br.mask_rows);
  BlitBoard::Call c{screen.header, {}, b.brush(br).ptr, b.drawmode(1, 0, 0)};
  c.rop = 0xF0;
  c.w = 8, c.h = 8;
  EXPECT_EQ(CallSlot(b, 6, c), 1u);
  const Stream want = {W(6, 0x308, 0),          W(6, 0x318, 0x18244281), W(6, 0x31C, 0x81422418),
                       W(6, 0x314, 0x1234 | 0x8000), W(6, 0x310, 0),      W(1, 0x300, 0xF0),
                       W(3, 0x3FC, 0),          W(3, 0x400, 0),          W(3, 0x404, XYv(8, 8)),
                       W(6, 0x310, 0x8000),     kFence};
  EXPECT_EQ(Writes(b), want);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(b.get(screen, x, y), rows[y] >> (7 - x) & 1 ? 0x1234u : 0x0F0Fu) << x << "," << y;
}

TEST(HwBitBltPat, SolidAndMonochromeFlagsTogetherDrawTheSolidColour) {
  BlitBoard b(16);
  const Surface screen = b.screen();
  RefBrush br;
  br.flags = 0x05;
  br.style = 3;
  br.colour[0][0] = 0x2345;
  br.mono_rows[0] = 0x80;
  const Brush brush = b.brush(br);
  BlitBoard::Call c{screen.header, {}, brush.ptr, b.drawmode(1, 0x1111, 0x2222)};
  c.rop = 0xF0;
  c.w = 4, c.h = 2;
  EXPECT_EQ(CallSlot(b, 6, c), 1u);
  const Stream want = {W(1, 0x300, 0xCC), W(3, 0x3FC, 0x2345), W(3, 0x400, 0), W(3, 0x404, XYv(2, 4)), kFence};
  EXPECT_EQ(Writes(b), want);
  EXPECT_EQ(b.get(screen, 3, 1), 0x2345u);
  // The DRAWMODE's colours went into the brush, made equal (row 0 is not 0: the background's).
  EXPECT_EQ(b.mem().read32(brush.linear + 0x04), 0x1111u);
  EXPECT_EQ(b.mem().read32(brush.linear + 0x0A), 0x1111u);
}

TEST(HwBitBltPat, Refusals) {
  BlitBoard b(16);
  const Surface screen = b.screen();
  BlitBoard::Call c{screen.header, {}, {}, b.drawmode(2, 0, 0)};
  c.rop = 0xF0;
  c.w = 4, c.h = 4;
  EXPECT_EQ(CallSlot(b, 6, c), 0u);
  for (uint16_t style : {1, 9}) {
    RefBrush br;
    br.style = style;
    c.brush = b.brush(br).ptr;
    EXPECT_EQ(CallSlot(b, 6, c), 0u) << style;
  }
  c.brush = b.brush(CountingBrush()).ptr;
  c.w = -4;
  EXPECT_EQ(CallSlot(b, 6, c), 1u);
  EXPECT_TRUE(b.rig().fifo.log().events().empty());
}

// Output's span list in the host scratch buffer: clip (2, 1)-(30, 20); row 0 above the clip;
// rows 3 to 7 with spans left of, across, right of the clip, empty and inside; row 15 across
// the left edge.
uint32_t PutSpanList(BlitBoard& b) {
  return PutSpanList(b, {2, 1, 30, 20, 0, 1, 3, 5, 3, 5, 0, 10, 5, 40, 31, 35, 4, 4, 6, 9, 15, 1, 1, 3});
}

TEST(HwBitBltPat, SpanListWithASolidBrush) {
  BlitBoard b(16);
  const Surface screen = b.screen();
  RefBrush br;
  br.flags = 1;
  br.colour[0][0] = 0x1357;
  BlitBoard::Call c{screen.header, sim::FarPtr16::from_dword(PutSpanList(b)), b.brush(br).ptr,
                    b.drawmode(2 | 8, 0, 0)};
  c.rop = 0xF0;
  EXPECT_EQ(CallSlot(b, 6, c), 1u);
  Stream want = {W(1, 0x300, 0xCC), W(3, 0x7F4, XYv(2, 1)), W(3, 0x7F8, XYv(30, 20)), W(3, 0x7FC, 0x1357)};
  const int spans[][3] = {{3, 5, 0}, {0, 10, 3}, {5, 40, 4}, {31, 35, 5}, {4, 4, 6}, {6, 9, 7}, {1, 3, 15}};
  for (const auto& s : spans) Append(want, {W(3, 0x800, XYv(s[0], s[2])), W(3, 0x804, XYv(s[1], s[2] + 1))});
  want.push_back(W(6, 0x310, 0x8000));
  EXPECT_EQ(Writes(b), want);
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 64; ++x) {
      bool in = false;
      for (const auto& s : spans) in |= y == s[2] && x >= std::max(s[0], 2) && x < std::min(s[1], 30) && y >= 1;
      EXPECT_EQ(b.get(screen, x, y), in ? 0x1357u : 0u) << x << "," << y;
    }
  ExpectChipDefaults(b);
}

TEST(HwBitBltPat, SpanListWithAColourBrush) {
  BlitBoard b(16);
  const Surface screen = b.screen();
  BlitBoard::Call c{screen.header, sim::FarPtr16::from_dword(PutSpanList(b)), b.brush(CountingBrush()).ptr,
                    b.drawmode(2 | 8, 0, 0)};
  c.rop = 0xF0;
  EXPECT_EQ(CallSlot(b, 6, c), 1u);
  Stream want = {W(0, 0x300, XYv(2, 1)), W(0, 0x304, XYv(28, 19)), W(1, 0x300, 0xCC),
                 W(4, 0x304, XYv(2, 1)), W(4, 0x308, XYv(28, 19)), W(4, 0x30C, XYv(28, 19))};
  // Each span cut to [2, 30) and to rows [1, 20) (the one on row 0 is left out): sent as an image
  // of the clip's height with one row of pixels.
  const int cut[][3] = {{3, 5, 0}, {2, 10, 3}, {5, 30, 4}, {6, 9, 7}, {2, 3, 15}};
  for (const auto& s : cut) {
    if (s[2] < 1) continue;
    const int w = s[1] - s[0], even = (w + 1) & ~1;
    Append(want, {W(4, 0x304, XYv(s[0], s[2])), W(4, 0x308, XYv(w, 19)), W(4, 0x30C, XYv(even, 19))});
    Append(want, TileRow(s[0], s[2], even, false));
  }
  Append(want, {W(0, 0x300, 0), W(0, 0x304, 0x40000800)});
  EXPECT_EQ(Writes(b), want);
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 64; ++x) {
      bool in = false;
      for (const auto& s : cut) in |= y == s[2] && y >= 1 && x >= s[0] && x < s[1];
      EXPECT_EQ(b.get(screen, x, y), in ? uint32_t(0x100 * (y & 7) + (x & 7)) : 0u) << x << "," << y;
    }
  ExpectChipDefaults(b);
}

}  // namespace
}  // namespace kz::gen1::test
