/*
 * Turns the values held by the engine's objects into pixel reads and writes. A Raster is built at
 * the start of an operation and copies the clip, raster operation and pattern, so later changes to
 * those objects don't reach it; the destination's pixels are still read live. Its plot works out
 * the pattern operand, combines it with source and destination through Rop3 and stores the result
 * through SurfaceView, which drops what falls outside the memory context. Drawing objects can
 * narrow their area with cut and in_context beforehand.
 */
#include "sim/chip/gen1_raster.h"

#include <algorithm>

#include "sim/chip/gen2_pattern.h"
#include "sim/machine/fault.h"

namespace kz::sim {

namespace {
// Method numbers repeat between objects (0x300 is a format, a clip origin or a ROP code), so each
// constant is meaningful only with its own object's handle.
constexpr uint16_t kFormat = 0x300, kContext = 0x304, kPitch = 0x308, kOffset = 0x30C;
constexpr uint16_t kClipPoint = 0x300, kClipSize = 0x304;
constexpr uint16_t kRopCode = 0x300;
constexpr uint16_t kShape = 0x308, kZeroColour = 0x310, kOneColour = 0x314, kRowsLow = 0x318,
                   kRowsHigh = 0x31C;
// The second generation's surfaces object: both surfaces in one.
constexpr uint16_t kSourceContext2 = 0x184, kDestContext2 = 0x188, kFormat2 = 0x300, kPitches2 = 0x304,
                   kSourceOffset2 = 0x308, kDestOffset2 = 0x30C;

PixelFormat SurfaceFormat2(uint32_t value) {
  switch (value) {
    case 1: return {1, 0xFF, 0xFF00};
    case 4: return {2, 0xFFFF, 0xFFFF0000, true};
    case 6: return {4, 0x00FFFFFF, 0xFF000000};
    default: fault("chip: the surfaces object has the pixel format %u, which the engine does not know", value);
  }
}
}  // namespace

PixelFormat FormatOf(uint32_t value, const char* whose) {
  switch (value) {
    case 0x1000000: return {2, 0x7FFF, 0x8000};
    case 0x1: return {4, 0x00FFFFFF, 0xFF000000};
    case 0x1010000: return {1, 0xFF, 0xFF00};
    default: fault("chip: %s has the pixel format 0x%X, which the engine does not know", whose, value);
  }
}

namespace {
// A colour pixel as 0x00RRGGBB.
uint32_t ToRgb(const PixelFormat& f, uint32_t v) {
  // The unused top byte is dropped, so FromRgb can return a 32-bit pixel unchanged.
  if (f.bytes == 4) return v & 0x00FFFFFF;
  if (f.rgb565) return ChipWiden5(v >> 11 & 31) << 16 | ChipWiden6(v >> 5 & 63) << 8 | ChipWiden5(v & 31);
  return ChipWiden5(v >> 10 & 31) << 16 | ChipWiden5(v >> 5 & 31) << 8 | ChipWiden5(v & 31);
}
uint32_t FromRgb(const PixelFormat& f, uint32_t c) {
  if (f.bytes == 4) return c;
  // Each shift skips the channel's low bits as well: green 0x80 in 0x008000 becomes 32 and lands
  // at bit 5 as 0x400.
  if (f.rgb565) return (c >> 19 & 31) << 11 | (c >> 10 & 63) << 5 | (c >> 3 & 31);
  return (c >> 19 & 31) << 10 | (c >> 11 & 31) << 5 | (c >> 3 & 31);
}
}  // namespace

uint32_t ConvertPixel(const PixelFormat& from, const PixelFormat& to, uint32_t v) {
  if ((from.bytes == 1) != (to.bytes == 1))
    fault("chip: pixels of %u bytes where the destination takes %u: palette indices have no other "
          "format",
          from.bytes, to.bytes);
  // The same layout needs no widening, but bits outside the colour, such as the opaque mark, are
  // still cleared.
  if (from.bytes == to.bytes && from.rgb565 == to.rgb565) return v & to.colour;
  return FromRgb(to, ToRgb(from, v));
}

// Each set bit of the code adds the bits where the operands match its index. Code 0xCC has bits 2,
// 3, 6 and 7 set, all those with s = 1, so the result is s whatever p and d are.
uint32_t Rop3(uint8_t code, uint32_t p, uint32_t s, uint32_t d) {
  uint32_t r = 0;
  for (unsigned k = 0; k < 8; ++k)
    if (code >> k & 1) r |= (k & 4 ? p : ~p) & (k & 2 ? s : ~s) & (k & 1 ? d : ~d);
  return r;
}

std::optional<SurfaceView> SurfaceView::Of(Gen1Engine& e, uint32_t handle) {
  if (e.second()) {
    // Any handle other than the destination's selects the source half of the shared object.
    const bool dest = handle == kDestSurfaceHandle;
    if (!e.exists(kDestSurfaceHandle)) return std::nullopt;
    const std::optional<MemoryContext> ctx =
        e.context(e.value(kDestSurfaceHandle, dest ? kDestContext2 : kSourceContext2));
    if (!ctx) return std::nullopt;
    const uint32_t pitches = e.value(kDestSurfaceHandle, kPitches2);
    SurfaceView v;
    v.mem_ = &e.memory();
    v.ctx_base_ = ctx->base;
    v.ctx_size_ = ctx->size;
    v.offset_ = e.value(kDestSurfaceHandle, dest ? kDestOffset2 : kSourceOffset2);
    v.pitch_ = dest ? pitches & 0xFFFF : pitches >> 16;
    v.fmt_ = SurfaceFormat2(e.value(kDestSurfaceHandle, kFormat2));
    return v;
  }
  if (!e.exists(handle)) return std::nullopt;
  const std::optional<MemoryContext> ctx = e.context(e.value(handle, kContext));
  if (!ctx) return std::nullopt;
  SurfaceView v;
  v.mem_ = &e.memory();
  v.ctx_base_ = ctx->base;
  v.ctx_size_ = ctx->size;
  v.offset_ = e.value(handle, kOffset);
  // The cast keeps the sign, so 0xFFFFFC00 is a pitch of -1024 and rows run towards lower
  // addresses.
  v.pitch_ = int32_t(e.value(handle, kPitch));
  v.fmt_ = FormatOf(e.value(handle, kFormat), handle == kDestSurfaceHandle ? "the destination surface"
                                                                            : "the source surface");
  return v;
}

std::optional<uint32_t> SurfaceView::at(int32_t x, int32_t y) const {
  // Computed in 64 bits, so that a negative offset or one past 4 GB is seen as such and doesn't
  // wrap back into the context.
  const int64_t off = offset_ + int64_t(y) * pitch_ + int64_t(x) * fmt_.bytes;
  if (off < 0 || off + fmt_.bytes > int64_t(ctx_size_)) return std::nullopt;
  return ctx_base_ + uint32_t(off);
}

bool SurfaceView::in_context(int32_t y, int32_t& x0, int32_t& x1) const {
  // Pixel x lies in the context when 0 <= row + x * bytes <= size - bytes.
  const int64_t row = offset_ + int64_t(y) * pitch_, b = fmt_.bytes;
  const int64_t last = int64_t(ctx_size_) - b - row;
  // Needed because division truncates towards zero: a last of -1 would give hi = 1 and admit pixel
  // 0.
  if (last < 0) return false;
  // With 4-byte pixels, a 100-byte context and row = -6, lo is 2 and hi is 102 / 4 + 1 = 26: pixel
  // 25 ends at byte 98, pixel 26 would end at 102.
  const int64_t lo = row >= 0 ? 0 : (-row + b - 1) / b, hi = last / b + 1;
  x0 = int32_t(std::max<int64_t>(x0, lo));
  x1 = int32_t(std::min<int64_t>(x1, hi));
  return x0 < x1;
}

uint32_t SurfaceView::read(int32_t x, int32_t y) const {
  const std::optional<uint32_t> a = at(x, y);
  if (!a) return 0;
  switch (fmt_.bytes) {
    case 1: return mem_->read8(*a);
    case 2: return mem_->read16(*a);
    default: return mem_->read32(*a);
  }
}

void SurfaceView::write(int32_t x, int32_t y, uint32_t v) const {
  const std::optional<uint32_t> a = at(x, y);
  if (!a) return;
  v &= fmt_.colour;
  switch (fmt_.bytes) {
    case 1: mem_->write8(*a, uint8_t(v)); break;
    case 2: mem_->write16(*a, uint16_t(v)); break;
    default: mem_->write32(*a, v); break;
  }
}

Raster::Raster(Gen1Engine& e, bool clip_object) : engine_(&e), dest_(SurfaceView::Of(e, kDestSurfaceHandle)) {
  if (clip_object) {
    const uint32_t point = e.value(kClipHandle, kClipPoint), size = e.value(kClipHandle, kClipSize);
    clip_x_ = Lo(point);
    clip_y_ = Hi(point);
    clip_w_ = Lo(size);
    clip_h_ = Hi(size);
  } else {
    // From -0x8000 for 0x10000 pixels, this covers every signed 16-bit coordinate.
    clip_x_ = clip_y_ = -0x8000;
    clip_w_ = clip_h_ = 0x10000;
  }
  rop_ = uint8_t(e.value(kRopHandle, kRopCode));
  // An operand matters when the halves of the code that differ only in its bit are unequal. 0xF0
  // compares 0xF with 0 and reads the pattern; for the source, both sides below are 0x30, so it is
  // not read.
  reads_p_ = (rop_ >> 4 & 0x0F) != (rop_ & 0x0F);
  reads_s_ = (rop_ >> 2 & 0x33) != (rop_ & 0x33);
  shape_ = e.value(kPatternHandle, kShape);
  // The shape is checked only if the pattern is read, so an unknown value left in the object
  // doesn't stop a plain fill.
  if (reads_p_ && shape_ > 2)
    fault("chip: pattern shape %u is not modelled (0: 8 x 8, 1: 64 x 1, 2: 1 x 64)", shape_);
  pattern_ = e.value(kPatternHandle, kRowsLow) | uint64_t(e.value(kPatternHandle, kRowsHigh)) << 32;
  zero_colour_ = e.value(kPatternHandle, kZeroColour);
  one_colour_ = e.value(kPatternHandle, kOneColour);
  // The destination must exist here, since the next line takes its pixel size.
  colour_pattern_ = e.second() && dest_ && e.value(kPatternHandle, kPatternKind) == kColourPattern;
  if (colour_pattern_) colours_ = ColourPatternPixels(e, dest_->format().bytes);
}

bool Raster::cut(int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1) const {
  // The bounds are changed even when the result is false, and a negative clip size leaves them
  // empty.
  x0 = std::max(x0, clip_x_);
  y0 = std::max(y0, clip_y_);
  x1 = std::min(x1, clip_x_ + clip_w_);
  y1 = std::min(y1, clip_y_ + clip_h_);
  return x0 < x1 && y0 < y1;
}

void Raster::plot(int32_t x, int32_t y, uint32_t s, bool s_opaque) const {
  if (!dest_ || !in_clip(x, y)) return;
  if (reads_s_ && !s_opaque) return;
  // Stays 0 when the pattern isn't read; the code then gives the same result for either value of
  // p.
  uint32_t p = 0;
  if (reads_p_ && colour_pattern_) {
    p = colours_[size_t(8 * (y & 7) + (x & 7))];
  } else if (reads_p_) {
    const int32_t along = shape_ == 2 ? y : x;
    const uint32_t byte = shape_ == 0 ? uint32_t(y & 7) : uint32_t(along & 63) >> 3;
    // For shape 1 at x = 10, byte is 1 and the shift 8 + 7 - 2 = 13. Masking also wraps negative
    // coordinates: -1 & 7 is 7.
    const bool one = pattern_ >> (8 * byte + 7 - uint32_t(along & 7)) & 1;
    p = one ? one_colour_ : zero_colour_;
    if (!format().opaque(p)) return;
  }
  dest_->write(x, y, Rop3(rop_, p, s, dest_->read(x, y)));
}

}  // namespace kz::sim
