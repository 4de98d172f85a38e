// The palette tables a transfer line gives: with slope s = (A.y - B.y) / (B.x - A.x) and
// base = Y1 - A.y, the primary table's pairs of entries follow (trunc(j x s) + base) x 2 for
// j = 0 to 127, the secondary table's 32 entries k / 4 + (base + trunc(4k x s)) x 2. Every value
// is kept within 0 to m (m the largest component), a line without width counts as flat, and no
// entry before the first or past the last is touched.
#pragma once

#include <array>
#include <cstdint>

#include "cpl/correction/correction_settings.h"

namespace kz::cpl {

std::array<uint8_t, 256> PrimaryCurve(const CurveLine& line, const CurveBox& box, int32_t m);
std::array<uint8_t, 32> SecondaryCurve(const CurveLine& line, const CurveBox& box, int32_t m);

}  // namespace kz::cpl
