// What the chip entries do only in one build: the 32-bit build's processor copy of SRCCOPY from
// memory (once the FIFO is empty, cut to the chip's clip and to video memory), and the 8-bit
// build's surface order, colour translation, three-colour brushes, aligned brush rows in span
// lists and its PATCOPY tiles and pieces.
#include <gtest/gtest.h>

#include <random>

#include "cores/common/host_shared_block.h"
#include "tests/gen1/hw_blit_fixture.h"

namespace kz::gen1::test {
namespace {


Surface Counting(BlitBoard& b, int w, int h, int bpp) {
  const Surface s = b.make(Kind::Bitmap, w, h, bpp);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.put(s, x, y, uint32_t(0x10 * y + x + 1));
  return s;
}

TEST(ProcessorCopy32, WaitsForAnEmptyFifoThenCopies) {
  BlitBoard b(32);
  b.rig().fifo.set_policy(sim::ChannelFifo::Policy::Stingy);
  const Surface screen = b.screen();
  const Surface src = Counting(b, 8, 4, 32);
  BlitBoard::Call c{screen.header, src.header, {}, b.drawmode(2, 0, 0)};
  c.rop = 0xCC;
  c.sx = 1, c.sy = 1, c.dx = 5, c.dy = 6, c.w = 6, c.h = 3;
  EXPECT_EQ(CallSlot(b, 5, c), 1u);
  EXPECT_EQ(Writes(b), Stream{W(1, 0x300, 0xCC)});
  // The last free count read before the copy is the whole FIFO's.
  uint32_t last = 0;
  for (const sim::ChipEvent& e : b.rig().fifo.log().events())
    if (e.kind == sim::ChipEvent::FreeRead) last = e.value;
  EXPECT_EQ(last, 0x7Cu);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(b.get(screen, 5 + x, 6 + y), uint32_t(0x10 * (1 + y) + 1 + x + 1));
  EXPECT_EQ(b.get(screen, 4, 6), 0u);
  EXPECT_EQ(b.get(screen, 11, 6), 0u);
  ExpectChipDefaults(b);
}

TEST(ProcessorCopy32, CutToTheDestination) {
  BlitBoard b(32);
  const Surface screen = b.screen();
  const Surface src = Counting(b, 8, 4, 32);
  BlitBoard::Call c{screen.header, src.header, {}, b.drawmode(2, 0, 0)};
  c.rop = 0xCC;
  // Above and left of the surface: only what lies inside is copied, the source moving along.
  c.sx = 0, c.sy = 0, c.dx = -3, c.dy = -2, c.w = 6, c.h = 4;
  EXPECT_EQ(CallSlot(b, 5, c), 1u);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(b.get(screen, x, y), y < 2 && x < 3 ? uint32_t(0x10 * (2 + y) + 3 + x + 1) : 0u) << x << "," << y;
  // Nothing left of it after the cut: nothing is written.
  c.dx = -10, c.w = 5;
  EXPECT_EQ(CallSlot(b, 5, c), 1u);
  // Past the right edge of the 64-pixel screen: nothing wraps into the next line.
  c.dx = 62, c.dy = 0, c.w = 4, c.h = 1;
  EXPECT_EQ(CallSlot(b, 5, c), 1u);
  EXPECT_EQ(b.get(screen, 62, 0), 0x01u);
  EXPECT_EQ(b.get(screen, 63, 0), 0x02u);
  EXPECT_EQ(b.get(screen, 0, 1), uint32_t(0x10 * 3 + 3 + 1));  // still what the first copy put there
  // Past x 2047 of the surface: nothing at all.
  c.dx = 2046;
  EXPECT_EQ(CallSlot(b, 5, c), 1u);
  const uint32_t vram = b.rig().host.vram_base();
  EXPECT_EQ(b.mem().read32(vram + 2046 * 4), 0u);
  EXPECT_EQ(b.mem().read32(vram + 2047 * 4), 0u);
}

TEST(Build8, SurfaceOffsetFirstAndTranslatedUploads) {
  BlitBoard b(8);
  const uint32_t table = b.mem().read32(b.rig().host.host_shared() + core::hsb::kTranslateTable);
  for (uint32_t i = 0; i < 256; ++i) b.mem().write16(table + 2 * i, uint16_t(0xA500 | (255 - i)));
  b.mem().write8(b.rig().host.host_shared() + core::hsb::kTranslateActive, 1);
  b.mem().write16(b.rig().host.hw_info_block() + hwinfo::kVramLines, 4096);
  const Surface dev = b.device(40, 20, 0x20000);
  const Surface src = Counting(b, 12, 2, 8);
  BlitBoard::Call c{dev.header, src.header, {}, b.drawmode(2, 0, 0)};
  c.rop = 0xCC;
  c.sx = 2, c.sy = 0, c.dx = 9, c.dy = 3, c.w = 5, c.h = 2;
  EXPECT_EQ(CallSlot(b, 5, c), 1u);
  // Eight pixels a row from pixel 0, translated, as single dwords.
  auto row = [](int y, int from) {
    uint32_t d = 0;
    for (int k = 0; k < 4; ++k) d |= uint32_t(255 - (0x10 * y + from + k + 1)) << (8 * k);
    return d;
  };
  const Stream want = {W(2, 0x30C, 0x20000), W(2, 0x308, dev.width_bytes), W(1, 0x300, 0xCC),
                       W(0, 0x300, XYv(9, 3)), W(0, 0x304, XYv(5, 2)), W(4, 0x304, XYv(7, 3)),
                       W(4, 0x308, XYv(7, 2)), W(4, 0x30C, XYv(8, 2)), W(4, 0x400, row(0, 0)),
                       W(4, 0x400, row(0, 4)), W(4, 0x400, row(1, 0)), W(4, 0x400, row(1, 4)),
                       W(2, 0x30C, 0), W(2, 0x308, b.rig().host.pitch()), W(0, 0x300, 0),
                       W(0, 0x304, 0x40000800)};
  EXPECT_EQ(Writes(b), want);
  for (int x = 0; x < 5; ++x) EXPECT_EQ(b.get(dev, 9 + x, 3), 255u - (2 + x + 1)) << x;
  EXPECT_EQ(b.get(dev, 8, 3), 0u);
  ExpectChipDefaults(b);

  // A 1-bit source's colours go through the table too.
  const Surface mono = b.make(Kind::Bitmap, 16, 1, 1);
  c.src = mono.header;
  c.drawmode = b.drawmode(2, 0x07, 0x09);
  c.sx = 0, c.h = 1;
  EXPECT_EQ(CallSlot(b, 5, c), 1u);
  const Stream w = Writes(b);
  EXPECT_NE(std::find(w.begin(), w.end(), W(3, 0x13EC, 0xA500 | (255 - 9) | 0xFF00)), w.end());
  EXPECT_NE(std::find(w.begin(), w.end(), W(3, 0x13F0, 0xA500 | (255 - 7) | 0xFF00)), w.end());
}

TEST(Build8, ThreeColourBrushes) {
  BlitBoard b(8);
  const Surface screen = b.screen();
  RefBrush br;
  br.flags = 0x20;
  br.style = 3;
  br.priv = 0x10;
  br.bg = 0x22;      // c1
  br.dither = 0x33;  // c2
  const Brush brush = b.brush(br);
  b.mem().write8(brush.linear + 0x99, 0x11);  // c0
  // The pattern plane: rows 0 to 3 from the words at +0x30 and +0x34, 4 to 7 at +0x38, +0x3C.
  const uint8_t pat[8] = {0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F};
  const uint32_t pat_at[8] = {0x30, 0x31, 0x34, 0x35, 0x38, 0x39, 0x3C, 0x3D};
  for (int r = 0; r < 8; ++r) b.mem().write8(brush.linear + pat_at[r], pat[r]);
  // The second plane where the pattern has 0 bits only.
  for (int r = 0; r < 8; ++r) b.mem().write8(brush.linear + 0x8E + uint32_t(r), uint8_t(~pat[r] & 0xCC));
  BlitBoard::Call c{screen.header, {}, brush.ptr, b.drawmode(2, 0, 0)};
  c.rop = 0xF0;
  c.dx = 3, c.dy = 1, c.w = 10, c.h = 2;
  EXPECT_EQ(CallSlot(b, 6, c), 1u);
  const Stream head = {W(6, 0x308, 0),
                       W(6, 0x318, 0x0FF00FF0),
                       W(6, 0x31C, 0x0FF00FF0),
                       W(6, 0x310, (0x22 ^ 0x33) | 0xFF00),
                       W(6, 0x314, (0x11 ^ 0x33) | 0xFF00),
                       W(1, 0x300, 0x3C),
                       W(3, 0x13E4, XYv(3, 1)),
                       W(3, 0x13E8, XYv(13, 3)),
                       W(3, 0x13EC, (0x11 ^ 0x22 ^ 0x33) | 0xFF00),
                       W(3, 0x13F0, 0x22 | 0xFF00),
                       W(3, 0x13F4, XYv(32, 2)),
                       W(3, 0x13F8, XYv(13, 2)),
                       W(3, 0x13FC, XYv(0, 1)),
                       W(3, 0x1400, 0x01010101u * uint8_t(~pat[1] & 0xCC)),
                       W(3, 0x1400, 0x01010101u * uint8_t(~pat[2] & 0xCC))};
  EXPECT_EQ(Writes(b), head);
  // Each pixel one of the three colours: pattern bit -> c1, else plane bit -> c2, else c0.
  for (int y = 1; y < 3; ++y)
    for (int x = 3; x < 13; ++x) {
      const bool p = pat[y] >> (7 - x % 8) & 1, s = (~pat[y] & 0xCC) >> (7 - x % 8) & 1;
      EXPECT_EQ(b.get(screen, x, y), p ? 0x22u : s ? 0x33u : 0x11u) << x << "," << y;
    }
}

TEST(Build8, PatCopyTilesOnlyWhenBothExtentsPassEight) {
  BlitBoard b(8);
  const Surface screen = b.screen();
  RefBrush br;
  br.style = 4;
  for (int r = 0; r < 8; ++r)
    for (int k = 0; k < 8; ++k) br.colour[r][k] = uint32_t(8 * r + k);
  BlitBoard::Call c{screen.header, {}, b.brush(br).ptr, b.drawmode(2, 0, 0)};
  c.rop = 0xF0;
  c.dx = 2, c.dy = 3, c.w = 20, c.h = 4;
  EXPECT_EQ(CallSlot(b, 6, c), 1u);  // only wide: every row uploaded
  Stream w = Writes(b);
  EXPECT_EQ(w[0], W(1, 0x300, 0xCC));
  EXPECT_EQ(w[3], W(4, 0x30C, XYv(20, 4)));
  c.h = 12;
  EXPECT_EQ(CallSlot(b, 6, c), 1u);
  w = Writes(b);
  const auto tile = std::find(w.begin(), w.end(), W(4, 0x30C, XYv(8, 8)));
  ASSERT_NE(tile, w.end());
  EXPECT_EQ(*(tile - 1), W(4, 0x308, XYv(8, 8)));
  EXPECT_EQ(*(tile + 17), W(7, 0x300, XYv(2, 3)));  // 16 dwords, then the copies
  for (int y = 3; y < 15; ++y)
    for (int x = 2; x < 22; ++x) EXPECT_EQ(b.get(screen, x, y), uint32_t(8 * (y & 7) + (x & 7))) << x << "," << y;
  ExpectChipDefaults(b);
}

TEST(Build8, SpanListsAlignExtendedRowsAndCopyPatCopyPieces) {
  BlitBoard b(8);
  const Surface screen = b.screen();
  RefBrush br;
  br.flags = 0x20;
  br.priv = 0x20;  // a two-colour dither: the pattern object
  br.bg = 0x05;
  br.dither = 0x06;
  const uint8_t rows[8] = {0x81, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0xC0};
  std::copy(std::begin(rows), std::end(rows), br.mask_rows);
  const Brush brush = b.brush(br);
  b.mem().write8(brush.linear + 0x97, 3);  // horizontal alignment
  b.mem().write8(brush.linear + 0x98, 2);  // vertical alignment
  BlitBoard::Call c{screen.header, sim::FarPtr16::from_dword(PutSpanList(b, {0, 0, 64, 48, 2, 1, 3, 30})),
                    brush.ptr, b.drawmode(1 | 8, 0, 0)};
  c.rop = 0xF0;
  EXPECT_EQ(CallSlot(b, 6, c), 1u);
  uint64_t want = 0;
  for (int r = 0; r < 8; ++r) {
    const uint8_t old = rows[(r + 2) & 7];
    want |= uint64_t(uint8_t(old >> 3 | old << 5)) << (8 * r);
  }
  const Stream w = Writes(b);
  EXPECT_EQ(w[1], W(6, 0x318, uint32_t(want)));
  EXPECT_EQ(w[2], W(6, 0x31C, uint32_t(want >> 32)));
  EXPECT_EQ(w[3], W(6, 0x314, 0x06 | 0xFF00));
  // Opaque whatever the DRAWMODE says: the dword at +0x0A (the dither colour in its high word).
  EXPECT_EQ(w[4], W(6, 0x310, 0x00060005 | 0xFF00));

  // A PATCOPY colour brush: one 8-pixel piece at the span's start, copied along with widths 8
  // and then what is left.
  RefBrush colour;
  colour.style = 5;
  for (int r = 0; r < 8; ++r)
    for (int k = 0; k < 8; ++k) colour.colour[r][k] = uint32_t(0x40 + 8 * r + k);
  c.brush = b.brush(colour).ptr;
  c.src = sim::FarPtr16::from_dword(PutSpanList(b, {1, 1, 60, 40, 5, 1, 3, 30}));
  c.drawmode = b.drawmode(2 | 8, 0, 0);
  EXPECT_EQ(CallSlot(b, 6, c), 1u);
  const Stream s = Writes(b);
  const auto piece = std::find(s.begin(), s.end(), W(4, 0x304, XYv(3, 5)));
  ASSERT_NE(piece, s.end());
  const Stream tail(piece, s.end());
  const Stream expect = {W(4, 0x304, XYv(3, 5)), W(4, 0x308, XYv(8, 39)), W(4, 0x30C, XYv(8, 39)),
                         // Brush row 5 from column 3: 0x6B to 0x6F, then 0x68 to 0x6A.
                         W(4, 0x400, 0x6E6D6C6B), W(4, 0x404, 0x6A69686F),
                         W(7, 0x300, XYv(3, 5)), W(7, 0x304, XYv(11, 5)), W(7, 0x308, XYv(8, 1)),
                         W(7, 0x300, XYv(3, 5)), W(7, 0x304, XYv(19, 5)), W(7, 0x308, XYv(11, 1)),
                         W(0, 0x300, 0), W(0, 0x304, 0x40000800)};
  EXPECT_EQ(tail, expect);
  for (int x = 0; x < 40; ++x)
    EXPECT_EQ(b.get(screen, x, 5), x >= 3 && x < 30 ? uint32_t(0x40 + 8 * (5 & 7) + (x & 7)) : 0u) << x;
  ExpectChipDefaults(b);
}

}  // namespace
}  // namespace kz::gen1::test
