// Memory bitmaps as the host's graphics layer keeps them in host memory: a GDI BITMAP (huge ones
// segmented in 64 KB, each segment holding whole lines and fill bytes up to its end) or a DIB
// engine surface, top-down or bottom-up; and the physical brushes that the host realizes for
// drawing into them. Each record lies in a block of its own with its selector.
//
// What the real host may vary, this one varies from bitmap to bitmap: the bits of a bitmap that is
// not huge start 0, 16 or 48 bytes into their block; a DIB header names its bits either through
// deBitsSelector:deBitsOffset (deReserved1 0) or through the 16:16 pointer at +0x0A (deBitsOffset
// and deBitsSelector then 0).
#pragma once

#include <cstdint>

#include "sim/host/host_driver.h"

namespace kz::sim {

enum class MemoryLayout { Bitmap, DibTopDown, DibBottomUp };

struct MemoryBitmap {
  uint32_t header = 0;  // 16:16 pointer of the header
  uint32_t header_lin = 0;
  uint16_t bits_sel = 0;
  uint32_t bits_lin = 0;     // linear address of the first byte of the bits
  uint32_t bits_off = 0;     // its offset from the bits selector's base
  bool far_bits = false;     // a DIB whose bits pointer is the 16:16 one at +0x0A
  uint32_t width_bytes = 0;  // bytes per line
  uint32_t segment = 0;      // lines per 64 KB segment of a huge BITMAP, 0 when not huge
  int w = 0, h = 0, bpp = 0;
  MemoryLayout layout = MemoryLayout::Bitmap;

  // Linear address of the first byte of line y (0 = top).
  uint32_t line(int y) const;
};

// A w x h bitmap of bpp bits per pixel, zero-filled; `segment` (BITMAP only) makes it huge with
// that many lines per segment. Null header when the host is out of memory or the segment cannot
// hold a line.
MemoryBitmap make_memory_bitmap(HostDriver& host, int w, int h, int bpp, MemoryLayout layout,
                                uint32_t segment = 0);

uint32_t read_pixel(LinearMemory& mem, const MemoryBitmap& b, int x, int y);
void write_pixel(LinearMemory& mem, const MemoryBitmap& b, int x, int y, uint32_t v);

// The fields of a physical brush (pixels of `bpp` bits; 8-bit brushes also have the dither
// colour and the private byte).
struct BrushFields {
  uint8_t flags = 0;
  uint16_t style = 0;
  uint32_t fg = 0, bg = 0;
  uint8_t dither = 0;
  uint8_t mono_rows[8] = {};
  uint8_t mask_rows[8] = {};
  uint32_t colour[8][8] = {};
  uint8_t priv = 0;
};

// Writes the brush into a block of its own; its 16:16 pointer, and its linear address.
// `block`, when given, receives its block, for the caller to free.
FarPtr16 make_brush(HostDriver& host, const BrushFields& b, int bpp, uint32_t* linear = nullptr,
                    HostMemory::Block* block = nullptr);
// A DRAWMODE with R2_COPYPEN, the given bkMode word and colours; `block` receives its block, for
// the caller to free.
FarPtr16 make_drawmode(HostDriver& host, uint16_t bk_mode, uint32_t bk, uint32_t text,
                       HostMemory::Block* block = nullptr);

}  // namespace kz::sim
