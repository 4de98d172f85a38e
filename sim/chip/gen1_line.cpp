/*
 * Draws line segments by stepping one pixel at a time along the longer axis and rounding the
 * position on the other. Each segment leaves its end in last_, where the continuing methods pick
 * it up, so a run of points makes a connected path.
 */
#include "sim/chip/gen1_line.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "sim/chip/gen1_raster.h"

namespace kz::sim {

namespace {
constexpr uint16_t kColour = 0x304, kFirst = 0x400, kNext = 0x404;
constexpr uint16_t kContinue = 0x500, kContinueEnd = 0x600;
constexpr uint16_t kColourA = 0x600, kPointA = 0x604, kColourB = 0x608, kPointB = 0x60C,
                   kColourC = 0x610, kPointC = 0x614;
}  // namespace

void LineModel::segment(Gen1Engine& e, uint32_t from, uint32_t to, uint32_t colour) {
  ++segments_;
  // Set before the early returns, so a segment that is clipped away still moves the path on.
  last_ = to;
  const int64_t x0 = Lo(from), y0 = Hi(from), dx = int64_t(Lo(to)) - x0, dy = int64_t(Hi(to)) - y0;
  const Raster r(e);
  // Handled apart because span would be 0 and the rounding would divide by it.
  if (dx == 0 && dy == 0) return r.plot(int32_t(x0), int32_t(y0), colour);
  const bool x_major = std::llabs(dx) > std::llabs(dy);
  const int64_t major = x_major ? dx : dy, minor = x_major ? dy : dx, span = std::llabs(major);
  // Minor offset at |t| pixels along: floor(|t| * minor / span + 1/2).
  auto rounded = [&](int64_t n) {
    const int64_t num = 2 * n * minor + span, den = 2 * span;
    // Division truncates towards zero, so negative values need their own floor. With span 5 and
    // minor -2, step 2 gives num -3 and den 10, hence -1.
    return num >= 0 ? num / den : -((-num + den - 1) / den);
  };
  // Only the steps whose major coordinate lies in the clip are walked: a segment costs at most
  // the clip's extent along its major axis, however far its points lie outside.
  int32_t cx0 = INT32_MIN, cy0 = INT32_MIN, cx1 = INT32_MAX, cy1 = INT32_MAX;
  if (!r.drawable() || !r.cut(cx0, cy0, cx1, cy1)) return;
  const int64_t c0 = x_major ? x0 : y0, lo = x_major ? cx0 : cy0, hi = x_major ? cx1 : cy1;  // [lo, hi)
  // Going down from 10 with a clip of [3, 8), first is 3 (coordinate 7) and end is 8, so the last
  // step is at coordinate 3.
  const int64_t first = std::max<int64_t>(0, major > 0 ? lo - c0 : c0 - (hi - 1));
  // Stopping at span leaves out the end point, so joined segments do not draw their shared pixel
  // twice.
  const int64_t end = std::min<int64_t>(span, major > 0 ? hi - c0 : c0 - lo + 1);
  // The test keeps a negative difference from turning into a huge unsigned count.
  if (first < end) e.count_pixels(uint32_t(end - first));
  for (int64_t n = first; n < end; ++n) {
    const int64_t along = major > 0 ? n : -n, across = rounded(n);
    const int64_t x = x0 + (x_major ? along : across), y = y0 + (x_major ? across : along);
    r.plot(int32_t(x), int32_t(y), colour);
  }
}

void LineModel::method(Gen1Engine& e, uint32_t handle, uint16_t method, uint32_t value) {
  auto v = [&](uint16_t m) { return e.value(handle, m); };
  if (method == kFirst) {
    last_ = value;
  } else if (method == kNext || (method >= kContinue && method < kContinueEnd)) {
    // kNext starts from the recorded first point, so repeated writes fan out from it, while the
    // 0x500 range continues from the last end.
    segment(e, method == kNext ? v(kFirst) : last_, value, v(kColour));
  } else if (method == kPointA) {
    // Each of these points has a colour method of its own, which must be written before it, but
    // they all extend the same path.
    segment(e, last_, value, v(kColourA));
  } else if (method == kPointB) {
    segment(e, last_, value, v(kColourB));
  } else if (method == kPointC) {
    segment(e, last_, value, v(kColourC));
  }
}

}  // namespace kz::sim
