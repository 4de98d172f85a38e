// Polygons, shared by both generations: the closing of the outline, the test whether the chip's
// polygon object can fill it (a convex outline) with the strip of triangles between the two
// chains that run down from its top, the scan converter (PolygonEdgeList) with the winding and
// alternate rules, and OutputPolygon, which fills through one or the other and outlines through
// the pen.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "cores/common/shape/shape_env.h"

namespace kz::core::shape {

// What the convexity walk found.
enum class Outline { Line, Convex, Other };
Outline ConvexityWalk(const std::vector<Point>& pts);

// One triangle of the strip: a whole one (three vertices) or a vertex that continues the strip
// from the last two sent.
struct StripStep {
  bool whole = false;
  Point a, b, c;  // a whole triangle; else only c
};
// Walks the strip of a convex polygon, calling step(const StripStep&) for each triangle (at most
// 1000); returns whether it was a pure zig-zag (every triangle after the first continues).
template <class Step>
bool WalkTriangleStrip(const std::vector<Point>& pts, Step step);

// The scan converter: mode 0 starts at the top, 1 continues. Writes one span list at 0x5388;
// answers 0 when it reached OutputState's polygon stop line, 1 when the list is full and another
// call must continue, -1 when the active edges broke down.
int PolygonEdgeList(ShapeEnv& env, int mode);

// Builds the edge records of a closed point list (the last point back to the first is an edge);
// false when it has more non-horizontal edges than the records' room.
bool BuildPolygonEdges(ShapeEnv& env, const std::vector<Point>& pts, uint16_t style);

uint32_t OutputPolygon(ShapeEnv& env);

// The points of OutputState's list.
std::vector<Point> ReadPoints(const ShapeEnv& env);

template <class Step>
bool WalkTriangleStrip(const std::vector<Point>& pts, Step step) {
  const int n = int(pts.size());
  auto at = [&](int i) { return pts[size_t(((i % n) + n) % n)]; };
  int top = 0, maxy = pts[0].y;
  for (int i = 1; i < n; ++i) {
    if (pts[size_t(i)].y < pts[size_t(top)].y) top = i;
    maxy = std::max(maxy, pts[size_t(i)].y);
  }
  int a = top - 1, b = top + 1, apex = top, other, fresh;
  bool side_a = at(a).y <= at(b).y;
  other = side_a ? a : b;
  fresh = side_a ? b : a;
  bool whole = true, pure = true;
  for (int round = 0; round < 1000; ++round) {
    StripStep s;
    s.whole = whole;
    if (whole) s.a = at(apex), s.b = at(other);
    s.c = at(fresh);
    step(s);
    if (at(a).y >= maxy && at(b).y >= maxy) break;
    if (side_a) {
      apex = a;
      if (at(a).y < maxy) --a;
    } else {
      apex = b;
      if (at(b).y < maxy) ++b;
    }
    if (at(a).y > at(b).y) {
      whole = !side_a;
      if (whole) pure = false;
      side_a = false, other = b, fresh = a;
    } else {
      whole = side_a;
      if (whole) pure = false;
      side_a = true, other = a, fresh = b;
    }
  }
  return pure;
}

}  // namespace kz::core::shape
