// The line object of the first generation's engine (0x1100, bound to subchannel 2 by the cores
// that draw lines or single pixels): polylines of one or more colours, each segment drawn from
// its first point up to, not including, its last, into the destination surface (0x1F00) under
// the raster operation, the line's colour being the source operand (drawn as it is).
//
// 0x304 the colour; 0x400 the first point and 0x404 the next, whose write draws the segment
// between them; each write to a continuation method 0x500 to 0x5FC draws on from the last point
// to the point written, in the colour of 0x304; 0x600, 0x608 and 0x610 set the colour of the
// segment that a write to 0x604, 0x60C, respectively 0x614, then draws on from the last point.
// Points have X in the low half.
//
// The pixels of a segment from (x0, y0) to (x1, y1): its major axis is x when |x1 - x0| is
// greater than |y1 - y0|, else y. It lights one pixel at every major coordinate from the first
// point's (included) towards the last point's (excluded); the minor coordinate of each is the
// exact one of the line between the two points rounded to the nearest integer, a half rounded
// up (towards greater x or y). A segment whose two points are the same lights that point. A
// one-pixel line is therefore a horizontal segment of length 1, or of length 0.
//
// The clip is applied before the walk: only the steps whose major coordinate lies inside the
// clip are taken (and counted as visited pixels), so a segment whose points lie far outside costs
// the clip's extent along its major axis, and lights exactly the pixels of the whole segment that
// fall in the clip.
//
// Styled pens draw through the pattern object (gen1_raster.h): with a raster operation that
// reads the pattern, shape 1 indexes it by the pixel's x and shape 2 by its y.
#pragma once

#include <cstdint>

#include "sim/chip/gen1_engine.h"

namespace kz::sim {

inline constexpr uint32_t kLineHandle = 0x1100;

class LineModel : public ObjectModel {
 public:
  void created(Gen1Engine&, uint32_t) override { last_ = 0; }
  void method(Gen1Engine& engine, uint32_t handle, uint16_t method, uint32_t value) override;
  uint32_t segments() const { return segments_; }  // segments drawn (for tests)

 private:
  void segment(Gen1Engine& e, uint32_t from, uint32_t to, uint32_t colour);

  uint32_t last_ = 0;  // the point the line stands at
  uint32_t segments_ = 0;
};

}  // namespace kz::sim
