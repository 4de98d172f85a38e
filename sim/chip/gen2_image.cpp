/*
 * Decodes streamed image data for three kinds of object. Image2Model only tells its base class how
 * large a data pixel is and how to convert it. IndexedImageModel starts an image at the sent-size
 * write, then looks up each index in a colour table in memory as the dwords arrive.
 * Expansion2Model reuses ColourExpansion at its own method offsets and writes straight to the
 * destination surface.
 */
#include "sim/chip/gen2_image.h"

#include <utility>

#include "sim/machine/fault.h"

namespace kz::sim {

namespace {

constexpr uint32_t kOwnFormat = 5, k565 = 1, k555 = 3;

uint32_t Widen565(uint32_t px) {
  return ChipWiden5(px >> 11 & 31) << 16 | ChipWiden6(px >> 5 & 63) << 8 | ChipWiden5(px & 31);
}
// Red and blue keep their five bits, while green gains a sixth by repeating its top bit: 16
// becomes 33 and 31 becomes 63.
uint32_t From555To565(uint32_t px) {
  const uint32_t g = px >> 5 & 31;
  return (px >> 10 & 31) << 11 | (g << 1 | g >> 4) << 5 | (px & 31);
}
// Each shift drops a channel's low bits and aligns it in one go: 0xFF8040 gives 31, 32 and 8,
// packed as 0xFC08.
uint32_t EntryTo565(uint32_t e) { return (e >> 19 & 31) << 11 | (e >> 10 & 63) << 5 | (e >> 3 & 31); }

// Indexed image.
constexpr uint16_t kTableContext = 0x184, kIndexFormat = 0x3EC, kTableOffset = 0x3F0, kPoint = 0x3F4,
                   kDrawn = 0x3F8, kSent = 0x3FC, kData = 0x400;
// Colour expansion.
constexpr uint16_t kExpFormat = 0x300, kExpFirst = 0xBE4, kExpPoint = 0xBFC, kExpData = 0xC00,
                   kExpDataEnd = 0x1000;

}  // namespace

ImageModel::DataPixels Image2Model::data_pixels(uint32_t value, const Raster& raster) const {
  // 0 stands for no drawable surface in the tests below.
  const uint32_t dest = raster.drawable() ? raster.format().bytes : 0;
  // Without a surface there is no pixel size to follow, so 4 bytes is assumed.
  if (value == kOwnFormat) return {dest ? dest : 4, SamePixel};
  if (value != k565 && value != k555)
    fault("chip: image object with the format value %u, which the second generation's engine does "
          "not know",
          value);
  // Comes after the format check, so an unknown format faults even with no surface.
  if (!dest) return {2, SamePixel};
  if (dest == 2) return {2, value == k565 ? SamePixel : From555To565};
  if (dest == 4) return {2, value == k565 ? Widen565 : Widen555};
  fault("chip: 16-bit image pixels onto a surface of %u-byte pixels are not modelled", dest);
}

// Dereferences image_ unchecked, so the caller must first test that an image exists.
bool IndexedImageModel::data(uint32_t dword) {
  Image& im = *image_;
  if (im.sent_w <= 0 || im.row >= im.sent_h) return false;
  const uint32_t per_dword = 32 / im.bits;
  // Ten 4-bit indices take (10 + 7) / 8 = 2 dwords.
  const int32_t per_row = int32_t((uint32_t(im.sent_w) + per_dword - 1) / per_dword);
  // Rows that cannot be drawn still advance the position below, which keeps later data in step.
  if (im.row < im.drawn_h && im.raster.drawable()) {
    for (uint32_t k = 0; k < per_dword; ++k) {
      const int32_t i = im.dword * int32_t(per_dword) + int32_t(k);
      if (i >= im.drawn_w || i >= im.sent_w) break;
      // Two 4-bit indices share a byte: with 0x5A in byte 1, k = 2 gives 5 and k = 3 gives 10.
      const uint32_t byte = dword >> (8 * (im.bits == 8 ? k : k / 2)) & 0xFF;
      const uint32_t index = im.bits == 8 ? byte : k % 2 ? byte & 15 : byte >> 4;
      // The index stays below 1 << bits, so the read stays inside the table range checked when the
      // image began.
      const uint32_t entry = im.memory->read32(im.table + 4 * index);
      im.raster.plot(im.x + i, im.y + im.row, im.to565 ? EntryTo565(entry) : entry & 0xFFFFFF);
    }
  }
  if (++im.dword == per_row) {
    im.dword = 0;
    ++im.row;
  }
  return true;
}

void IndexedImageModel::method(Gen1Engine& e, uint32_t handle, uint16_t method, uint32_t value) {
  if (method == kPoint) {
    // Only ends the image; the point itself is fetched at the sent-size write, so it must be
    // written before that.
    image_.reset();
  } else if (method == kSent) {
    // Dropped before the checks, so a refused image does not leave the old one taking data.
    image_.reset();
    Raster raster(e);
    const uint32_t bits = e.value(handle, kIndexFormat) == 1 ? 4 : 8;
    const uint32_t entries = 1u << bits, offset = e.value(handle, kTableOffset);
    const std::optional<MemoryContext> ctx = e.context(e.value(handle, kTableContext));
    // The sum is 64-bit so that a large offset cannot wrap past the test; 256 entries need 1024
    // bytes.
    if (!ctx || uint64_t(offset) + 4 * entries > ctx->size)
      fault("chip: indexed image 0x%X: its colour table of %u entries at 0x%X lies outside its "
            "memory context",
            handle, entries, offset);
    if (raster.drawable() && raster.format().bytes == 1)
      fault("chip: indexed image 0x%X onto 8-bit pixels is not modelled", handle);
    const uint32_t p = e.value(handle, kPoint), d = e.value(handle, kDrawn);
    // Worked out before the raster is moved into the image.
    const bool to565 = raster.drawable() && raster.format().bytes == 2;
    image_.emplace(Image{std::move(raster), &e.memory(), ctx->base + offset, to565, bits, Lo(p), Hi(p),
                         Lo(d), Hi(d), Lo(value), Hi(value)});
    ++images_;
  } else if (method >= kData) {
    if (!image_ || !data(value))
      fault("chip: indexed image 0x%X: index data 0x%X at 0x%X with no image that still takes rows",
            handle, value, method);
  }
}

void Expansion2Model::method(Gen1Engine& e, uint32_t handle, uint16_t method, uint32_t value) {
  if (method == kExpPoint) {
    // Captured by value in the plot below, since data arrives after this call. With no surface,
    // rows are still consumed but nothing is written.
    const std::optional<SurfaceView> dest = SurfaceView::Of(e, kDestSurfaceHandle);
    if (dest) {
      const uint32_t fmt = e.value(handle, kExpFormat), bytes = dest->format().bytes;
      if (!((fmt == 1 && bytes == 2) || (fmt == 3 && bytes == 4) || (fmt == 0 && bytes == 1)))
        fault("chip: expansion object 0x%X has the colour format %u, which does not fit the "
              "destination's %u-byte pixels",
              handle, fmt, bytes);
    }
    ++expansions_;
    expansion_.emplace(ColourExpansion::Read(e, handle, value, kExpFirst),
                       [dest](int32_t x, int32_t y, uint32_t c) {
                         if (dest && dest->format().opaque(c)) dest->write(x, y, c);
                       });
  } else if (method >= kExpData && method < kExpDataEnd) {
    if (!expansion_ || !expansion_->data(value))
      fault("chip: expansion object 0x%X: data 0x%X at 0x%X without an expansion that still takes "
            "rows",
            handle, value, method);
  }
}

}  // namespace kz::sim
