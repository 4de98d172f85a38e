// The palette ramps as their definitions give them, term by term, in the double precision they
// are defined in: the oracle of the palette library's and the correction pages' tests.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "cpl/palette/palette_library.h"

namespace kz::cpl::test {

// The result may lie outside 0 to n - 1, and RefRamp depends on seeing that. Level 64 at index 0
// of 256 gives 128 + trunc(-209.92) = -81.
inline double RefContrast(int level, int i, int n) {
  const int half = n / 2;
  return half + std::trunc((level + 100) * 0.01 * (i - half));
}

// Gives the unrounded change to add to v. The level is positive for brightening and negative for
// darkening, and v must stay below 256 for the logarithm of 256 - v to exist.
inline double RefChange(bool brighten, RampCurve curve, int level, int v, int m) {
  const double k = 0.17578125, third = 0.07692307692307693;
  // The arch is 20 high at 127.5 and falls to 0 at 0 and 255, so this curve moves the middle tones
  // most.
  const double parabola = 20 - (v - 127.5) * (v - 127.5) * 0.0012302960399846214;
  switch (curve) {
    case RampCurve::Power:
      return brighten ? m * std::pow(static_cast<double>(v) / m, (65 - level) * third * k) - v
                      : v * std::pow(static_cast<double>(v) / m, (1 - level) * third * k) - v;
    case RampCurve::Linear:
      return brighten ? (m - v) * level * 0.075 * k : level * 0.075 * v * k;
    case RampCurve::Parabola:
      return parabola * (brighten ? level + 3 : level - 3) * 0.25 * k;
    case RampCurve::Logarithm:
      return brighten ? (std::log(256.0) - std::log(1.0 + v)) * level * 0.703125
                      : (std::log(256.0) - std::log(256.0 - v)) * level * 0.703125;
  }
  return 0;
}

inline int RefLevel(bool brighten, RampCurve curve, int level, int v, int m) {
  // The change is rounded before it is added, with halves going away from zero. The limits come
  // afterwards, so a large step ends at the edge and does not wrap in the later uint8_t.
  double result = v + std::round(RefChange(brighten, curve, level, v, m));
  result = std::clamp(result, 0.0, 255.0);
  if (brighten) result = std::min<double>(result, m);
  return static_cast<int>(result);
}

// The table a ramp gives, from the definitions.
template <size_t N>
std::array<DacEntry, N> RefRamp(RampCurve curve, std::array<int, 3> bright,
                                std::array<int, 3> contrast, const std::array<DacEntry, N>& base,
                                int m) {
  std::array<DacEntry, N> out{};
  for (size_t i = 0; i < N; ++i)
    for (size_t j = 0; j < 3; ++j) {
      // Contrast chooses which base entry to read, and brightness then changes the value found. An
      // index off either end gives 0 or m directly, with no brightness applied: in a 32-entry
      // table contrast 64 sends index 0 to -10 and 31 to 40.
      const double c = RefContrast(contrast[j], int(i), int(N));
      int v;
      if (c < 0) {
        v = 0;
      } else if (c >= N) {
        v = m;
      } else {
        v = base[size_t(c)][j];
        if (bright[j] > 0) v = RefLevel(true, curve, bright[j], v, m);
        if (bright[j] < 0) v = RefLevel(false, curve, bright[j], v, m);
      }
      out[i][j] = uint8_t(v);
    }
  return out;
}

}  // namespace kz::cpl::test
