// A naive BitBlt written pixel by pixel from the definition of the raster operations and the
// platform's conventions, as the oracle of the processor BitBlt tests: absolute brush alignment
// (row y & 7, column x & 7 of the destination), a 1-bit source's 1 bits standing for the
// background colour and its 0 bits for the text colour, a colour pixel turning into a 1 bit
// where it equals the background colour, and a source that overlaps the destination read as if
// copied first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "sim/host/memory_bitmap.h"

namespace kz::gen1::test {

struct RefImage {
  int w = 0, h = 0, bpp = 0;
  std::vector<uint32_t> px;
  RefImage() = default;
  RefImage(int w_, int h_, int bpp_) : w(w_), h(h_), bpp(bpp_), px(size_t(w_) * size_t(h_)) {}
  uint32_t& at(int x, int y) { return px[size_t(y) * size_t(w) + size_t(x)]; }
  uint32_t at(int x, int y) const { return px[size_t(y) * size_t(w) + size_t(x)]; }
  friend bool operator==(const RefImage&, const RefImage&) = default;
};

// The host's physical brush as the tests write it.
using RefBrush = sim::BrushFields;

struct RefCall {
  int slot = 9;
  uint8_t rop = 0xCC;
  int dx = 0, dy = 0, sx = 0, sy = 0, w = 0, h = 0;
  const RefImage* src = nullptr;  // null: no source
  bool src_is_dest = false;
  bool src_in_vram = false;        // the screen or a device bitmap, read back through the chip
  const RefBrush* brush = nullptr;
  uint16_t bk_mode = 2;
  uint32_t bk = 0, text = 0;
  const uint8_t* palette = nullptr;  // 8-bit builds: 256 dwords 0x00RRGGBB
  const uint8_t* translate = nullptr;  // 8-bit builds: the new index of each source pixel
  // Output's span list in place of the rectangle (slots 10, 12, 32 and the chip's 6): each span
  // [x0, x1) on line y, cut to the list's clip (right and bottom exclusive) and to the bitmap.
  struct Span {
    int x0, x1, y;
  };
  const std::vector<Span>* spans = nullptr;
  int clip_left = 0, clip_top = 0, clip_right = 0, clip_bottom = 0;
};

// Draws the call into dst (bits: the build's depth) and returns the slot's result.
uint32_t RefBlit(int bits, RefImage& dst, const RefCall& c);

// Bits (4p + 2s + d) of code for each bit of the operands.
uint32_t Rop3Bits(uint8_t code, uint32_t d, uint32_t p, uint32_t s);

}  // namespace kz::gen1::test
