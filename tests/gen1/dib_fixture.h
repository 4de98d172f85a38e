// Device-independent bitmaps for the slot 36 tests: built in the test, placed in host memory as
// the host hands them over, and drawn by a reference written from the rules of the transfer
// (colours per build, where each line lands, what the clip keeps).
#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <vector>

#include "cores/common/dib/dib_band.h"
#include "tests/gen1/blit_fixture.h"

namespace kz::gen1::test {

struct TestDib {
  int w = 0, h = 0;  // h < 0: top-down
  uint16_t bpp = 8;
  uint32_t compression = 0;  // 0, 1 (RLE8), 2 (RLE4) or 3 (bit fields)
  bool rgb565 = false;
  uint32_t clr_used = 0;
  std::vector<uint32_t> table;  // RGBQUAD dwords, or at 8 bits per pixel palette-index words
  std::vector<uint8_t> bits;    // every line in storage order, or the encoded stream
  uint32_t size_image = 0;      // RLE: biSizeImage (the stream's size unless set)

  int lines() const { return h < 0 ? -h : h; }
  uint32_t stride() const;
  // The value of pixel x of scan line k (counted from the bottom): an index or a raw pixel.
  uint32_t value(int x, int k) const;
};

// A random uncompressed DIB of that depth: random bits and colour table, biClrUsed sometimes
// smaller than the table.
TestDib RandomDib(std::mt19937& rng, int bits, uint16_t bpp, int w, int h, bool rgb565 = false);

struct PlacedDib {
  sim::FarPtr16 info;
  uint16_t bits_sel = 0;
  uint32_t bits_lin = 0;
  uint32_t bits_size = 0;
};
PlacedDib Place(BlitBoard& b, const TestDib& d);

struct DibCall {
  sim::FarPtr16 dest;
  int x = 0, y = 0, start = 0, lines = 0;
  std::optional<core::dib::ClipRect> clip;
  std::optional<uint32_t> bits_offset;  // default: the band's first line in the DIB (RLE: 0)
  sim::FarPtr16 colour_info;
  sim::FarPtr16 bits;                   // overrides the pointer to the bits when not null
  sim::FarPtr16 clip_at;                // overrides the pointer to the clip when not null
};
// Slot 36 as the host calls it.
uint32_t SetDIBits(BlitBoard& b, const TestDib& d, const PlacedDib& p, const DibCall& c);

// The colour a DIB value takes in the build (RLE: the colour of the index).
uint32_t RefColour(int bits, const TestDib& d, uint32_t value);

// Draws what the transfer must draw into `dst` (a destination of dest_w x dest_h pixels) and
// returns the lines it must answer.
uint32_t RefSetDIBits(int bits, const TestDib& d, const DibCall& c, int dest_w, int dest_h, RefImage& dst);

}  // namespace kz::gen1::test
