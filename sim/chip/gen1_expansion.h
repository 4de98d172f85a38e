// The colour-expansion objects of the first generation's engine: 0x1400 (on subchannel 5 by
// default, in every build) and 0x1900 (16- and 32-bit builds), of the same class as the rectangle
// object. They expand monochrome data into colour straight into the destination surface (0x1F00):
// set-up links their output to the surface itself, not through a raster-operation patch as the
// rectangle object's, so they draw without the raster operation, the pattern and the clip object,
// each expansion under its own clip. A pixel outside the surface's memory is dropped.
//
// What the engine takes the methods to mean:
// - 0x300 the format of the colours: 0 (16-bit pixels), 1 (32-bit) and 0x10000 (8-bit) are the
//   destination's own pixels, and a colour is drawn only when it carries the destination's opaque
//   mark (0x8000, 0xFF000000, 0xFF00); 0x100001 (0x1900 as set-up leaves it) is 8-8-8 (red in bits
//   16-23) with an alpha in the top byte: a pixel becomes colour x alpha/255 + destination x
//   (255 - alpha)/255, channel by channel and rounded, so alpha 0 leaves the destination (the
//   blend factor object of its patch is not modelled). A format that is none of these, or whose
//   pixels are not the destination's (0x100001 onto 8-bit pixels), is a fault.
// - Expansion, as the rectangle object's (gen1_rectangle.h): 0x13E4 and 0x13E8 its clip, 0x13EC
//   the colour of the 0 bits, 0x13F0 that of the 1 bits, 0x13F4 the size sent, 0x13F8 the size
//   drawn, 0x13FC the point whose write begins it; rows of whole dwords to 0x1400 and up.
// - Glyphs: 0xBEC and 0xBF0 the glyph clip (top-left, and bottom-right exclusive); 0xBF4 the glyph
//   colour, drawn for the 1 bits (0 bits leave the destination); 0xBF8 a glyph's size; 0xBFC its
//   top-left point, whose write begins a glyph of that size. Its bits follow as dwords written to
//   the glyph ports 0xC00 to 0xDFC (any of them, in order of writing), packed: row after row of
//   the glyph's width with no padding between rows, a dword's low byte first, a byte's most
//   significant bit leftmost.
// - Glyphs of columns: glyph data after a write of the expansion point 0x13FC draws a glyph of
//   the expansion's drawn size (0x13F8) out of tiles of its size sent (0x13F4), placed left to
//   right from the point, each tile packed like a glyph (so tiles 8 wide take one byte a row);
//   tile bits past the drawn width are not drawn. Colour and clip are the glyph methods'.
// A glyph may end before all its bits have come (0 bits draw nothing); a dword that begins past
// the glyph's last bit, expansion rows beyond the last, or data of either kind with nothing begun,
// is a fault.
// X and the width are in the low half of every method.
#pragma once

#include <cstdint>
#include <optional>

#include "sim/chip/gen1_engine.h"
#include "sim/chip/gen1_raster.h"
#include "sim/chip/gen1_rectangle.h"

namespace kz::sim {

inline constexpr uint32_t kExpansionHandle = 0x1400;
inline constexpr uint32_t kBlendExpansionHandle = 0x1900;

class ExpansionModel : public ObjectModel {
 public:
  void created(Gen1Engine&, uint32_t) override {
    expansion_.reset();
    glyph_.reset();
  }
  void method(Gen1Engine& engine, uint32_t handle, uint16_t method, uint32_t value) override;

  uint32_t glyphs() const { return glyphs_; }          // glyphs begun (for tests)
  uint32_t expansions() const { return expansions_; }  // expansions begun

 private:
  // How a pixel of the object's colour is drawn into the destination.
  struct Writer {
    std::optional<SurfaceView> dest;
    bool blend = false;
    void operator()(int32_t x, int32_t y, uint32_t colour) const;
  };
  static Writer MakeWriter(Gen1Engine& e, uint32_t handle);

  struct Glyph {
    Writer writer;
    uint32_t colour = 0;
    int32_t x = 0, y = 0;
    int32_t tile_w = 0, tile_h = 0, tiles = 0;
    int32_t drawn_w = 0, drawn_h = 0;
    int32_t clip_x0 = 0, clip_y0 = 0, clip_x1 = 0, clip_y1 = 0;
    int64_t bit = 0;  // the next bit of the stream
  };
  bool glyph_data(uint32_t dword);

  std::optional<ColourExpansion> expansion_;
  std::optional<Glyph> glyph_;
  uint32_t glyphs_ = 0, expansions_ = 0;
};

}  // namespace kz::sim
