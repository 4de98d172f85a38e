// The first generation's two scaling objects: the chip stretches rows of source pixels that the
// processor has converted into the object's data format onto the destination surface, under the
// raster operation (the scaled pixel is the source operand, drawn as it is: no opaque mark).
//
// Both objects read 0x300 as the format of their data, with the surfaces' format values
// (gen1_raster.h): 0x1000000 two 5-5-5 pixels a dword (the left one in the low half), 0x1 one
// 32-bit pixel a dword (0x00RRGGBB; the top byte is ignored), 0x1010000 four 8-bit palette indices
// a dword (the left one in the low byte). Data of 16 or 32 bits drawn onto a surface of the other
// of the two sizes is converted: 8-8-8 to 5-5-5 by dropping each channel's low three bits, 5-5-5
// to 8-8-8 by repeating each channel's top bits below it (31 becomes 255). Palette indices go
// only onto an 8-bit surface and colours only onto a 16- or 32-bit one; anything else is a fault.
//
// The buffer-path object (0x1800 and 0x1A00): the rows of one batch lie in host memory, where the
// chip reads them by DMA when the batch is kicked.
// - 0x304 the memory context of the rows (the notifier area); 0x308 clip point, 0x30C clip size
//   (X and the width in the low half, relative to the destination surface); 0x310 destination
//   point, 0x314 destination size; 0x318 horizontal step, 0x31C vertical step (12.20 source
//   pixels per destination pixel); 0x400 source size (width in pixels, rows in the high half),
//   0x404 source pitch (bytes), 0x408 offset of the first row in the context; writing 0x40C (the
//   phases: horizontal in bits 0-3, vertical in bits 16-19, each in 1/16 of a source pixel)
//   draws the batch.
// - Sampling (nearest, no filtering): destination pixel (x + i, y + j) of the batch takes source
//   column (hphase << 16 + i * hstep) >> 20 and source row (vphase << 16 + j * vstep) >> 20. A
//   destination pixel whose column or row lies outside the source size is not drawn (a strip of a
//   wide row ends where its columns end; rows_missed() counts the pixels left out for a row).
// - The rows the batch names must lie inside the context (else a fault); they are read through
//   the FIFO's queue, so a processor write into a half before the batch is done (its notifier
//   completed, or the FIFO empty) fails, as a change under the chip's DMA would corrupt it.
//
// The command-path object (0x1B00 and 0x1C00): the rows come through the FIFO as data.
// - 0x304 source size (width in pixels, rows in the high half); 0x308 horizontal factor, 0x30C
//   vertical factor (12.20 destination pixels per source pixel); 0x310 clip point, 0x314 clip
//   size; 0x318 the destination point in 12.4 fixed point (X in the low half), whose write begins
//   an image (and ends one in progress). Data dwords written to 0x400 and up (any of them: the
//   cores cycle through 0x400 to 0x41C) are the pixels of the image's rows in order, each row
//   taking whole dwords.
// - Sampling: source pixel (s, r) covers the destination pixels whose left and top edges lie in
//   [s * hfactor, (s + 1) * hfactor) and [r * vfactor, (r + 1) * vfactor) from the point; each
//   row is drawn when its last dword has come.
// - The row count of the source size is the most rows the image takes: a core that sends only
//   every 2^k-th row of a source (halving its vertical factor's period by doubling the factor)
//   may name all of the source's rows there; the image simply ends at the next point write. Data
//   past the last row, data with no image begun, or a factor of 0 with data is a fault.
//
// Both objects draw inside their own clip, the clip object's (0x1060) and video memory only.
//
// The second generation's scaling objects sample the same way; where their methods differ
// (ScalingDialect) sim/chip/ring_stretch.h says so.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "sim/chip/gen1_engine.h"
#include "sim/chip/gen1_raster.h"

namespace kz::sim {

inline constexpr uint32_t kStretchBuffer16 = 0x1800, kStretchBuffer32 = 0x1A00;
inline constexpr uint32_t kStretchCommand16 = 0x1B00, kStretchCommand32 = 0x1C00;

// What a generation's scaling objects read differently.
struct ScalingDialect {
  uint16_t context = 0x304;  // buffer path: the method naming the memory context of the rows
  // The data format that the object's 0x300 value names, on a destination of `dest`.
  PixelFormat (*format)(uint32_t value, bool buffer_object, const PixelFormat& dest) = nullptr;
  uint32_t pitch_mask = 0xFFFFFFFF;  // buffer path: the pitch's bits of 0x404
  uint32_t pitch_flags = 0;          // and what the other bits must hold
  bool clip_object = true;           // the clip object 0x1060 cuts what they draw
  uint16_t data_end = 0x600;         // command path: data methods run from 0x400 below this
};
// The first generation's: 0x300 holds a surface format value (gen1_raster.h).
const ScalingDialect& FirstGenerationScaling();

class StretchBufferModel : public ObjectModel {
 public:
  explicit StretchBufferModel(const ScalingDialect& d = FirstGenerationScaling()) : d_(d) {}
  void method(Gen1Engine& engine, uint32_t handle, uint16_t method, uint32_t value) override;

  struct Batch {
    int32_t x, y, w, h;          // destination point and size
    uint32_t hstep, vstep;       // 12.20
    uint32_t hphase, vphase;     // 1/16 pixel
    uint32_t width, rows, pitch, offset;
    friend bool operator==(const Batch&, const Batch&) = default;
  };
  const std::vector<Batch>& batches() const { return batches_; }
  uint64_t rows_missed() const { return rows_missed_; }

 private:
  const ScalingDialect& d_;
  std::vector<Batch> batches_;
  uint64_t rows_missed_ = 0;
};

class StretchCommandModel : public ObjectModel {
 public:
  explicit StretchCommandModel(const ScalingDialect& d = FirstGenerationScaling()) : d_(d) {}
  void created(Gen1Engine&, uint32_t) override { image_.reset(); }
  void method(Gen1Engine& engine, uint32_t handle, uint16_t method, uint32_t value) override;

  uint32_t images() const { return images_; }
  // Rows of each image begun so far (for tests).
  const std::vector<uint32_t>& rows_received() const { return rows_; }

 private:
  struct Image {
    Raster raster;
    PixelFormat data;
    int32_t x16, y16;  // the point, 1/16 pixels
    uint32_t width, rows, hfactor, vfactor;
    int32_t clip_x, clip_y, clip_w, clip_h;
    uint32_t row = 0;
    std::vector<uint32_t> dwords;  // the row in progress
  };
  void draw_row(Gen1Engine& e, Image& im);

  const ScalingDialect& d_;
  std::optional<Image> image_;
  uint32_t images_ = 0;
  std::vector<uint32_t> rows_;
};

}  // namespace kz::sim
