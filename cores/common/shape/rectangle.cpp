// OS_RECTANGLE: the interior (one rectangle, clipped here) through the generation's rectangle
// fill, then the border through the pen. Also what the polygon and curve handlers draw their
// degenerate shapes with.
#include "cores/common/shape/shape_env.h"

#include <algorithm>

#include "cores/common/records/pbrush.h"

namespace kz::core::shape {

uint32_t OutputRectangle(ShapeEnv& env) {
  OutputState& st = env.st;
  const Point a = env.point(0), b = env.point(1);
  const int32_t left = a.x, top = a.y, right = b.x, bottom = b.y;
  if (right <= left || bottom <= top) return 1;
  const int32_t right1 = right - 1, bottom1 = bottom - 1;  // inclusive corners
  env.set_mark(uint8_t((env.mark() & use_mark::kTableStale) | use_mark::kBorder));

  if (st.brush_style != pbrush::kStyleHollow) {
    const bool pen = st.pen_style != kPenNull;
    if (left >= st.clip_right || top >= st.clip_bottom) return 1;
    const int32_t x0 = std::max<int32_t>(pen ? left + 1 : left, st.clip_left);
    const int32_t y0 = std::max<int32_t>(pen ? top + 1 : top, st.clip_top);
    const int32_t w = right1 < st.clip_right ? right1 - x0 : st.clip_right - x0;
    const int32_t h = bottom1 < st.clip_bottom ? bottom1 - y0 : st.clip_bottom - y0;
    if (w >= 0 && h >= 0) env.gen.FillRect(x0, y0, w, h);
  }
  if (st.pen_style == kPenNull) return 1;

  // The border, from the top-left corner round and back to it.
  const uint32_t o = scratch::kBorder;
  int n = 5;
  if (right - left == 1) {
    env.put_point(o, 0, {left, top});
    env.put_point(o, 1, {left, bottom});
    n = 2;
  } else if (bottom - top == 1) {
    env.put_point(o, 0, {left, top});
    env.put_point(o, 1, {right, top});
    n = 2;
  } else {
    const Point ring[5] = {{left, top}, {right1, top}, {right1, bottom1}, {left, bottom1}, {left, top}};
    for (int i = 0; i < 5; ++i) env.put_point(o, i, ring[i]);
  }
  env.use_scratch_points(o, n);
  return env.gen.Pen();
}

}  // namespace kz::core::shape
