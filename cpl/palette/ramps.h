// The arithmetic of the palette ramps: contrast spreads the entries about the middle of the
// table, brightness raises or lowers each component along one of four curves.
#pragma once

#include <cstdint>

namespace kz::cpl {

// The curves of brightness: 0 power, 1 linear, 2 parabola, 3 logarithm.
enum class RampCurve : int32_t { Power = 0, Linear = 1, Parabola = 2, Logarithm = 3 };

// n/2 + trunc((level + 100) x 0.01 x (i - n/2)), n/2 and the product truncated toward zero: the
// entry that entry i of a table of n takes its colour from. Level 0 gives i, -100 gives n/2.
int32_t ContrastLevel(int32_t level, int32_t i, int32_t n);

// v raised by brightness level 1 to 64 (lowered by -1 to -64) along `curve`: v plus the change
// rounded half away from zero, kept within 0 to 255 and, raised, at most m (the largest component,
// 63 or 255). A level outside its range counts as the nearest end; a curve outside the four as
// the power curve.
int32_t BrightenLevel(RampCurve curve, int32_t level, int32_t v, int32_t m);
int32_t DarkenLevel(RampCurve curve, int32_t level, int32_t v, int32_t m);

}  // namespace kz::cpl
