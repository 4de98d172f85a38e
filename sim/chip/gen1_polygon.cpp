#include "sim/chip/gen1_polygon.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "sim/chip/gen1_raster.h"
#include "sim/machine/fault.h"

namespace kz::sim {

namespace {

constexpr uint16_t kColour = 0x304, kFirst = 0x310, kSecond = 0x314, kThird = 0x318, kNext = 0x400;

// ceil(n / d), d > 0.
int64_t Ceil(int64_t n, int64_t d) { return n >= 0 ? (n + d - 1) / d : -(-n / d); }

}  // namespace

void PolygonModel::triangle(Gen1Engine& e, uint32_t a, uint32_t b, uint32_t c, uint32_t colour) {
  ++triangles_;
  const Raster r(e);
  struct P {
    int64_t x, y;
  } v[3] = {{Lo(a), Hi(a)}, {Lo(b), Hi(b)}, {Lo(c), Hi(c)}};
  // Only the lines of the clip are walked, and of each only what the clip and the destination
  // let through (Raster::each): a triangle costs what it draws.
  int32_t cx0 = INT32_MIN, cy0 = INT32_MIN, cx1 = INT32_MAX, cy1 = INT32_MAX;
  if (!r.drawable() || !r.cut(cx0, cy0, cx1, cy1)) return;
  const int64_t top = std::max<int64_t>(std::min({v[0].y, v[1].y, v[2].y}), cy0);
  const int64_t bottom = std::min<int64_t>(std::max({v[0].y, v[1].y, v[2].y}), cy1);
  for (int64_t y = top; y < bottom; ++y) {
    // The crossings of the edges that span line y, rounded up.
    int64_t xs[2];
    int n = 0;
    for (int i = 0; i < 3; ++i) {
      P p = v[i], q = v[(i + 1) % 3];
      if (p.y == q.y) continue;
      if (p.y > q.y) std::swap(p, q);
      if (y < p.y || y >= q.y || n == 2) continue;
      xs[n++] = p.x + Ceil((y - p.y) * (q.x - p.x), q.y - p.y);
    }
    if (n < 2) continue;
    const int64_t xl = std::clamp<int64_t>(std::min(xs[0], xs[1]), cx0, cx1);
    const int64_t xr = std::clamp<int64_t>(std::max(xs[0], xs[1]), cx0, cx1);
    r.each(int32_t(xl), int32_t(y), int32_t(xr), int32_t(y + 1),
           [&](int32_t x, int32_t yy) { r.plot(x, yy, colour); });
  }
}

void PolygonModel::method(Gen1Engine& e, uint32_t handle, uint16_t method, uint32_t value) {
  const uint32_t colour = e.value(handle, kColour);
  if (method == kThird) {
    triangle(e, e.value(handle, kFirst), e.value(handle, kSecond), value, colour);
    last_[0] = e.value(handle, kSecond), last_[1] = value, have_ = 2;
  } else if (method == kNext) {
    if (have_ < 2) fault("chip: polygon object: a strip vertex (0x400) before any whole triangle");
    triangle(e, last_[0], last_[1], value, colour);
    last_[0] = last_[1], last_[1] = value;
  }
}

}  // namespace kz::sim
