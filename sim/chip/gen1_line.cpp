#include "sim/chip/gen1_line.h"

#include <cstdlib>

#include "sim/chip/gen1_raster.h"

namespace kz::sim {

namespace {
constexpr uint16_t kColour = 0x304, kFirst = 0x400, kNext = 0x404;
constexpr uint16_t kContinue = 0x500, kContinueEnd = 0x600;
constexpr uint16_t kColourA = 0x600, kPointA = 0x604, kColourB = 0x608, kPointB = 0x60C;
}  // namespace

void LineModel::segment(Gen1Engine& e, uint32_t from, uint32_t to, uint32_t colour) {
  ++segments_;
  last_ = to;
  const int64_t x0 = Lo(from), y0 = Hi(from), dx = int64_t(Lo(to)) - x0, dy = int64_t(Hi(to)) - y0;
  const Raster r(e);
  if (dx == 0 && dy == 0) return r.plot(int32_t(x0), int32_t(y0), colour);
  const bool x_major = std::llabs(dx) > std::llabs(dy);
  const int64_t major = x_major ? dx : dy, minor = x_major ? dy : dx, span = std::llabs(major);
  // Minor offset at |t| pixels along: floor(|t| * minor / span + 1/2).
  auto rounded = [&](int64_t n) {
    const int64_t num = 2 * n * minor + span, den = 2 * span;
    return num >= 0 ? num / den : -((-num + den - 1) / den);
  };
  for (int64_t n = 0; n < span; ++n) {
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
    segment(e, method == kNext ? v(kFirst) : last_, value, v(kColour));
  } else if (method == kPointA) {
    segment(e, last_, value, v(kColourA));
  } else if (method == kPointB) {
    segment(e, last_, value, v(kColourB));
  }
}

}  // namespace kz::sim
