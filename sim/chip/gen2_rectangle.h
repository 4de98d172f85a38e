// The rectangle object of the second generation's engine (0x1200, on subchannel 3 by default):
// solid or patterned rectangles and lists of spans, each colour being the source operand of the
// raster operation (gen1_raster.h), the pattern the pattern object's (gen2_pattern.h).
//
// - Rectangle: 0x3FC the colour; 0x400 the top-left corner and 0x404 the size, both with Y and the
//   height in the low half and X and the width in the high half. Writing the size draws; a width
//   or height of 0 or less draws nothing.
// - Span list: 0x5F4 the list's clip top-left and 0x5F8 its bottom-right (exclusive), 0x5FC the
//   colour; then rectangle k of a burst at 0x600 + 8k (top-left) and 0x604 + 8k (bottom-right,
//   exclusive), k from 0 to 31, X in the low half. Writing 0x604 + 8k draws that rectangle cut to
//   the list's clip; an empty one (right <= left) draws nothing.
// Every rectangle is also cut to the clip object and to the destination's memory before it is
// drawn, so that it costs what it draws.
#pragma once

#include <cstdint>

#include "sim/chip/gen1_engine.h"

namespace kz::sim {

class RectangleModel2 : public ObjectModel {
 public:
  void method(Gen1Engine& engine, uint32_t handle, uint16_t method, uint32_t value) override;
  // Rectangles and list rectangles drawn so far (for tests).
  uint32_t rectangles() const { return rectangles_; }

 private:
  uint32_t rectangles_ = 0;
};

}  // namespace kz::sim
