/*
 * Turns a line drawn in a box whose y grows downwards into palette values that grow upwards. Both
 * tables take the line's slope and the height of A above the box's bottom edge, double the result,
 * and keep it within 0 to m. The primary table fills in the odd steps that doubling skips, and the
 * secondary one spreads 0 to 7 over its 32 entries.
 */
#include "cpl/correction/curve_table.h"

#include <algorithm>
#include <cmath>

namespace kz::cpl {
namespace {

double Slope(const CurveLine& line) {
  // A line with both ends at one x would divide by zero, so it counts as flat.
  const int32_t width = line.b.x - line.a.x;
  return width == 0 ? 0.0 : static_cast<double>(line.a.y - line.b.y) / width;
}

int64_t Trunc(double v) { return static_cast<int64_t>(std::trunc(v)); }

}  // namespace

std::array<uint8_t, 256> PrimaryCurve(const CurveLine& line, const CurveBox& box, int32_t m) {
  std::array<uint8_t, 256> out{};
  const double s = Slope(line);
  const int64_t base = box.y1 - line.a.y;
  for (size_t j = 0; j < 128; ++j) {
    const int64_t v = (Trunc(static_cast<double>(j) * s) + base) * 2;
    if (v < 0) {
      out[2 * j] = 0;
      out[2 * j + 1] = static_cast<uint8_t>(std::min<int32_t>(1, m));
    } else if (v > m) {
      out[2 * j] = out[2 * j + 1] = static_cast<uint8_t>(m);
    } else {
      out[2 * j] = static_cast<uint8_t>(v);
      out[2 * j + 1] = static_cast<uint8_t>(std::min<int64_t>(v + 1, m));
      // Two pairs with the same start would step back, as in 0,1,0,1, so the earlier pair is
      // flattened. With slope 0.5 and base 0 the table begins 0,0,0,1,2,2,2,3.
      if (j > 0 && out[2 * j - 2] == v) out[2 * j - 1] = static_cast<uint8_t>(v);
    }
  }
  return out;
}

std::array<uint8_t, 32> SecondaryCurve(const CurveLine& line, const CurveBox& box, int32_t m) {
  std::array<uint8_t, 32> out{};
  const double s = Slope(line);
  const int64_t base = box.y1 - line.a.y;
  for (size_t k = 0; k < 32; ++k) {
    // With slope 1 and base 0, entry 5 is 1 + 20 x 2 = 41 and entry 31 is 7 + 124 x 2 = 255.
    const int64_t v = static_cast<int64_t>(k / 4) +
                      (base + Trunc(4.0 * static_cast<double>(k) * s)) * 2;
    out[k] = static_cast<uint8_t>(std::clamp<int64_t>(v, 0, m));
  }
  return out;
}

}  // namespace kz::cpl
