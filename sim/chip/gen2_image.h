// The image objects of the second generation's engine: pixels, colour indices and monochrome bits
// that the processor streams into the command ring, drawn as a rectangle. The surfaces, clip,
// raster operation and pattern they draw through are the first generation's (gen1_raster.h, in
// its second-generation form).
//
// What the engine takes the methods to mean:
// - Image from the processor, 0x1300 (on subchannel 4 by default), and 0x1600 and 0x1680 of the
//   same class (16- and 32-bit builds): as the first generation's image object (gen1_image.h):
//   0x304 the top-left point, whose write ends any image in progress; 0x308 the size drawn; 0x30C
//   the size sent, whose write begins an image; the rows as whole dwords to 0x400 and up; each
//   pixel the source operand of the raster operation, drawn without an opaque mark. What differs
//   is the format value 0x300, which set-up writes once: 5 pixels of the destination surface's own
//   format (8-bit indices, four a dword, at 8 bits; 5-6-5 pixels at 16; 8-8-8 at 32), 1 5-6-5
//   pixels of 16 bits, 3 5-5-5 pixels of 16 bits (two a dword, the left one in the low half).
//   16-bit pixels of the other format become the destination's by widening fields, repeating
//   their top bits: onto 5-6-5 pixels a 5-5-5 green becomes g << 1 | g >> 4; onto 32-bit pixels
//   every field becomes 8 bits, c << 3 | c >> 2 and a 6-bit green g << 2 | g >> 4. Any other pair
//   (16-bit pixels onto 8-bit indices) is a fault.
// - Indexed image, 0x1E00 (bound on subchannel 4 by the DIB transfer): indices that the chip looks
//   up, pixel by pixel as their data comes, in a colour table in memory. 0x184 the table's memory context (set-up: the host's index
//   buffer); 0x3E4 and 0x3E8 are kept as set-up writes them (1 and 5: entries of 8-8-8 dwords,
//   red in bits 16-23); 0x3EC the indices: 1 four bits (16 entries), 0 eight bits (256); 0x3F0 the
//   table's byte offset in its context; 0x3F4 the top-left point; 0x3F8 the size drawn; 0x3FC the
//   size sent in pixels, whose write begins the image. The rows follow as whole dwords of the sent
//   width to 0x400 and up: eight 4-bit indices a dword (its bytes from the low one, each byte's
//   high nibble first) or four 8-bit ones (the low byte first). An entry becomes a 5-6-5 pixel by
//   truncation, (r >> 3) << 11 | (g >> 2) << 5 | b >> 3, and an 8-8-8 pixel as it is; 8-bit
//   destinations have no indexed images (a fault). Each pixel is the source operand of the raster
//   operation. The table must not change until the chip has read every dword of the image
//   (chip_memory.h): a processor that writes the next table before the chip has finished the
//   image fails the test. A table (of 16 or 256 entries) outside its context is a fault.
// - Colour expansion, 0x1400 (on subchannel 5 by default): monochrome rows expanded into two
//   colours, as the first generation's expansion (gen1_rectangle.h) with its methods 0x800 lower:
//   0xBE4 and 0xBE8 the clip (top-left, bottom-right exclusive), 0xBEC the colour of the 0 bits,
//   0xBF0 that of the 1 bits, 0xBF4 the size sent (the width in bits), 0xBF8 the size drawn, 0xBFC
//   the top-left point, whose write begins an expansion; the rows as dwords to 0xC00 and up (to
//   0xFFC), a dword's low byte first, a byte's most significant bit leftmost. Set-up links its
//   output to the surfaces object itself: it draws straight into the destination, without the
//   raster operation, the pattern or the clip object, and a colour is drawn only when it carries
//   the destination's opaque mark. 0x300 its colour format: 1 at 16 bits, 3 at 32, none written
//   (0) at 8; a format that does not fit the destination's pixels is a fault.
// Data with no image or expansion that still takes rows is a fault.
#pragma once

#include <cstdint>
#include <optional>

#include "sim/chip/gen1_engine.h"
#include "sim/chip/gen1_image.h"
#include "sim/chip/gen1_raster.h"
#include "sim/chip/gen1_rectangle.h"

namespace kz::sim {

inline constexpr uint32_t kImage2Handle = 0x1300;
inline constexpr uint32_t kImage565Handle2 = 0x1600;
inline constexpr uint32_t kImage555Handle2 = 0x1680;
inline constexpr uint32_t kIndexedImageHandle = 0x1E00;
inline constexpr uint32_t kExpansion2Handle = 0x1400;

class Image2Model : public ImageModel {
 protected:
  DataPixels data_pixels(uint32_t format_value, const Raster& raster) const override;
};

class IndexedImageModel : public ObjectModel {
 public:
  void created(Gen1Engine&, uint32_t) override { image_.reset(); }
  void method(Gen1Engine& engine, uint32_t handle, uint16_t method, uint32_t value) override;

  uint32_t images() const { return images_; }  // images begun (for tests)

 private:
  struct Image {
    Raster raster;
    ChipMemory* memory;
    uint32_t table;  // linear
    bool to565;
    uint32_t bits;   // per index
    int32_t x, y, drawn_w, drawn_h, sent_w, sent_h;
    int32_t row = 0, dword = 0;
  };
  bool data(uint32_t dword);

  std::optional<Image> image_;
  uint32_t images_ = 0;
};

class Expansion2Model : public ObjectModel {
 public:
  void created(Gen1Engine&, uint32_t) override { expansion_.reset(); }
  void method(Gen1Engine& engine, uint32_t handle, uint16_t method, uint32_t value) override;

  uint32_t expansions() const { return expansions_; }  // expansions begun (for tests)

 private:
  std::optional<ColourExpansion> expansion_;
  uint32_t expansions_ = 0;
};

}  // namespace kz::sim
