// What every drawing object of the first generation's engine draws through: the destination and
// source surfaces, the clip, the raster operation and the pattern, as the engine holds them when
// an operation starts. The drawing objects themselves are models of their own (rectangle
// gen1_rectangle.h, image gen1_image.h, blit gen1_blit.h, line gen1_line.h); the objects read
// here only keep values.
//
// How the engine reads these objects:
// - Surfaces 0x1F00 (destination) and 0x1F05 (source): 0x300 the pixel format (0x1000000 5-5-5
//   pixels of 16 bits, 0x1 pixels of 32 bits, 0x1010000 palette indices of 8 bits), 0x304 the
//   memory context of the pixels (the board's video memory is kSurfaceContext), 0x308 the pitch in
//   bytes, 0x30C the byte offset of pixel (0, 0). A surface that does not exist, or whose context
//   the board lacks, takes nothing; pixels outside the context are dropped (and read as 0).
// - Clip 0x1060: 0x300 the origin, 0x304 the size (X and width in the low half), relative to the
//   bound destination surface; nothing is drawn outside it.
// - Raster operation 0x1030: 0x300 the ROP3 code (its low byte), over the pattern P, the source S
//   (what the drawing object brings: a colour, an image pixel, a source pixel) and the destination.
// - Pattern 0x1050: 0x308 the shape, 0x318 and 0x31C its 64 bits (0x318 bytes 0 to 3, 0x31C
//   bytes 4 to 7, each in the low byte first); 0x310 is the colour of the 0 bits, 0x314 that of
//   the 1 bits. The pattern is aligned to the destination surface's own coordinates. Shape 0 is
//   an 8 x 8 monochrome pattern: pixel (x, y) takes byte (row) y & 7, bit 7 - (x & 7). Shape 1
//   is a row of 64 pixels repeated down the surface: pixel (x, y) takes byte (x & 63) >> 3, bit
//   7 - (x & 7); shape 2 the same column of 64 pixels along y, repeated across: byte
//   (y & 63) >> 3, bit 7 - (y & 7). The line drawers use shapes 1 and 2 for styled pens. Any
//   other shape is a fault.
// - Second generation: one surfaces object 0x1F00 holds both surfaces: 0x184 the memory context of
//   the source's pixels and 0x188 the destination's, 0x300 the pixel format of both (1 palette
//   indices of 8 bits, 4 5-6-5 pixels of 16 bits, 6 pixels of 32 bits), 0x304 the pitches (the
//   destination's in the low half, the source's in the high half), 0x308 the source's offset and
//   0x30C the destination's. Its pattern object also holds an 8 x 8 colour pattern
//   (gen2_pattern.h). The opaque marks are 0xFFFF0000 at 16 bits, 0xFF000000 at 32, 0xFF00 at 8.
// - Opaque mark: a pattern colour or a colour-expansion colour is drawn only when it carries the
//   mark of the destination's format (0x8000 at 16 bits, 0xFF000000 at 32, 0xFF00 at 8); without
//   it the pixel keeps the destination (when the raster operation reads that operand). Every
//   other colour (a rectangle's, a line's, image data) is drawn as it is.
// - A pixel is its colour bits (0x7FFF, 0x00FFFFFF or 0xFF): the operands are combined bit by
//   bit and the result stored with the other bits 0.
// - Coordinates in method data are signed 16-bit; a size of 0 or less draws nothing.
// - The objects cut what they draw to the clip and to the destination's context before they
//   draw, so that a call costs what it draws, however large the rectangle it names.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "sim/chip/gen1_engine.h"

namespace kz::sim {

inline constexpr uint32_t kSurfaceContext = 0x1010;  // video memory, as the surfaces name it
inline constexpr uint32_t kDestSurfaceHandle = 0x1F00;
inline constexpr uint32_t kSourceSurfaceHandle = 0x1F05;
inline constexpr uint32_t kClipHandle = 0x1060;
inline constexpr uint32_t kRopHandle = 0x1030;
inline constexpr uint32_t kPatternHandle = 0x1050;

struct PixelFormat {
  uint32_t bytes = 0;
  uint32_t colour = 0;  // the colour bits of a pixel
  uint32_t mark = 0;    // the opaque mark of pattern and expansion colours
  bool rgb565 = false;  // 16 bits: 5-6-5 (else 5-5-5)
  bool opaque(uint32_t c) const { return (c & mark) == mark; }
};
// The format a format value names; a value the engine does not know is a fault.
PixelFormat FormatOf(uint32_t value, const char* whose);
// The chip's widening of a 5-bit field to 8 bits, and of a 6-bit one.
constexpr uint32_t ChipWiden5(uint32_t c) { return c << 3 | c >> 2; }
constexpr uint32_t ChipWiden6(uint32_t g) { return g << 2 | g >> 4; }
// A pixel of one colour format as another stores it: 8-8-8 to 16 bits by dropping each channel's
// low bits, 16 bits to 8-8-8 (and 5-5-5 to 5-6-5) by repeating each channel's top bits below it
// (31 becomes 255). Palette indices have no other format: 8 bits onto more, or more onto 8, is a
// fault.
uint32_t ConvertPixel(const PixelFormat& from, const PixelFormat& to, uint32_t v);

// The low and high signed 16-bit halves of a method's data.
inline int32_t Lo(uint32_t v) { return int16_t(uint16_t(v)); }
inline int32_t Hi(uint32_t v) { return int16_t(uint16_t(v >> 16)); }

// A surface: where pixel (x, y) lies, and its reads and writes (outside the context: dropped).
class SurfaceView {
 public:
  // Null when the surface object does not exist or names no context of the board.
  static std::optional<SurfaceView> Of(Gen1Engine& e, uint32_t handle);

  const PixelFormat& format() const { return fmt_; }
  uint32_t read(int32_t x, int32_t y) const;
  void write(int32_t x, int32_t y, uint32_t v) const;
  // Cuts [x0, x1) of line y to the pixels that lie in the context; false when none do.
  bool in_context(int32_t y, int32_t& x0, int32_t& x1) const;

 private:
  // The linear address of (x, y), or nothing when the pixel lies outside the context.
  std::optional<uint32_t> at(int32_t x, int32_t y) const;

  ChipMemory* mem_ = nullptr;
  uint32_t ctx_base_ = 0, ctx_size_ = 0;
  int64_t offset_ = 0, pitch_ = 0;
  PixelFormat fmt_;
};

// One operation's view of the engine: taken when the operation starts.
class Raster {
 public:
  // With `clip_object` false the clip object is not read: the operation's object cuts what it
  // draws to a clip of its own (nothing else is cut but the destination's context).
  explicit Raster(Gen1Engine& e, bool clip_object = true);

  bool drawable() const { return dest_.has_value(); }
  const PixelFormat& format() const { return dest_->format(); }
  const SurfaceView& dest() const { return *dest_; }
  bool in_clip(int32_t x, int32_t y) const {
    return x >= clip_x_ && x < clip_x_ + clip_w_ && y >= clip_y_ && y < clip_y_ + clip_h_;
  }
  // Cuts [x0, x1) x [y0, y1) to the clip; false when nothing is left.
  bool cut(int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1) const;
  // Calls pixel(x, y) for every pixel of [x0, x1) x [y0, y1) that the clip and the destination's
  // context let through, and for no other: the work is what is drawn.
  template <class Pixel>
  void each(int32_t x0, int32_t y0, int32_t x1, int32_t y1, Pixel pixel) const {
    if (!dest_ || !cut(x0, y0, x1, y1)) return;
    for (int32_t y = y0; y < y1; ++y) {
      int32_t a = x0, b = x1;
      if (!dest_->in_context(y, a, b)) continue;
      engine_->count_pixels(uint32_t(b - a));
      for (int32_t x = a; x < b; ++x) pixel(x, y);
    }
  }
  // Combines source value s into destination pixel (x, y), clipped; s_opaque false leaves the
  // pixel when the raster operation reads the source.
  void plot(int32_t x, int32_t y, uint32_t s, bool s_opaque = true) const;

 private:
  Gen1Engine* engine_;
  std::optional<SurfaceView> dest_;
  int32_t clip_x_ = 0, clip_y_ = 0, clip_w_ = 0, clip_h_ = 0;
  uint8_t rop_ = 0;
  bool reads_p_ = false, reads_s_ = false;
  uint64_t pattern_ = 0;
  uint32_t shape_ = 0;
  uint32_t zero_colour_ = 0, one_colour_ = 0;
  bool colour_pattern_ = false;  // second generation: the pattern object's colour pattern
  std::array<uint32_t, 64> colours_{};
};

// Bit i of the result is bit (4p + 2s + d) of the code for bits i of the operands.
uint32_t Rop3(uint8_t code, uint32_t p, uint32_t s, uint32_t d);

}  // namespace kz::sim
