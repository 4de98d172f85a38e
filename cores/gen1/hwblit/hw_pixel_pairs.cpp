/*
 * Combines source, brush and destination one pixel at a time, for brushes with more than two
 * colours. Subchannel 2 is lent to the line object, and for a source on the chip subchannel 4 is
 * lent to the memory copy; both are bound back at the end. Chip rows are read one ahead: while row
 * k is drawn from one half of the buffer, row k + 1 is copied into the other.
 */
#include "cores/gen1/hwblit/hw_pixel_pairs.h"

#include "cores/gen1/blit/read_back.h"

namespace kz::gen1 {

template <int Bits>
uint32_t PixelPairs(HwCall<Bits>& c, const HwSource& s, const HwBrush<Bits>& b, const DrawMode& dm) {
  using T = BlitTraits<Bits>;
  constexpr uint32_t ps = T::kBytes, half_bytes = T::kBounceHalf;
  const BltRect& r = c.frame->rect;
  Fifo& f = c.fifo;
  sim::LinearMemory& mem = c.env.mem();
  const bool chip = s.kind == HwSourceKind::Chip, mono = s.kind == HwSourceKind::Mono;
  uint32_t bounce = 0;
  if (chip) {
    const core::RecordView hw = c.env.hw();
    bounce = hw.u32(hwinfo::kBounceBuffer);
    const uint32_t notifier = hw.u32(hwinfo::kNotifierArea);
    // Pixels keep their own column in the buffer, so the columns left of sx count as well: at 32
    // bits, sx = 100 and w = 50 need 600 bytes although 200 are copied. The test comes before the
    // first FIFO write, so a refusal leaves the chip's state alone.
    if (uint64_t(r.sx + r.w) * ps > half_bytes || !bounce || !notifier ||
        !mem.is_ram(bounce, 2 * half_bytes) || !mem.is_ram(notifier, 16))
      return 0xFFFFFFFF;
  }
  // Rows from the bottom up when the destination lies below its own source, pixels from right
  // to left when it lies to the right on the same rows: for a source on the chip, and for video
  // memory that the processor reads itself (the 8-bit build's translation), so that every pixel
  // is read before it is drawn over.
  const bool ordered = (chip || s.processor_reads_vram) && s.same_as_dest;
  const bool bottom_up = ordered && r.dy > r.sy;
  const bool right_to_left = ordered && r.dy == r.sy && r.dx > r.sx;
  const int32_t step = right_to_left ? -1 : 1;

  // Must come before the line object is bound, because the surface methods go through the same
  // subchannel.
  c.surface_to_bitmap();
  f.wait_for_room(8, kSurfaceSub);
  f.bind(kSurfaceSub, kLineObject);
  f.write(kRopSub, 0x300, c.rop_word);

  // Source row i (of the rectangle) into a half of BounceBuffer, by the memory-to-memory copy.
  auto read_row = [&](int32_t i, uint32_t half) {
    // One notifier serves both halves, so the previous copy must finish before it is marked busy
    // again.
    f.wait_notifier();
    f.notifier_busy();
    f.wait_for_room(32, kImageSub);
    f.write(kImageSub, 0x30C, s.chip.offset + uint32_t(r.sy + i) * s.chip.pitch + uint32_t(r.sx) * ps);
    f.write(kImageSub, 0x310, half * half_bytes + uint32_t(r.sx) * ps);
    f.write(kImageSub, 0x314, s.chip.pitch);
    f.write(kImageSub, 0x318, 0);
    f.write(kImageSub, 0x31C, uint32_t(r.w) * ps);
    f.write(kImageSub, 0x320, 1);
    f.write(kImageSub, 0x324, 0x101);
    f.write(kImageSub, 0x328, 0);
    f.command_fence();
  };
  if (chip) {
    f.wait_for_room(4, kImageSub);
    f.bind(kImageSub, kMemoryCopyObject);
    // Queued before the loop, so the rectangle must have at least one row.
    read_row(bottom_up ? r.h - 1 : 0, 0);
    f.wait_notifier();
  }

  for (int32_t k = 0; k < r.h; ++k) {
    const int32_t i = bottom_up ? r.h - 1 - k : k, y = r.dy + i;
    const uint32_t half = uint32_t(k) & 1;
    if (chip && k + 1 < r.h) read_row(bottom_up ? i - 1 : i + 1, half ^ 1);
    // The source pixel for destination x, as the line's colour (no mark).
    auto source = [&](int32_t x) -> uint32_t {
      const int32_t sx = r.sx + (x - r.dx);
      if (chip) {
        const uint32_t a = bounce + half * half_bytes + uint32_t(sx) * ps;
        if constexpr (Bits == 8) return c.tr.colour(mem.read8(a));
        else if constexpr (Bits == 16) return mem.read16(a);
        else return mem.read32(a);
      }
      if (!mono) return SourcePixel(c, s, sx, r.sy + i);
      // The leftmost pixel is the top bit: sx = 10 reads bit 5 of byte 1. A 1 bit takes the
      // background colour, as in the monochrome brush rule.
      const bool one = mem.read8(s.surface.line(r.sy + i) + uint32_t(sx >> 3)) >> (7 - (sx & 7)) & 1;
      return c.tr.colour(one ? dm.bk_color : dm.text_color);
    };
    auto brush = [&](int32_t x) { return c.mark(c.tr.colour(b.pixel(x, y))); };

    const int32_t first = right_to_left ? r.dx + r.w - 1 : r.dx;
    // Each pair's first pixel must fall on a 0 bit, coloured by 0x310, and its second on a 1 bit,
    // coloured by 0x314. Steps of two keep the parity of `first`, so one pattern serves the whole
    // row.
    const uint32_t checkers = first & 1 ? 0xAAAAAAAA : 0x55555555;
    f.wait_for_room(12, kPatternSub);
    f.write(kPatternSub, 0x308, 0);
    f.write(kPatternSub, 0x318, checkers);
    f.write(kPatternSub, 0x31C, checkers);
    int32_t p = 0;
    for (; p + 1 < r.w; p += 2) {
      const int32_t x = first + p * step;
      const uint16_t second = p == 0 && !mono ? 0x600 : 0x608;
      f.wait_for_room(28, kPatternSub);
      f.write(kPatternSub, 0x310, brush(x));
      f.write(kPatternSub, 0x314, brush(x + step));
      f.write(kSurfaceSub, 0x304, source(x));
      f.write(kSurfaceSub, 0x400, XY(x, y));
      // The end point is one step further and is not drawn, which leaves a single pixel in either
      // direction.
      f.write(kSurfaceSub, 0x404, XY(x + step, y));
      f.write(kSurfaceSub, second, source(x + step));
      f.write(kSurfaceSub, uint16_t(second + 4), XY(x + 2 * step, y));
    }
    // An odd width leaves one pixel, with w = 5 the one at p = 4. It has the parity of `first`, so
    // 0x310 alone is enough.
    if (p < r.w) {
      const int32_t x = first + p * step;
      f.wait_for_room(16, kPatternSub);
      f.write(kPatternSub, 0x310, brush(x));
      f.write(kSurfaceSub, 0x304, source(x));
      f.write(kSurfaceSub, 0x400, XY(x, y));
      f.write(kSurfaceSub, 0x404, XY(x + step, y));
    }
    // The next row must have arrived before the halves swap.
    if (chip) f.wait_notifier();
  }

  if (chip) {
    f.wait_for_room(4, kImageSub);
    f.bind(kImageSub, kImageObject);
  }
  f.wait_for_room(4, kSurfaceSub);
  // The surface object has to be back on its subchannel before surface_to_screen writes its
  // methods.
  f.bind(kSurfaceSub, kDestSurface);
  c.surface_to_screen();
  return 1;
}

template uint32_t PixelPairs<8>(HwCall<8>&, const HwSource&, const HwBrush<8>&, const DrawMode&);
template uint32_t PixelPairs<16>(HwCall<16>&, const HwSource&, const HwBrush<16>&, const DrawMode&);
template uint32_t PixelPairs<32>(HwCall<32>&, const HwSource&, const HwBrush<32>&, const DrawMode&);

}  // namespace kz::gen1
