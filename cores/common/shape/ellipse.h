// The curved Output styles, shared by both generations: the quarter-ellipse table kept at the
// start of the scratch buffer while it stays valid, the closed polygon made from it, the move of
// an arc's end points onto the ellipse, and the handlers of ellipses, arcs, pies, chords and
// round rectangles. Bounding boxes are the platform's: right and bottom are not drawn, so the
// box (x0, y0)-(x1, y1) is x1 - x0 pixels wide.
#pragma once

#include <cstdint>
#include <optional>

#include "cores/common/shape/shape_env.h"

namespace kz::core::shape {

// The table of semi-axes a, b at scratch offset 0: a, b, then the first and last x offset of the
// boundary run of each line of the quarter, from its top line (y = b) down to y = 0. 0 when the
// table is ready, -1 when the semi-axes are refused.
int QuarterEllipseTable(ShapeEnv& env, int32_t a, int32_t b);

// The table's line k (0 at the top): its first and last x offset.
struct QuarterRun {
  int32_t first = 0, last = 0;
};
QuarterRun QuarterLine(const ShapeEnv& env, int32_t k);

// The closed polygon of the table's ellipse of width w and height h centred at (cx, cy), at
// scratch offset 0xF7C0 (counter-clockwise from its top); its point count, or -1 when one of its
// quarters would need more than 124 vertices.
int EllipseToPolygon(ShapeEnv& env, int32_t w, int32_t h, int32_t cx, int32_t cy);

// The boundary point of the table's ellipse on the ray from the centre through p; nothing when
// the search fails.
std::optional<Point> ArcEndPoint(const ShapeEnv& env, Point p, int32_t cx, int32_t cy, int32_t w, int32_t h);

uint32_t OutputEllipse(ShapeEnv& env);
uint32_t OutputArcPieChord(ShapeEnv& env);
uint32_t OutputRoundRect(ShapeEnv& env);

}  // namespace kz::core::shape
