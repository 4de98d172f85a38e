// The image-from-the-processor objects of the first generation's engine (0x1300, on subchannel 4
// by default, and 0x1600 of the same class): pixels that the processor streams into the FIFO,
// drawn as a rectangle.
//
// 0x300 the pixel format of the data (the surfaces' format values, gen1_raster.h); 0x304 the
// top-left point, whose write ends any image in progress; 0x308 the size drawn; 0x30C the size
// sent, whose write begins an image. The pixels follow as dwords written to 0x400 and up: each
// row of the sent width takes whole dwords (two 16-bit pixels a dword, the left one in the low
// half; four 8-bit pixels, the first in the low byte; one 32-bit pixel), and pixels past the
// drawn width or below the drawn height are not drawn. An image may end before all its rows
// have come (the next point write begins another); a dword beyond the last row, or one with no
// image begun, is a fault. Each pixel is the source operand of the raster operation and is drawn
// as it is (no opaque mark). Data whose format differs from the destination surface's is
// converted: 5-5-5 pixels onto a 32-bit surface (the 32-bit build's 0x1600 takes them) widen each
// field to c << 3 | c >> 2; any other pair is a fault.
#pragma once

#include <cstdint>
#include <optional>

#include "sim/chip/gen1_engine.h"
#include "sim/chip/gen1_raster.h"

namespace kz::sim {

inline constexpr uint32_t kImageHandle = 0x1300;
inline constexpr uint32_t kImage555Handle = 0x1600;

uint32_t SamePixel(uint32_t px);
// A 5-5-5 pixel as 8-8-8, each field widened.
uint32_t Widen555(uint32_t px);

class ImageModel : public ObjectModel {
 public:
  void created(Gen1Engine&, uint32_t) override { image_.reset(); }
  void method(Gen1Engine& engine, uint32_t handle, uint16_t method, uint32_t value) override;

  uint32_t images() const { return images_; }  // images begun (for tests)

 protected:
  // The data's pixels as the object's format value (0x300) names them: their size, and how one
  // becomes a destination pixel. The second generation's image objects (gen2_image.h) name
  // theirs otherwise; the streaming of rows is the same.
  struct DataPixels {
    uint32_t bytes = 0;
    uint32_t (*convert)(uint32_t) = nullptr;
  };
  virtual DataPixels data_pixels(uint32_t format_value, const Raster& raster) const;

 private:
  struct Image {
    Raster raster;
    DataPixels px;
    int32_t x, y, drawn_w, drawn_h, sent_w, sent_h;
    int32_t row = 0, dword = 0;
  };
  bool data(uint32_t dword);

  std::optional<Image> image_;
  uint32_t images_ = 0;
};

}  // namespace kz::sim
