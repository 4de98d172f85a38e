/*
 * Computes ramp values one at a time from the arguments alone. ContrastLevel yields a table index,
 * not a colour, while the two brightness functions work out a signed change for a component and
 * pass it to Finish for rounding and clamping.
 */
#include "cpl/palette/ramps.h"

#include <algorithm>
#include <cmath>

namespace kz::cpl {
namespace {

constexpr double kK = 0.17578125;
constexpr double kOneThirteenth = 0.07692307692307693;
constexpr double kParabolaWidth = 0.0012302960399846214;  // 20 / 127.5 squared

// Peaks at 20 midway and falls to about 0 at v = 0 and 255, so the ends barely move.
double Parabola(int32_t v) { return 20.0 - (v - 127.5) * (v - 127.5) * kParabolaWidth; }

int32_t Finish(int32_t v, double change) {
  const double rounded = std::round(change);  // half away from zero
  return std::clamp(v + static_cast<int32_t>(rounded), 0, 255);
}

}  // namespace

int32_t ContrastLevel(int32_t level, int32_t i, int32_t n) {
  const int32_t half = n / 2;
  // The result can leave the table: level 100, i = 0, n = 256 gives -128.
  return half + static_cast<int32_t>(std::trunc((level + 100) * 0.01 * (i - half)));
}

int32_t BrightenLevel(RampCurve curve, int32_t level, int32_t v, int32_t m) {
  // Level 0 becomes 1 here, so it still brightens.
  level = std::clamp(level, 1, 64);
  double d = 0;
  switch (curve) {
    case RampCurve::Linear:
      d = (m - v) * level * 0.075 * kK;
      break;
    case RampCurve::Parabola:
      d = Parabola(v) * (level + 3) * 0.25 * kK;
      break;
    case RampCurve::Logarithm:
      d = (std::log(256.0) - std::log(1.0 + v)) * level * 0.703125;
      break;
    case RampCurve::Power:
    default:
      // Divides by m, which must not be 0; v = 0 stays 0.
      d = m * std::pow(static_cast<double>(v) / m, (65 - level) * kOneThirteenth * kK) - v;
      break;
  }
  // Finish allows up to 255, so m = 63 needs this second cap.
  return std::min(Finish(v, d), m);
}

int32_t DarkenLevel(RampCurve curve, int32_t level, int32_t v, int32_t m) {
  level = std::clamp(level, -64, -1);
  double d = 0;
  switch (curve) {
    case RampCurve::Linear:
      // Level -64 at v = 255 gives -215.16, leaving 40.
      d = level * 0.075 * v * kK;
      break;
    case RampCurve::Parabola:
      d = Parabola(v) * (level - 3) * 0.25 * kK;
      break;
    case RampCurve::Logarithm:
      // ln(256 - v): a component of 256 or more would have no logarithm; it stays as it is.
      d = v < 256 ? (std::log(256.0) - std::log(256.0 - v)) * level * 0.703125 : 0;
      break;
    case RampCurve::Power:
    default:
      d = v * std::pow(static_cast<double>(v) / m, (1 - level) * kOneThirteenth * kK) - v;
      break;
  }
  return Finish(v, d);
}

}  // namespace kz::cpl
