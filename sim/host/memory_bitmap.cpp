/*
 * Builds graphics records in blocks taken from the host heap: a bitmap header with its bits in a
 * second block, a physical brush and a drawing mode, their fields written through linear memory.
 * make_memory_bitmap also returns a MemoryBitmap with the same geometry; read_pixel and
 * write_pixel locate pixels from that copy through line() and do not read the header back. A
 * refused allocation gives a null pointer or an empty MemoryBitmap.
 */
#include "sim/host/memory_bitmap.h"

#include <algorithm>

#include "cores/common/records/drawmode.h"
#include "cores/common/records/gdi_headers.h"
#include "cores/common/records/pbrush.h"

namespace kz::sim {

namespace de = kz::core::dibengine;
namespace bm = kz::core::gdi_bitmap;
namespace pb = kz::core::pbrush;
namespace dm = kz::core::drawmode;

uint32_t MemoryBitmap::line(int y) const {
  if (segment) return bits_lin + uint32_t(y) / segment * 0x10000 + uint32_t(y) % segment * width_bytes;
  if (layout == MemoryLayout::DibBottomUp) return bits_lin + uint32_t(h - 1 - y) * width_bytes;
  return bits_lin + uint32_t(y) * width_bytes;
}

MemoryBitmap make_memory_bitmap(HostDriver& host, int w, int h, int bpp, MemoryLayout layout,
                                uint32_t segment) {
  MemoryBitmap b;
  b.w = w;
  b.h = h;
  b.bpp = bpp;
  b.layout = layout;
  // Bits rounded up to whole bytes, before padding. Five 8-bit pixels give row 5, which becomes 6
  // bytes per line in a BITMAP and 8 in a DIB.
  const uint32_t row = (uint32_t(w) * uint32_t(bpp) + 7) / 8;
  // BITMAP lines are whole words, DIB lines whole dwords.
  b.width_bytes = layout == MemoryLayout::Bitmap ? (row + 1) & ~1u : (row + 3) & ~3u;
  // A bitmap whose lines all fit in one segment is not huge, even when the caller gave a segment.
  const bool huge = layout == MemoryLayout::Bitmap && segment && uint32_t(h) > segment;
  // line() steps 64 KB per segment, so the lines of one must fit in it. Tested before anything is
  // allocated, so there is nothing to give back.
  if (huge && uint64_t(segment) * b.width_bytes > 0x10000) return {};
  b.segment = huge ? segment : 0;
  // One number drives both choices below: 5 gives a lead of 48 bytes (5 % 3 = 2) and, for a DIB,
  // the 16:16 pointer (5 is odd).
  const uint32_t variation = host.next_variation();
  // The bits of a huge BITMAP start at offset 0 of their block; others where the host likes.
  static constexpr uint32_t kLeads[] = {0, 16, 48};
  b.bits_off = huge ? 0 : kLeads[variation % 3];
  b.far_bits = layout != MemoryLayout::Bitmap && variation % 2;
  // A huge bitmap takes whole segments, the last one included: 250 lines at 100 per segment need
  // 3, so 0x30000 bytes. Otherwise the lead is added to the bits, which count as at least one byte
  // even when the bitmap has no lines.
  const uint32_t bytes = huge ? (uint32_t(h) + segment - 1) / segment * 0x10000
                              : std::max(b.width_bytes * uint32_t(h), 1u) + b.bits_off;
  const HostMemory::Block hb = host.heap().alloc_block(0x40);
  const HostMemory::Block bb = host.heap().alloc_block(bytes);
  // Either request may be refused on its own, so whichever block was obtained is freed and a
  // failure leaves nothing allocated.
  if (!hb.handle || !bb.handle) {
    if (hb.handle) host.heap().free_block(hb.handle);
    if (bb.handle) host.heap().free_block(bb.handle);
    return {};
  }
  b.header = FarPtr16{0, hb.selector}.dword();
  b.header_lin = hb.linear;
  b.bits_sel = bb.selector;
  b.bits_lin = bb.linear + b.bits_off;
  LinearMemory& m = host.machine().mem;
  // Clears from the block's start, not from bits_lin, so the lead before the bits is zero too.
  m.fill(bb.linear, 0, bytes);
  m.fill(hb.linear, 0, 0x40);
  const uint32_t x = hb.linear;
  m.write16(x + bm::kWidth, uint16_t(w));
  m.write16(x + bm::kHeight, uint16_t(h));
  m.write8(x + bm::kPlanes, 1);
  m.write8(x + bm::kBitsPixel, uint8_t(bpp));
  if (layout == MemoryLayout::Bitmap) {
    m.write16(x + bm::kType, 0);
    m.write16(x + bm::kWidthBytes, uint16_t(b.width_bytes));
    m.write32(x + bm::kBits, FarPtr16{uint16_t(b.bits_off), bb.selector}.dword());
    if (huge) {
      // A huge bitmap names the selector increment of its segments, as the platform's do.
      m.write16(x + bm::kSegmentIndex, 8);
      m.write16(x + bm::kScanSegment, uint16_t(segment));
      // What the lines leave of each 64 KB: 100 lines of 640 bytes leave 1536, and lines that fill
      // the segment exactly leave 0.
      m.write16(x + bm::kFillBytes, uint16_t(0x10000 - segment * b.width_bytes));
    }
  } else {
    m.write16(x + de::kType, de::kTypeValue);
    // The width field takes the unpadded row, while the scan delta below takes the padded line: 5
    // and 8 for five 8-bit pixels.
    m.write16(x + de::kWidthBytes, uint16_t(row));
    const int32_t delta = int32_t(b.width_bytes);
    // Negative for bottom-up. The bits pointer written below names the lowest address of the bits
    // in both orders.
    m.write32(x + de::kDeltaScan, uint32_t(layout == MemoryLayout::DibBottomUp ? -delta : delta));
    if (b.far_bits) {
      m.write32(x + de::kReserved1, FarPtr16{uint16_t(b.bits_off), bb.selector}.dword());
    } else {
      m.write32(x + de::kBitsOffset, b.bits_off);
      m.write16(x + de::kBitsSelector, bb.selector);
    }
    m.write16(x + de::kVersion, de::kVersionValue);
  }
  return b;
}

uint32_t read_pixel(LinearMemory& mem, const MemoryBitmap& b, int x, int y) {
  const uint32_t l = b.line(y);
  switch (b.bpp) {
    // The leftmost pixel is the top bit of its byte: x = 10 is bit 5 of byte 1.
    case 1: return (mem.read8(l + uint32_t(x) / 8) >> (7 - x % 8)) & 1;
    case 8: return mem.read8(l + uint32_t(x));
    case 16: return mem.read16(l + 2 * uint32_t(x));
    default: return mem.read32(l + 4 * uint32_t(x));
  }
}

// Stores the low bits of v that fit the depth. bpp must be 1, 8, 16 or 32, since any other depth
// takes the dword case, here and in read_pixel.
void write_pixel(LinearMemory& mem, const MemoryBitmap& b, int x, int y, uint32_t v) {
  const uint32_t l = b.line(y);
  switch (b.bpp) {
    case 1: {
      const uint32_t a = l + uint32_t(x) / 8;
      const uint8_t bit = uint8_t(0x80 >> (x % 8));
      // The byte is read first so that its other seven pixels keep their values.
      mem.write8(a, uint8_t(v & 1 ? mem.read8(a) | bit : mem.read8(a) & ~bit));
      break;
    }
    case 8: mem.write8(l + uint32_t(x), uint8_t(v)); break;
    case 16: mem.write16(l + 2 * uint32_t(x), uint16_t(v)); break;
    default: mem.write32(l + 4 * uint32_t(x), v); break;
  }
}

// *block is set even on failure, with handle 0, whereas *linear is written only on success.
FarPtr16 make_brush(HostDriver& host, const BrushFields& b, int bpp, uint32_t* linear, HostMemory::Block* block) {
  const HostMemory::Block blk = host.heap().alloc_block(0x200);
  if (block) *block = blk;
  if (!blk.handle) return {};
  LinearMemory& m = host.machine().mem;
  const uint32_t a = blk.linear;
  m.fill(a, 0, 0x200);
  m.write8(a + pb::kFlags, b.flags);
  m.write16(a + pb::kStyle, b.style);
  m.write32(a + pb::kFgColor, b.fg);
  m.write32(a + pb::kBgColor, b.bg);
  if (bpp == 8) m.write8(a + pb::kDitherColor, b.dither);
  for (uint32_t r = 0; r < 8; ++r) {
    m.write8(a + pb::kMonoRows + pb::kRowStride * r, b.mono_rows[r]);
    m.write8(a + pb::kMaskRows + pb::kRowStride * r, b.mask_rows[r]);
    for (uint32_t c = 0; c < 8; ++c) {
      // Pattern pixels are packed row by row without padding: at 16 bpp, row 2 column 3 is pixel
      // 19, 38 bytes in.
      const uint32_t at = a + pb::kColourPattern + (8 * r + c) * uint32_t(bpp) / 8;
      if (bpp == 8) m.write8(at, uint8_t(b.colour[r][c]));
      else if (bpp == 16) m.write16(at, uint16_t(b.colour[r][c]));
      else m.write32(at, b.colour[r][c]);
    }
  }
  if (bpp == 8) m.write8(a + pb::kPrivate, b.priv);
  if (linear) *linear = a;
  return {0, blk.selector};
}

FarPtr16 make_drawmode(HostDriver& host, uint16_t bk_mode, uint32_t bk, uint32_t text,
                       HostMemory::Block* block) {
  const HostMemory::Block blk = host.heap().alloc_block(0x28);
  if (block) *block = blk;
  if (!blk.handle) return {};
  LinearMemory& m = host.machine().mem;
  m.fill(blk.linear, 0, 0x28);
  m.write16(blk.linear + dm::kRop2, 13);
  m.write16(blk.linear + dm::kBkMode, bk_mode);
  m.write32(blk.linear + dm::kBkColor, bk);
  m.write32(blk.linear + dm::kTextColor, text);
  return {0, blk.selector};
}

}  // namespace kz::sim
