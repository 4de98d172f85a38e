// The colour-expansion objects 0x1400 and 0x1900 in the engine model, written to directly
// through the FIFO after a real set-up: packed glyph bits, glyphs of 8-pixel columns, the glyph
// clip and colour, rows of the expansion methods, the alpha of the blending format, and that
// neither the raster operation nor the clip object touches them.
#include <gtest/gtest.h>

#include "cores/gen1/core.h"
#include "sim/chip/gen1_expansion.h"
#include "sim/machine/fault.h"
#include "sim/rig.h"

namespace kz::sim {
namespace {

uint32_t XY(int x, int y) { return uint16_t(x) | uint32_t(uint16_t(y)) << 16; }

template <int Bits>
struct Board {
  Rig rig{HostConfig{.width = 48, .height = 24, .bpp = uint8_t(Bits)}};
  LinearMemory& mem = rig.m.mem;
  Board() {
    rig.load<gen1::Core<Bits>>();
    rig.host.setup();
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 48; ++x) put(x, y, 0x11);
    // A raster operation and a clip object that would change or hide everything.
    w(1, 0x300, 0x00);
    w(0, 0x300, XY(40, 20));
    w(0, 0x304, XY(1, 1));
  }
  void w(uint8_t subch, uint16_t method, uint32_t value) {
    mem.read16(rig.fifo.base() + subch * ChannelFifo::kWindow + ChannelFifo::kFreeSpace);
    mem.write32(rig.fifo.base() + subch * ChannelFifo::kWindow + method, value);
  }
  uint32_t at(int x, int y) const { return rig.host.vram_base() + uint32_t(y) * rig.host.pitch() + uint32_t(x) * (Bits / 8); }
  uint32_t get(int x, int y) {
    rig.chip_idle();
    return Bits == 8 ? mem.read8(at(x, y)) : Bits == 16 ? mem.read16(at(x, y)) : mem.read32(at(x, y));
  }
  void put(int x, int y, uint32_t v) {
    rig.chip_idle();
    if (Bits == 8) mem.write8(at(x, y), uint8_t(v));
    else if (Bits == 16) mem.write16(at(x, y), uint16_t(v));
    else mem.write32(at(x, y), v);
  }
  void glyph_clip(int l, int t, int r, int b) {
    w(5, 0xBEC, XY(l, t));
    w(5, 0xBF0, XY(r, b));
  }
};

// Bits of a packed stream, bit i at byte i / 8, most significant bit first; the dwords.
std::vector<uint32_t> Pack(const std::vector<int>& bits) {
  std::vector<uint32_t> out((bits.size() + 31) / 32);
  for (size_t i = 0; i < bits.size(); ++i)
    if (bits[i]) out[i / 32] |= 1u << (8 * (i % 32 / 8) + 7 - i % 8);
  return out;
}

TEST(Gen1Expansion, GlyphBitsArePackedRowsInTheGlyphColour) {
  Board<16> b;
  b.glyph_clip(0, 0, 48, 24);
  b.w(5, 0xBF4, 0x8000 | 0x03E0);
  b.w(5, 0xBF8, XY(5, 3));
  b.w(5, 0xBFC, XY(10, 4));
  const std::vector<int> bits = {1, 0, 0, 0, 1,  //
                                 0, 1, 0, 1, 0,  //
                                 0, 0, 1, 0, 0};
  for (uint32_t d : Pack(bits)) b.w(5, 0xC00, d);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x)
      EXPECT_EQ(b.get(10 + x, 4 + y), bits[size_t(y * 5 + x)] ? 0x03E0u : 0x11u) << x << "," << y;
  EXPECT_EQ(b.get(15, 4), 0x11u);
  // A dword that begins past the glyph's 15 bits.
  EXPECT_THROW(b.w(5, 0xC04, 0xFFFFFFFF), Fault);
}

TEST(Gen1Expansion, TheGlyphClipCutsAndAnUnmarkedColourDrawsNothing) {
  Board<32> b;
  b.glyph_clip(12, 5, 14, 6);  // two pixels of the glyph's second row
  b.w(5, 0xBF4, 0xFF000000 | 0x123456);
  b.w(5, 0xBF8, XY(4, 2));
  b.w(5, 0xBFC, XY(11, 4));
  b.w(5, 0xC08, 0xFF);  // all eight bits
  for (int y = 4; y < 6; ++y)
    for (int x = 11; x < 15; ++x)
      EXPECT_EQ(b.get(x, y), (y == 5 && (x == 12 || x == 13)) ? 0x123456u : 0x11u) << x << "," << y;
  b.glyph_clip(0, 0, 48, 24);
  b.w(5, 0xBF4, 0x00654321);
  b.w(5, 0xBFC, XY(0, 0));
  b.w(5, 0xC00, 0xFF);
  EXPECT_EQ(b.get(0, 0), 0x11u);
}

TEST(Gen1Expansion, ColumnGlyphsTakeTilesOfTheSizeSent) {
  Board<8> b;
  b.glyph_clip(0, 0, 48, 24);
  b.w(5, 0xBF4, 0xFF00 | 0x42);
  // 12 wide, 2 high, in columns of 8: bytes of column 0 (rows 0, 1), then of column 1.
  b.w(5, 0x13F4, XY(8, 2));
  b.w(5, 0x13F8, XY(12, 2));
  b.w(5, 0x13FC, XY(20, 10));
  b.w(5, 0xC00, 0x80 | 0x01 << 8 | 0xF0 << 16 | 0x1F << 24);  // the last column's low bits are past 12
  const int want[2][12] = {{1, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1}, {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 12; ++x) EXPECT_EQ(b.get(20 + x, 10 + y), want[y][x] ? 0x42u : 0x11u) << x << "," << y;
  EXPECT_EQ(b.get(32, 10), 0x11u);
  EXPECT_EQ(b.rig.engine.model<ExpansionModel>(kExpansionHandle)->glyphs(), 1u);
}

TEST(Gen1Expansion, ExpansionRowsUseTwoColoursWithoutTheRasterOperation) {
  Board<16> b;
  b.w(5, 0x13E4, XY(0, 0));
  b.w(5, 0x13E8, XY(46, 23));
  b.w(5, 0x13EC, 0x8000 | 0x001F);  // 0 bits
  b.w(5, 0x13F0, 0x7C00);           // 1 bits, unmarked: left alone
  b.w(5, 0x13F4, XY(32, 2));
  b.w(5, 0x13F8, XY(3, 2));
  b.w(5, 0x13FC, XY(44, 2));
  b.w(5, 0x1400, 0x40);   // row 0: 0 1 0
  b.w(5, 0x1404, 0xA0);   // row 1: 1 0 1
  EXPECT_THROW(b.w(5, 0x1408, 0), Fault);
  EXPECT_EQ(b.get(44, 2), 0x1Fu);
  EXPECT_EQ(b.get(45, 2), 0x11u);
  EXPECT_EQ(b.get(46, 2), 0x11u);  // outside the expansion's clip
  EXPECT_EQ(b.get(44, 3), 0x11u);
  EXPECT_EQ(b.get(45, 3), 0x1Fu);
  EXPECT_EQ(b.get(46, 3), 0x11u);
}

TEST(Gen1Expansion, TheBlendingFormatWeighsColourAndDestinationByAlpha) {
  Board<16> b;
  b.put(3, 3, 0x7FFF);  // white
  b.w(5, 0x000, kBlendExpansionHandle);
  b.glyph_clip(0, 0, 48, 24);
  // Black at alpha 0x80: each 5-bit channel of white (255) becomes (255 * 127 + 127) / 255 = 127.
  b.w(5, 0xBF4, 0x80000000);
  b.w(5, 0xBF8, XY(2, 1));
  b.w(5, 0xBFC, XY(3, 3));
  b.w(5, 0xC00, 0xC0);
  const uint32_t c = 127 >> 3;
  EXPECT_EQ(b.get(3, 3), c << 10 | c << 5 | c);
  // The background 0x11: blue 17 of 31, 140 in 8 bits, (140 * 127 + 127) / 255 = 70, 8 in 5 bits.
  EXPECT_EQ(b.get(4, 3), 8u);
  // Alpha 0 leaves the destination.
  b.w(5, 0xBF4, 0x00FFFFFF);
  b.w(5, 0xBFC, XY(10, 10));
  b.w(5, 0xC00, 0xC0);
  EXPECT_EQ(b.get(10, 10), 0x11u);
}

TEST(Gen1Expansion, DataWithNothingBegunAndAFormatThatDoesNotFitAreFaults) {
  Board<32> b;
  EXPECT_THROW(b.w(5, 0xC00, 1), Fault);
  EXPECT_THROW(b.w(5, 0x1400, 1), Fault);
  b.w(5, 0x300, 0);  // 16-bit colours onto 32-bit pixels
  EXPECT_THROW(b.w(5, 0xBFC, 0), Fault);
}

}  // namespace
}  // namespace kz::sim
