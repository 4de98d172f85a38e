// The polygon object of the first generation's engine (0x1500, bound to subchannel 7 by Output's
// chip path): filled triangles and strips of them, the colour of 0x304 being the source operand
// of the raster operation (drawn as it is), or the pattern object under a pattern operation.
//
// 0x310 and 0x314 take a triangle's first two vertices and a write to 0x318 its third, which
// draws the triangle; a write to 0x400 draws the triangle of the last two vertices written and the
// new one (a strip continues); one before any whole triangle is a fault. Vertices have X in the
// low half.
//
// The pixels of a triangle: on every line y, those with xl <= x < xr, where xl and xr are the
// triangle's two edges at y rounded up (an edge from (x0, y0) to (x1, y1) with y0 < y1 crosses
// line y for y0 <= y < y1 at x0 + (y - y0) * (x1 - x0) / (y1 - y0), exactly; horizontal edges
// cross no line). So triangles that share an edge share no pixel, and a strip fills exactly the
// pixels that the scan conversion of its outline fills. Only the clip's lines are walked and only
// the pixels the clip and the destination let through are visited.
#pragma once

#include <cstdint>

#include "sim/chip/gen1_engine.h"

namespace kz::sim {

inline constexpr uint32_t kPolygonHandle = 0x1500;

class PolygonModel : public ObjectModel {
 public:
  void created(Gen1Engine&, uint32_t) override { have_ = 0; }
  void method(Gen1Engine& engine, uint32_t handle, uint16_t method, uint32_t value) override;
  uint32_t triangles() const { return triangles_; }  // drawn so far (for tests)

 private:
  void triangle(Gen1Engine& e, uint32_t a, uint32_t b, uint32_t c, uint32_t colour);

  uint32_t last_[2] = {};  // the last two vertices written
  int have_ = 0;
  uint32_t triangles_ = 0;
};

}  // namespace kz::sim
