// The rectangle object of the first generation's engine (0x1200, on subchannel 3 by default):
// solid rectangles, lists of rectangles, and the colour expansion of monochrome data. Each
// colour it draws is the source operand of the raster operation (gen1_raster.h).
//
// - Rectangle: 0x3FC the colour; 0x400 the top-left corner and 0x404 the size, both with Y and
//   the height in the low half and X and the width in the high half (the one exception to the
//   engine's X-low rule). Writing the size draws.
// - Rectangle list: 0x7F4 and 0x7F8 the list's clip (top-left, and bottom-right exclusive); 0x7FC
//   the colour; 0x800 a rectangle's top-left and 0x804 its bottom-right (exclusive). Writing 0x804
//   draws that rectangle cut to the list's clip.
// - Colour expansion: 0x13E4 and 0x13E8 its own clip (top-left, bottom-right exclusive); 0x13EC
//   the colour of the 0 bits and 0x13F0 that of the 1 bits; 0x13F4 the size sent (the width in
//   bits; each row is sent as whole dwords); 0x13F8 the size drawn; 0x13FC the top-left point,
//   whose write begins the expansion. The rows follow as dwords written to 0x1400 and up: a
//   dword's low byte first, a byte's most significant bit leftmost. Bits past the drawn width are
//   not drawn; a colour without the opaque mark leaves the destination; a dword beyond the last
//   row is a fault.
// X and the width are in the low half of every method but 0x400 and 0x404.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "sim/chip/gen1_engine.h"
#include "sim/chip/gen1_raster.h"

namespace kz::sim {

inline constexpr uint32_t kRectangleHandle = 0x1200;

// Monochrome rows expanded into two colours, dword by dword: what the rectangle object's
// expansion and the colour-expansion objects' (gen1_expansion.h) share. Where the pixels go is
// the caller's: `plot` receives each pixel inside the expansion's clip with its colour.
class ColourExpansion {
 public:
  struct Setup {
    int32_t x = 0, y = 0;                  // top-left point
    int32_t sent_bits = 0, sent_rows = 0;  // size sent
    int32_t drawn_w = 0, drawn_h = 0;      // size drawn
    int32_t clip_x0 = 0, clip_y0 = 0, clip_x1 = 0, clip_y1 = 0;
    uint32_t zero_colour = 0, one_colour = 0;
  };
  using Plot = std::function<void(int32_t x, int32_t y, uint32_t colour)>;
  // The setup of the expansion methods 0x13E4 to 0x13FC as `handle` holds them, `point` being
  // the value written to 0x13FC; an object whose expansion methods lie elsewhere names the first
  // of them (the clip's top-left).
  static Setup Read(const Gen1Engine& e, uint32_t handle, uint32_t point, uint16_t first = 0x13E4);
  ColourExpansion(const Setup& s, Plot plot) : s_(s), plot_(std::move(plot)) {}
  // One dword of row data; false when the expansion already had all its rows.
  bool data(uint32_t dword);

 private:
  Setup s_;
  Plot plot_;
  int32_t row_ = 0, dword_ = 0;
};

class RectangleModel : public ObjectModel {
 public:
  void created(Gen1Engine&, uint32_t) override { expansion_.reset(); }
  void method(Gen1Engine& engine, uint32_t handle, uint16_t method, uint32_t value) override;

  // Rectangles drawn so far (rectangles and list rectangles; for tests).
  uint32_t rectangles() const { return rectangles_; }

 private:
  std::optional<ColourExpansion> expansion_;
  uint32_t rectangles_ = 0;
};

// Draws [x0, x1) x [y0, y1) with source value s through the raster.
void FillRect(const Raster& r, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t s);

}  // namespace kz::sim
