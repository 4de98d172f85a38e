// The first generation's drawing objects in the engine model, written to directly through the
// FIFO after a real set-up: how they read their methods (the pattern's bit order and colours,
// the opaque mark, the clip relative to the destination surface, points with X in the low or the
// high half, expansion bits, image packing, blits through a copy, one-pixel lines).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "cores/gen1/core.h"
#include "sim/chip/gen1_raster.h"
#include "sim/machine/fault.h"
#include "sim/rig.h"

namespace kz::sim {
namespace {

uint32_t XY(int x, int y) { return uint16_t(x) | uint32_t(uint16_t(y)) << 16; }

template <int Bits>
struct Bench {
  static constexpr uint32_t kBytes = Bits / 8;
  Rig rig{HostConfig{.width = 64, .height = 32, .bpp = uint8_t(Bits)}};
  LinearMemory& mem = rig.m.mem;
  Bench() {
    rig.load<gen1::Core<Bits>>();
    rig.host.setup();
  }
  void write(uint8_t subch, uint16_t method, uint32_t value) {
    mem.read16(rig.fifo.base() + subch * ChannelFifo::kWindow + ChannelFifo::kFreeSpace);
    mem.write32(rig.fifo.base() + subch * ChannelFifo::kWindow + method, value);
  }
  uint32_t pitch() const { return rig.host.pitch(); }
  uint32_t at(int x, int y, uint32_t offset = 0) const {
    return rig.host.vram_base() + offset + uint32_t(y) * pitch() + uint32_t(x) * kBytes;
  }
  // The test looks once the chip is done.
  uint32_t get(int x, int y, uint32_t offset = 0) {
    rig.chip_idle();
    const uint32_t a = at(x, y, offset);
    return Bits == 8 ? mem.read8(a) : Bits == 16 ? mem.read16(a) : mem.read32(a);
  }
  void put(int x, int y, uint32_t v) {
    rig.chip_idle();
    const uint32_t a = at(x, y);
    if (Bits == 8) mem.write8(a, uint8_t(v));
    else if (Bits == 16) mem.write16(a, uint16_t(v));
    else mem.write32(a, v);
  }
  void fill(uint32_t v) {
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 64; ++x) put(x, y, v);
  }
  // The rectangle object: point and size with X in the high half.
  void rect(int x, int y, int w, int h, uint32_t colour = 0) {
    write(3, 0x3FC, colour);
    write(3, 0x400, XY(y, x));
    write(3, 0x404, XY(h, w));
  }
  void rop(uint8_t code) { write(1, 0x300, code); }
  void pattern(uint32_t low, uint32_t high, uint32_t zero, uint32_t one) {
    write(6, 0x308, 0);
    write(6, 0x318, low);
    write(6, 0x31C, high);
    write(6, 0x310, zero);
    write(6, 0x314, one);
  }
};

TEST(Gen1Drawing, PatternBitsColoursAndAlignment) {
  Bench<16> b;
  b.rop(0xF0);
  // Row 0 is 0x80 (its leftmost pixel set), row 7 is 0x01 (its rightmost).
  b.pattern(0x00000080, 0x01000000, 0x8000 | 0x0111, 0x8000 | 0x0222);
  b.rect(5, 3, 20, 10);
  for (int y = 3; y < 13; ++y)
    for (int x = 5; x < 25; ++x) {
      const bool one = (x % 8 == 0 && y % 8 == 0) || (x % 8 == 7 && y % 8 == 7);
      EXPECT_EQ(b.get(x, y), one ? 0x0222u : 0x0111u) << x << "," << y;
    }
  EXPECT_EQ(b.get(4, 3), 0u);
  EXPECT_EQ(b.get(25, 3), 0u);
}

TEST(Gen1Drawing, AnUnmarkedPatternColourLeavesTheDestination) {
  Bench<16> b;
  b.fill(0x7C00);
  b.rop(0xF0);
  b.pattern(0xFF00FF00, 0xFF00FF00, 0x0111, 0x8000 | 0x0222);  // rows 1, 3, 5, 7 set
  b.rect(0, 0, 4, 4);
  EXPECT_EQ(b.get(0, 0), 0x7C00u);
  EXPECT_EQ(b.get(3, 1), 0x0222u);
  // A code that does not read the pattern ignores its mark.
  b.rop(0xCC);
  b.rect(8, 0, 2, 2, 0x0333);
  EXPECT_EQ(b.get(8, 0), 0x0333u);
}

TEST(Gen1Drawing, ClipIsRelativeToTheDestinationSurface) {
  Bench<16> b;
  b.write(2, 0x308, 64);       // pitch
  b.write(2, 0x30C, 0x10000);  // offset
  b.write(0, 0x300, XY(2, 1));
  b.write(0, 0x304, XY(3, 2));
  b.rop(0xCC);
  b.rect(0, 0, 10, 10, 0x1234);
  b.rig.chip_idle();
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) {
      const bool in = x >= 2 && x < 5 && y >= 1 && y < 3;
      EXPECT_EQ(b.mem.read16(b.rig.host.vram_base() + 0x10000 + uint32_t(y) * 64 + uint32_t(x) * 2),
                in ? 0x1234u : 0u);
    }
  EXPECT_EQ(b.get(2, 1), 0u);  // the screen is another surface
}

TEST(Gen1Drawing, RectangleSizesOfZeroOrLessDrawNothing) {
  Bench<16> b;
  b.rop(0xFF);
  b.rect(4, 4, -3, 5);
  b.rect(4, 4, 3, 0);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) EXPECT_EQ(b.get(x, y), 0u);
  b.rect(4, 4, 1, 1);
  EXPECT_EQ(b.get(4, 4), 0x7FFFu);  // WHITENESS: the colour bits only
}

TEST(Gen1Drawing, ListRectanglesAreCutToTheListClip) {
  Bench<32> b;
  b.rop(0xCC);
  b.write(3, 0x7F4, XY(2, 2));
  b.write(3, 0x7F8, XY(6, 4));
  b.write(3, 0x7FC, 0xABCDEF);
  b.write(3, 0x800, XY(0, 3));
  b.write(3, 0x804, XY(10, 4));  // [0, 10) on row 3
  b.write(3, 0x800, XY(3, 5));
  b.write(3, 0x804, XY(5, 6));  // row 5: below the clip
  for (int x = 0; x < 10; ++x) EXPECT_EQ(b.get(x, 3), x >= 2 && x < 6 ? 0xABCDEFu : 0u) << x;
  EXPECT_EQ(b.get(3, 5), 0u);
}

TEST(Gen1Drawing, BlitsAsIfThroughACopy) {
  Bench<16> b;
  for (int x = 0; x < 6; ++x) b.put(x, 0, uint32_t(x + 1));
  b.rop(0xCC);
  b.write(7, 0, 0x1700);
  b.write(7, 0x300, XY(0, 0));
  b.write(7, 0x304, XY(1, 0));
  b.write(7, 0x308, XY(5, 1));
  for (int x = 0; x < 6; ++x) EXPECT_EQ(b.get(x, 0), x == 0 ? 1u : uint32_t(x)) << x;
}

TEST(Gen1Drawing, ImageRowsOfWholeDwords) {
  Bench<16> b;
  b.rop(0xCC);
  b.write(4, 0x304, XY(10, 2));
  b.write(4, 0x308, XY(3, 2));  // drawn 3 wide
  b.write(4, 0x30C, XY(4, 2));  // sent 4 wide: two dwords a row
  const uint32_t data[] = {0x00020001, 0x00040003, 0x00060005, 0x00080007};
  for (uint32_t d : data) b.write(4, 0x400, d);
  EXPECT_EQ(b.get(10, 2), 1u);
  EXPECT_EQ(b.get(12, 2), 3u);
  EXPECT_EQ(b.get(13, 2), 0u);
  EXPECT_EQ(b.get(10, 3), 5u);
  EXPECT_THROW(b.write(4, 0x400, 9), Fault);  // past the last row
  // A point write ends the image: data before the next size is a fault too.
  b.write(4, 0x304, XY(0, 0));
  EXPECT_THROW(b.write(4, 0x400, 9), Fault);
}

TEST(Gen1Drawing, ColourExpansionBits) {
  Bench<16> b;
  b.fill(0x7C00);
  b.rop(0xCC);
  b.write(3, 0x13E4, XY(1, 0));
  b.write(3, 0x13E8, XY(40, 2));
  b.write(3, 0x13EC, 0x8000 | 0x0011);  // 0 bits
  b.write(3, 0x13F0, 0x8000 | 0x0022);  // 1 bits
  b.write(3, 0x13F4, XY(64, 1));
  b.write(3, 0x13F8, XY(36, 1));
  b.write(3, 0x13FC, XY(0, 0));
  b.write(3, 0x1400, 0x000000C1);  // pixels 0, 1 and 7 set
  b.write(3, 0x1400, 0x00000080);  // pixel 32 set
  EXPECT_EQ(b.get(0, 0), 0x7C00u);  // outside the expansion's clip
  EXPECT_EQ(b.get(1, 0), 0x0022u);
  EXPECT_EQ(b.get(2, 0), 0x0011u);
  EXPECT_EQ(b.get(7, 0), 0x0022u);
  EXPECT_EQ(b.get(8, 0), 0x0011u);
  EXPECT_EQ(b.get(32, 0), 0x0022u);
  EXPECT_EQ(b.get(36, 0), 0x7C00u);  // past the drawn width
  // Without the mark the 0 bits leave the destination.
  b.write(3, 0x13EC, 0x0011);
  b.write(3, 0x13F4, XY(32, 1));
  b.write(3, 0x13F8, XY(8, 1));
  b.write(3, 0x13FC, XY(8, 1));
  b.write(3, 0x1400, 0x00000080);
  EXPECT_EQ(b.get(8, 1), 0x0022u);
  EXPECT_EQ(b.get(9, 1), 0x7C00u);
}

TEST(Gen1Drawing, OnePixelLinesBothWays) {
  Bench<8> b;
  b.rop(0xCC);
  b.write(2, 0, 0x1100);
  b.write(2, 0x304, 0x41);
  b.write(2, 0x400, XY(5, 1));
  b.write(2, 0x404, XY(6, 1));  // pixel 5
  b.write(2, 0x600, 0x42);
  b.write(2, 0x604, XY(7, 1));  // pixel 6
  b.write(2, 0x304, 0x43);
  b.write(2, 0x400, XY(12, 1));
  b.write(2, 0x404, XY(11, 1));  // pixel 12
  b.write(2, 0x608, 0x44);
  b.write(2, 0x60C, XY(10, 1));  // pixel 11
  EXPECT_EQ(b.get(5, 1), 0x41u);
  EXPECT_EQ(b.get(6, 1), 0x42u);
  EXPECT_EQ(b.get(7, 1), 0u);
  EXPECT_EQ(b.get(12, 1), 0x43u);
  EXPECT_EQ(b.get(11, 1), 0x44u);
  EXPECT_EQ(b.get(10, 1), 0u);
  b.write(2, 0, 0x1F00);
}

// A rectangle or a blit as large as the fields hold, on a surface 4 KB before the end of video
// memory: the objects visit only the pixels that land in video memory (with the lines that wrap
// past the 64-pixel pitch, 8704 of them), not the 2048 x 16384 of the clip.
TEST(Gen1Drawing, HugeRectanglesCostWhatTheyDraw) {
  Bench<32> b;
  b.rop(0xFF);
  b.write(2, 0x30C, b.rig.host.config().vram_size - 4096);
  const uint64_t before = b.rig.engine.pixels_visited();
  b.rect(0, 0, 0x7FFF, 0x7FFF);
  EXPECT_EQ(b.rig.engine.pixels_visited() - before, 8704u);
  b.write(2, 0, 0x1F05);
  b.write(2, 0x30C, b.rig.host.config().vram_size - 4096);
  b.write(2, 0, 0x1F00);
  b.write(7, 0, 0x1700);
  b.rop(0xCC);
  b.write(7, 0x300, 0);
  b.write(7, 0x304, 0);
  b.write(7, 0x308, XY(0x7FFF, 0x7FFF));
  EXPECT_EQ(b.rig.engine.pixels_visited() - before, 2 * 8704u);
}

// A segment's pixels: one per coordinate of its major axis, the last point left out, the minor
// coordinate rounded to the nearest with halves going up; a segment of length 0 lights its point.
TEST(Gen1Drawing, LinesInEveryDirection) {
  Bench<8> b;
  b.rop(0xCC);
  b.write(2, 0, 0x1100);
  b.write(2, 0x304, 0x11);
  b.write(2, 0x400, XY(2, 2));
  b.write(2, 0x404, XY(6, 4));  // x-major: y = 2 + t / 2, the halves rounded up
  b.write(2, 0x304, 0x22);
  b.write(2, 0x500, XY(4, 10));  // y-major from (6, 4), x falling: x = 6 - t / 3
  b.write(2, 0x504, XY(4, 10));  // length 0: lights (4, 10)
  b.write(2, 0, 0x1F00);
  const int want1[][2] = {{2, 2}, {3, 3}, {4, 3}, {5, 4}};
  for (auto [x, y] : want1) EXPECT_EQ(b.get(x, y), 0x11u) << x << "," << y;
  EXPECT_EQ(b.get(6, 4), 0x22u);  // the continuation starts at the last point
  const int want2[][2] = {{6, 5}, {5, 6}, {5, 7}, {5, 8}, {4, 9}, {4, 10}};
  for (auto [x, y] : want2) EXPECT_EQ(b.get(x, y), 0x22u) << x << "," << y;
  EXPECT_EQ(b.get(2, 3), 0u);
}

// Shapes 1 and 2 index the pattern's 64 bits by x and by y, each byte's leftmost pixel first.
TEST(Gen1Drawing, LinePatternShapesFollowXOrY) {
  Bench<16> b;
  b.rop(0xF0);
  b.write(6, 0x318, 0x000000C1);  // pixels 0, 1 and 7 of each 32
  b.write(6, 0x31C, 0x00000080);  // and pixel 32
  b.write(6, 0x310, 0);           // no mark: the 0 bits leave the destination
  b.write(6, 0x314, 0x8000 | 0x7C00);
  b.write(2, 0, 0x1100);
  b.write(6, 0x308, 1);
  b.write(2, 0x400, XY(0, 1));
  b.write(2, 0x404, XY(40, 1));
  b.write(6, 0x308, 2);
  b.write(2, 0x400, XY(50, 0));
  b.write(2, 0x404, XY(50, 31));
  b.write(2, 0, 0x1F00);
  for (int x = 0; x < 40; ++x) EXPECT_EQ(b.get(x, 1), x == 0 || x == 1 || x == 7 || x == 32 ? 0x7C00u : 0u) << x;
  for (int y = 0; y < 31; ++y) EXPECT_EQ(b.get(50, y), y == 0 || y == 1 || y == 7 ? 0x7C00u : 0u) << y;
  b.write(6, 0x308, 3);
  b.write(2, 0, 0x1100);
  EXPECT_THROW(b.write(2, 0x404, XY(8, 8)), Fault);  // an unknown shape
  b.write(6, 0x308, 0);
  b.write(2, 0, 0x1F00);
}

// Triangles: on each line from a crossing rounded up to the next rounded up, the bottom line
// left out; two triangles that share an edge share no pixel, so under XOR a square drawn as two
// is lit once everywhere.
TEST(Gen1Drawing, TrianglesAndStrips) {
  Bench<16> b;
  b.rop(0x66);  // source XOR destination
  b.write(7, 0, 0x1500);
  b.write(7, 0x304, 0x7FFF);
  b.write(7, 0x310, XY(2, 2));
  b.write(7, 0x314, XY(12, 2));
  b.write(7, 0x318, XY(2, 10));    // the upper-left half of (2, 2)-(12, 10)
  b.write(7, 0x400, XY(12, 10));   // the other half: (12, 2), (2, 10), (12, 10)
  for (int y = 0; y < 14; ++y)
    for (int x = 0; x < 16; ++x)
      EXPECT_EQ(b.get(x, y), x >= 2 && x < 12 && y >= 2 && y < 10 ? 0x7FFFu : 0u) << x << "," << y;
  // (20, 20), (24, 24), (20, 28): x from 20 up to the right edges rounded up.
  b.write(7, 0x310, XY(20, 20));
  b.write(7, 0x314, XY(24, 24));
  b.write(7, 0x318, XY(20, 28));
  const int right[] = {20, 21, 22, 23, 24, 23, 22, 21};  // exclusive, lines 20 to 27
  for (int y = 20; y < 29; ++y)
    for (int x = 18; x < 26; ++x)
      EXPECT_EQ(b.get(x, y), y < 28 && x >= 20 && x < right[y - 20] ? 0x7FFFu : 0u) << x << "," << y;
}

// Segments and triangles whose points lie tens of thousands of pixels outside a small clip light
// exactly the pixels of the whole shape that fall in it, and cost only the clip's extent: a
// segment walks the clip's columns (x-major) or lines (y-major), a triangle the clip's pixels.
TEST(Gen1Drawing, FarShapesCostOnlyWhatTheClipHolds) {
  Bench<16> b;
  constexpr int kL = 8, kT = 4, kW = 24, kH = 16;
  b.rop(0x66);  // source XOR destination: every pixel lit once shows once
  b.write(0, 0x300, XY(kL, kT));
  b.write(0, 0x304, XY(kW, kH));
  b.write(2, 0, 0x1100);
  b.write(2, 0x304, 0x7FFF);
  // floor(n / d) for d > 0.
  auto floor_div = [](int64_t n, int64_t d) { return n >= 0 ? n / d : -((-n + d - 1) / d); };
  const int dirs[][2] = {{1, 0}, {0, 1}, {3, 1}, {-3, 1}, {1, 3}, {1, -3}, {7, 5}, {-5, 7}, {2, -2}, {-9, -4}};
  int seed = 0;
  for (auto [ux, uy] : dirs) {
    ++seed;
    const int cx = kL + (seed * 7) % kW, cy = kT + (seed * 5) % kH;  // a point in the clip
    const int k = 32000 / std::max(std::abs(ux), std::abs(uy));
    const int x0 = cx + k * ux, y0 = cy + k * uy, x1 = cx - (k - seed) * ux, y1 = cy - (k - seed) * uy;
    b.fill(0);
    const uint64_t before = b.rig.engine.pixels_visited();
    b.write(2, 0x400, XY(x0, y0));
    b.write(2, 0x404, XY(x1, y1));
    const bool x_major = std::abs(x1 - x0) > std::abs(y1 - y0);
    EXPECT_EQ(b.rig.engine.pixels_visited() - before, uint64_t(x_major ? kW : kH)) << ux << "," << uy;
    // The pixels by the rule: one per major coordinate from the first point towards the last,
    // the minor coordinate the exact one rounded half up.
    const int64_t dM = x_major ? x1 - x0 : y1 - y0, dm = x_major ? y1 - y0 : x1 - x0;
    const int64_t M0 = x_major ? x0 : y0, m0 = x_major ? y0 : x0, s = dM > 0 ? 1 : -1;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 64; ++x) {
        const int64_t M = x_major ? x : y, m = x_major ? y : x, t = (M - M0) * s;
        const bool on = t >= 0 && t < std::abs(dM) && m == m0 + floor_div(2 * t * dm + std::abs(dM), 2 * std::abs(dM));
        const bool in = x >= kL && x < kL + kW && y >= kT && y < kT + kH;
        EXPECT_EQ(b.get(x, y), on && in ? 0x7FFFu : 0u) << ux << "," << uy << " at " << x << "," << y;
      }
  }
  b.write(2, 0, 0x1F00);
  // A triangle that covers the clip: every pixel of the clip once, and only those visited.
  b.fill(0);
  b.write(7, 0, 0x1500);
  b.write(7, 0x304, 0x7FFF);
  const uint64_t before = b.rig.engine.pixels_visited();
  b.write(7, 0x310, XY(-32000, -30000));
  b.write(7, 0x314, XY(32000, -30000));
  b.write(7, 0x318, XY(0, 32000));
  EXPECT_EQ(b.rig.engine.pixels_visited() - before, uint64_t(kW * kH));
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 64; ++x)
      EXPECT_EQ(b.get(x, y), x >= kL && x < kL + kW && y >= kT && y < kT + kH ? 0x7FFFu : 0u) << x << "," << y;
  b.write(0, 0x300, 0);
  b.write(0, 0x304, 0x40000800);
}

TEST(Gen1Drawing, AStripVertexBeforeATriangleIsAFault) {
  Bench<16> b;
  b.write(7, 0, 0x1500);
  EXPECT_THROW(b.write(7, 0x400, XY(1, 1)), Fault);
}

TEST(Gen1Drawing, PixelsOutsideVideoMemoryAreDropped) {
  Bench<32> b;
  b.rop(0xFF);
  b.write(2, 0x30C, b.rig.host.config().vram_size - 8);
  b.rect(0, 0, 4, 1);  // two pixels inside, two past the end
  b.rig.chip_idle();
  EXPECT_EQ(b.mem.read32(b.rig.host.vram_base() + b.rig.host.config().vram_size - 4), 0x00FFFFFFu);
}

}  // namespace
}  // namespace kz::sim
