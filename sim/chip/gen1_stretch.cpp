/*
 * Scales source pixels onto the destination by nearest sampling in 12.20 fixed point, in two ways.
 * The buffer model does everything on one write: it gathers the batch, copies the source rows from
 * memory and steps from each destination pixel back to a source pixel. The command model freezes
 * its parameters at the point write, collects data dwords until a source row is complete, then has
 * draw_row paint the destination rows which that source row covers. Both take their format
 * decoding and clip choice from a dialect held by reference.
 */
#include "sim/chip/gen1_stretch.h"

#include <algorithm>

#include "sim/machine/fault.h"

namespace kz::sim {

namespace {

// Shared by both objects. The offsets below overlap, 0x308 being a clip point for one and a factor
// for the other, so the two groups must not be mixed.
constexpr uint16_t kFormat = 0x300;
// The buffer-path object.
constexpr uint16_t kBufClipPoint = 0x308, kBufClipSize = 0x30C,
                   kDestPoint = 0x310, kDestSize = 0x314, kHStep = 0x318, kVStep = 0x31C,
                   kSourceSize = 0x400, kSourcePitch = 0x404, kSourceOffset = 0x408,
                   kPhases = 0x40C;
// The command-path object.
constexpr uint16_t kCmdSourceSize = 0x304, kHFactor = 0x308, kVFactor = 0x30C,
                   kCmdClipPoint = 0x310, kCmdClipSize = 0x314, kPoint = 0x318, kData = 0x400;

// floor(a / b) and ceil(a / b) for b > 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
// Division truncates towards zero, hence the detour through the floor: for 7 / 2, FloorDiv(-7, 2)
// is -4, giving 4.
int64_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }

uint32_t Pixel(const uint8_t* p, uint32_t bytes) {
  switch (bytes) {
    case 1: return p[0];
    case 2: return uint32_t(p[0] | p[1] << 8);
    // The top byte is cast before the shift, as a value of 0x80 or more would overflow a signed
    // int.
    default: return uint32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24);
  }
}

// Pixel k of a data dword.
uint32_t FromDword(uint32_t d, uint32_t bytes, uint32_t k) {
  // Four-byte pixels are handled apart because shifting 1u by 32 is undefined. With 2-byte pixels,
  // k = 1 of 0x11223344 is 0x1122.
  return bytes == 4 ? d : d >> (8 * bytes * k) & ((1u << (8 * bytes)) - 1);
}

}  // namespace

const ScalingDialect& FirstGenerationScaling() {
  // Static because the models keep a reference to it, not a copy.
  static const ScalingDialect d{
      .format = [](uint32_t v, bool, const PixelFormat&) { return FormatOf(v, "a scaling object"); }};
  return d;
}

void StretchBufferModel::method(Gen1Engine& e, uint32_t handle, uint16_t method, uint32_t value) {
  if (method != kPhases) return;
  Batch b;
  const uint32_t point = e.value(handle, kDestPoint), size = e.value(handle, kDestSize);
  b.x = Lo(point);
  b.y = Hi(point);
  b.w = Lo(size);
  b.h = Hi(size);
  b.hstep = e.value(handle, kHStep);
  b.vstep = e.value(handle, kVStep);
  b.hphase = value & 0xF;
  b.vphase = value >> 16 & 0xF;
  const uint32_t src = e.value(handle, kSourceSize);
  b.width = src & 0xFFFF;
  b.rows = src >> 16;
  const uint32_t pitch = e.value(handle, kSourcePitch);
  b.pitch = pitch & d_.pitch_mask;
  b.offset = e.value(handle, kSourceOffset);
  // Recorded ahead of the checks, so batches() also lists batches that fault or draw nothing.
  batches_.push_back(b);
  if ((pitch & ~d_.pitch_mask) != d_.pitch_flags)
    fault("chip: scaling object 0x%X: source pitch word 0x%X, whose high half must be 0x%X", handle,
          pitch, d_.pitch_flags >> 16);

  const Raster raster(e, d_.clip_object);
  const PixelFormat data =
      d_.format(e.value(handle, kFormat), true, raster.drawable() ? raster.format() : PixelFormat{});
  const uint32_t ctx_handle = e.value(handle, d_.context);
  const std::optional<MemoryContext> ctx = e.context(ctx_handle);
  if (!ctx) fault("chip: scaling object 0x%X: its source context 0x%X does not exist", handle, ctx_handle);
  // Must precede the size sum, where rows - 1 would wrap round for 0 rows.
  if (b.width == 0 || b.rows == 0 || b.w <= 0 || b.h <= 0) return;
  // The last row needs its pixels but not a full pitch: 3 rows of 10 two-byte pixels at pitch 64
  // span 2 * 64 + 20 = 148 bytes.
  const uint64_t bytes = uint64_t(b.rows - 1) * b.pitch + uint64_t(b.width) * data.bytes;
  if (uint64_t(b.offset) + bytes > ctx->size)
    fault("chip: scaling object 0x%X: %u rows of %u pixels (pitch %u) from offset 0x%X run past "
          "its source context's 0x%X bytes",
          handle, b.rows, b.width, b.pitch, b.offset, ctx->size);
  // The DMA: the batch's rows as the chip reads them.
  std::vector<uint8_t> rows(bytes);
  // Done before the drawable test, so the source is read even when no surface can take the pixels.
  e.memory().read_block(ctx->base + b.offset, rows.data(), rows.size());

  if (!raster.drawable()) return;
  const uint32_t cp = e.value(handle, kBufClipPoint), cs = e.value(handle, kBufClipSize);
  const int32_t cx0 = std::max(Lo(cp), b.x), cy0 = std::max(Hi(cp), b.y);
  const int32_t cx1 = std::min(Lo(cp) + Lo(cs), b.x + b.w), cy1 = std::min(Hi(cp) + Hi(cs), b.y + b.h);
  for (int32_t y = cy0; y < cy1; ++y) {
    // The phase counts sixteenths, so a shift by 16 aligns it with the 20 fraction bits. With
    // vstep 0x80000 (one half) and vphase 8, the fourth row gives 0x200000 >> 20 = source row 2.
    const uint64_t row = ((uint64_t(b.vphase) << 16) + uint64_t(y - b.y) * b.vstep) >> 20;
    if (row >= b.rows) {
      // Goes on to the next row instead of stopping, so that the pixels of every missed row are
      // added up.
      rows_missed_ += uint64_t(std::max(0, cx1 - cx0));
      continue;
    }
    int32_t x0 = cx0, x1 = cx1;
    if (x0 >= x1 || !raster.dest().in_context(y, x0, x1)) continue;
    for (int32_t x = x0; x < x1; ++x) {
      const uint64_t col = ((uint64_t(b.hphase) << 16) + uint64_t(x - b.x) * b.hstep) >> 20;
      if (col >= b.width) break;  // the columns only grow along the row
      e.count_pixels(1);
      const uint32_t v = Pixel(rows.data() + row * b.pitch + col * data.bytes, data.bytes);
      raster.plot(x, y, ConvertPixel(data, raster.format(), v));
    }
  }
}

void StretchCommandModel::draw_row(Gen1Engine& e, Image& im) {
  constexpr int64_t kOne = int64_t(1) << 20, kSixteenth = int64_t(1) << 16;
  const int64_t r = im.row;
  // Destination rows whose top edge lies in [r * vfactor, (r + 1) * vfactor) from the point.
  const int64_t y0 = CeilDiv(r * im.vfactor + im.y16 * kSixteenth, kOne);
  // This end is the next source row's start, so rows neither overlap nor leave gaps. From y16 = 0
  // with a factor of 1.5, row 0 covers destination rows 0 and 1, and row 1 covers row 2. With 0.5,
  // row 1 covers none.
  const int64_t y1 = CeilDiv((r + 1) * im.vfactor + im.y16 * kSixteenth, kOne);
  const int64_t ylo = std::max<int64_t>(y0, im.clip_y), yhi = std::min<int64_t>(y1, im.clip_y + im.clip_h);
  if (ylo >= yhi || !im.raster.drawable()) return;
  const int64_t xstart = CeilDiv(im.x16 * kSixteenth, kOne);
  const int64_t xend = CeilDiv(int64_t(im.width) * im.hfactor + im.x16 * kSixteenth, kOne);
  const uint32_t per = 4 / im.data.bytes;
  for (int64_t y = ylo; y < yhi; ++y) {
    int32_t x0 = int32_t(std::max<int64_t>({xstart, im.clip_x, -0x8000})),
            x1 = int32_t(std::min<int64_t>({xend, int64_t(im.clip_x) + im.clip_w, 0x8000}));
    if (x0 >= x1 || !im.raster.dest().in_context(int32_t(y), x0, x1)) continue;
    for (int32_t x = x0; x < x1; ++x) {
      // Pixels start at xstart, the first whole pixel at or right of the point, so the difference
      // is not negative and truncation equals the floor. With a factor of 2 and x16 = 8, x = 2
      // gives 1.5 / 2, source pixel 0, and x = 3 gives 2.5 / 2, pixel 1.
      const uint64_t s = uint64_t((int64_t(x) * kOne - im.x16 * kSixteenth) / im.hfactor);
      if (s >= im.width) break;
      e.count_pixels(1);
      const uint32_t v = FromDword(im.dwords[s / per], im.data.bytes, uint32_t(s % per));
      im.raster.plot(x, int32_t(y), ConvertPixel(im.data, im.raster.format(), v));
    }
  }
}

void StretchCommandModel::method(Gen1Engine& e, uint32_t handle, uint16_t method, uint32_t value) {
  if (method == kPoint) {
    const uint32_t size = e.value(handle, kCmdSourceSize);
    const uint32_t cp = e.value(handle, kCmdClipPoint), cs = e.value(handle, kCmdClipSize);
    const Raster raster(e, d_.clip_object);
    const PixelFormat data =
        d_.format(e.value(handle, kFormat), false, raster.drawable() ? raster.format() : PixelFormat{});
    // The parameters are copied here, so later writes to the factors or clip affect the next
    // image, not this one.
    image_.emplace(Image{raster, data, Lo(value),
                         Hi(value), size & 0xFFFF, size >> 16, e.value(handle, kHFactor),
                         e.value(handle, kVFactor), Lo(cp), Hi(cp), Lo(cs), Hi(cs), 0, {}});
    ++images_;
    // Opens this image's row count, which the data path increments through back().
    rows_.push_back(0);
    return;
  }
  if (method < kData || method >= d_.data_end) return;
  if (!image_ || image_->row >= image_->rows)
    fault("chip: scaling object 0x%X: row data 0x%X at 0x%X with no image that still takes rows",
          handle, value, method);
  Image& im = *image_;
  // draw_row divides by hfactor. Testing here rather than at the point write lets an image with a
  // zero factor begin as long as no data follows.
  if (im.hfactor == 0 || im.vfactor == 0)
    fault("chip: scaling object 0x%X: row data with a factor of 0", handle);
  im.dwords.push_back(value);
  const uint32_t per = 4 / im.data.bytes;
  // Five 16-bit pixels take (5 + 1) / 2 = 3 dwords. With a width of 0, each dword completes a row
  // that draws nothing.
  if (im.dwords.size() < (im.width + per - 1) / per) return;
  // Must come before the clear and the increment, as it reads both the dwords and the row number.
  draw_row(e, im);
  im.dwords.clear();
  ++im.row;
  ++rows_.back();
}

}  // namespace kz::sim
