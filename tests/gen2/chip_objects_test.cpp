// The second generation's drawing objects in the chip model, driven by streams written into the
// ring by hand after set-up: the surfaces object's destination (pitch in the low half, offset at
// 0x30C), the rectangle object's rectangles and span lists, the pattern object's monochrome and
// colour patterns, the image objects (16-bit pixels of either format, indices through a colour
// table in host memory, monochrome expansion), and the faults a malformed pattern or a table
// outside its memory raises. The expected pixels are worked out
// from the objects' definitions.
#include <gtest/gtest.h>

#include <vector>

#include "cores/gen2/ring.h"
#include "sim/chip/gen2_rectangle.h"
#include "sim/machine/fault.h"
#include "tests/gen2/board2.h"

namespace kz::test {
namespace {

struct ChipBoard {
  Board2 b{16, sim::HostConfig{.width = 64, .height = 32}};
  ChipBoard() {
    b.setup();
    b.rig().chip_idle();
    for (uint32_t y = 0; y < 40; ++y)
      for (uint32_t x = 0; x < 64; ++x) b.mem().write16(b.host().vram_base() + y * 128 + 2 * x, 0x1111);
  }
  // Bursts {subchannel, method, data...} into the ring, published one by one.
  void send(std::initializer_list<std::vector<uint32_t>> bursts) {
    gen2::Ring r(b.rig().m, b.host().hw_info_block());
    for (const std::vector<uint32_t>& w : bursts) {
      r.reserve(uint8_t(w[0]), uint32_t(w.size() - 2));
      r.burst(uint8_t(w[0]), uint16_t(w[1]), w.data() + 2, uint32_t(w.size() - 2));
    }
  }
  uint16_t px(uint32_t x, uint32_t y, uint32_t offset = 0, uint32_t pitch = 128) {
    b.rig().chip_idle();
    return b.mem().read16(b.host().vram_base() + offset + y * pitch + 2 * x);
  }
};

TEST(SecondGenerationObjects, SpanListRectanglesAreCutToTheListClip) {
  ChipBoard c;
  // PATCOPY-less solid fill: ROP 0xCC (source), clip (4, 2)-(20, 10), colour 0xABCD.
  c.send({{1, 0x300, 0xCC},
          {3, 0x5F4, 4 | 2u << 16, 20 | 10u << 16, 0xFFFFABCD},
          {3, 0x600, 0 | 3u << 16, 10 | 4u << 16, 15 | 9u << 16, 30 | 10u << 16, 8 | 5u << 16, 8 | 6u << 16}});
  for (uint32_t y = 0; y < 12; ++y)
    for (uint32_t x = 0; x < 32; ++x) {
      const bool in = (y == 3 && x >= 4 && x < 10) || (y == 9 && x >= 15 && x < 20);
      ASSERT_EQ(c.px(x, y), in ? 0xABCD : 0x1111) << x << "," << y;
    }
  EXPECT_EQ(c.b.engine().model<sim::RectangleModel2>(0x1200)->rectangles(), 3u);
}

TEST(SecondGenerationObjects, ARectangleTakesXAndTheWidthInTheHighHalf) {
  ChipBoard c;
  c.send({{1, 0x300, 0x66}, {3, 0x3FC, 0x0F0F, 5u << 16 | 2, 3u << 16 | 2}});
  for (uint32_t y = 0; y < 6; ++y)
    for (uint32_t x = 0; x < 10; ++x) {
      const bool in = x >= 5 && x < 8 && y >= 2 && y < 4;
      ASSERT_EQ(c.px(x, y), in ? (0x1111 ^ 0x0F0F) : 0x1111) << x << "," << y;
    }
}

TEST(SecondGenerationObjects, PatternsAreAlignedToTheDestinationSurface) {
  ChipBoard c;
  // A destination of pitch 64 at offset 0x2000: pixel (x, y) at 0x2000 + 64 y + 2 x.
  std::vector<uint32_t> colours{6, 0x500};
  for (uint32_t i = 0; i < 32; ++i) colours.push_back((2 * i) | (2 * i + 1) << 16);
  c.send({{2, 0x304, 64u << 16 | 64, 0, 0x2000},
          {1, 0x300, 0xF0},
          {6, 0x30C, 2},
          colours,
          {3, 0x3FC, 0, 0 << 16 | 0, 10u << 16 | 9}});
  for (uint32_t y = 0; y < 9; ++y)
    for (uint32_t x = 0; x < 10; ++x) ASSERT_EQ(c.px(x, y, 0x2000, 64), 8 * (y & 7) + (x & 7)) << x << "," << y;
  // The monochrome pattern again, its 0 bits without the mark: they keep the destination.
  c.send({{2, 0x304, 128u << 16 | 128, 0, 0},
          {6, 0x308, 0, 1, 0, 0xFFFF0000 | 0x00F0, 0x000000FF, 0},
          {3, 0x3FC, 0, 0 << 16 | 16, 8u << 16 | 2}});
  for (uint32_t y = 16; y < 18; ++y)
    for (uint32_t x = 0; x < 8; ++x)
      ASSERT_EQ(c.px(x, y), y == 16 ? 0x00F0 : 0x1111) << x << "," << y;
}

TEST(SecondGenerationObjects, AMalformedPatternFaults) {
  ChipBoard c;
  EXPECT_THROW(c.send({{6, 0x30C, 3}}), sim::Fault);
  ChipBoard d;
  EXPECT_THROW(d.send({{6, 0x308, 4}}), sim::Fault);
}

TEST(SecondGenerationObjects, FiveFiveFiveImagePixelsWidenGreenOntoTheScreen) {
  ChipBoard c;
  // Two 5-5-5 pixels a dword through 0x1680 (format 3): white, full green, half blue, red.
  c.send({{1, 0x300, 0xCC},
          {4, 0, 0x1680},
          {4, 0x304, 2 | 1u << 16, 3 | 1u << 16, 4 | 1u << 16},
          {4, 0x400, 0x03E07FFF, 0x7C000010},
          {4, 0, 0x1300}});
  EXPECT_EQ(c.px(2, 1), 0xFFFF);
  EXPECT_EQ(c.px(3, 1), 0x07E0);
  EXPECT_EQ(c.px(4, 1), 0x0010);
  EXPECT_EQ(c.px(5, 1), 0x1111) << "past the drawn width";
}

TEST(SecondGenerationObjects, IndexedImagesLookUpTheirTableInHostMemory) {
  ChipBoard c;
  const uint32_t table = c.b.host().index_buffer() + 0x800;
  const uint32_t entries[4] = {0, 0x00FF0000, 0x000000FF, 0x00F8FCF8};
  for (uint32_t i = 0; i < 16; ++i) c.b.mem().write32(table + 4 * i, entries[i % 4]);
  // 4-bit indices, each byte's high nibble first: 1 0 | 2 1 | 3 3 | 0 0.
  c.send({{1, 0x300, 0xCC},
          {4, 0, 0x1E00},
          {4, 0x3EC, 1, 0x800, 1 | 5u << 16, 6 | 1u << 16, 8 | 1u << 16},
          {4, 0x400, 0x00332110},
          {4, 0, 0x1300}});
  const uint16_t want[] = {0xF800, 0, 0x001F, 0xF800, 0xFFFF, 0xFFFF, 0x1111};
  for (uint32_t x = 0; x < 7; ++x) EXPECT_EQ(c.px(1 + x, 5), want[x]) << x;
  ChipBoard d;
  EXPECT_THROW(d.send({{4, 0, 0x1E00}, {4, 0x3EC, 0, 0xFFFFF000, 0, 1 | 1u << 16, 4 | 1u << 16}}), sim::Fault)
      << "a table past its memory";
}

TEST(SecondGenerationObjects, TheExpansionDrawsMarkedColoursInsideItsClip) {
  ChipBoard c;
  // Bits 1010 0110 of a row, clip x 1 to 7: the 1 bits white, the 0 bits without the mark.
  c.send({{5, 0xBE4, 1 | 0u << 16, 7 | 4u << 16},
          {5, 0xBEC, 0x00001234, 0xFFFFFFFF, 32 | 1u << 16, 8 | 1u << 16, 0 | 2u << 16},
          {5, 0xC00, 0x000000A6}});
  const uint16_t want[] = {0x1111, 0x1111, 0xFFFF, 0x1111, 0x1111, 0xFFFF, 0xFFFF, 0x1111};
  for (uint32_t x = 0; x < 8; ++x) EXPECT_EQ(c.px(x, 2), want[x]) << x;
}

}  // namespace
}  // namespace kz::test
