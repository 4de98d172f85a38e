/*
 * Draws a rectangle from pixels that arrive as a stream of dwords. Writing the sent size starts an
 * image from the point, drawn size and format recorded by then, so it has to come after them. Each
 * data dword then moves a row and dword position forward until the sent rows are used up, and a
 * new point drops whatever is unfinished.
 */
#include "sim/chip/gen1_image.h"

#include <utility>

#include "sim/machine/fault.h"

namespace kz::sim {

namespace {
constexpr uint16_t kFormat = 0x300, kPoint = 0x304, kDrawn = 0x308, kSent = 0x30C;
constexpr uint16_t kData = 0x400;
}  // namespace

uint32_t SamePixel(uint32_t px) { return px; }

uint32_t Widen555(uint32_t px) {
  return ChipWiden5(px >> 10 & 31) << 16 | ChipWiden5(px >> 5 & 31) << 8 | ChipWiden5(px & 31);
}

// Image pixels of another format than the destination's: 5-5-5 pixels onto a 32-bit surface
// widen each field by repeating its top bits (c << 3 | c >> 2). No other pair is modelled.
ImageModel::DataPixels ImageModel::data_pixels(uint32_t format_value, const Raster& raster) const {
  const PixelFormat from = FormatOf(format_value, "the image object");
  // If nothing can be drawn, the pixel size still matters for counting dwords, but no conversion
  // is needed.
  if (!raster.drawable() || from.bytes == raster.format().bytes) return {from.bytes, SamePixel};
  if (from.bytes == 2 && raster.format().bytes == 4) return {2, Widen555};
  fault("chip: image pixels of %u bytes onto a surface of %u bytes are not modelled", from.bytes,
        raster.format().bytes);
}

bool ImageModel::data(uint32_t dword) {
  Image& im = *image_;
  if (im.sent_w <= 0 || im.row >= im.sent_h) return false;
  const uint32_t per_dword = 4 / im.px.bytes;
  // Rounded up to whole dwords: 5 pixels of 16 bits take 3, and the high half of the last is
  // padding, which the check on sent_w below skips.
  const int32_t per_row = int32_t((uint32_t(im.sent_w) + per_dword - 1) / per_dword);
  // Rows below the drawn height plot nothing but still advance the position, so the stream stays
  // in step.
  if (im.row < im.drawn_h && im.raster.drawable()) {
    for (uint32_t k = 0; k < per_dword; ++k) {
      const int32_t i = im.dword * int32_t(per_dword) + int32_t(k);
      if (i >= im.drawn_w || i >= im.sent_w) break;
      const uint32_t bits = 8 * im.px.bytes;
      // 32-bit pixels are taken whole because shifting 1u by 32 is undefined.
      const uint32_t px = bits == 32 ? dword : dword >> (bits * k) & ((1u << bits) - 1);
      im.raster.plot(im.x + i, im.y + im.row, im.px.convert(px));
    }
  }
  if (++im.dword == per_row) {
    im.dword = 0;
    ++im.row;
  }
  return true;
}

void ImageModel::method(Gen1Engine& e, uint32_t handle, uint16_t method, uint32_t value) {
  if (method == kPoint) {
    image_.reset();
  } else if (method == kSent) {
    const uint32_t p = e.value(handle, kPoint), d = e.value(handle, kDrawn);
    Raster raster(e);
    const DataPixels px = data_pixels(e.value(handle, kFormat), raster);
    // The raster is moved only here, after data_pixels has read its format.
    image_.emplace(Image{std::move(raster), px, Lo(p), Hi(p), Lo(d), Hi(d), Lo(value), Hi(value)});
    ++images_;
  } else if (method >= kData) {
    if (!image_ || !data(value))
      fault("chip: image object 0x%X: pixel data 0x%X at 0x%X with no image that still takes rows",
            handle, value, method);
  }
}

}  // namespace kz::sim
