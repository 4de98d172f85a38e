#include "sim/chip/gen1_line.h"

#include "sim/chip/gen1_raster.h"
#include "sim/machine/fault.h"

namespace kz::sim {

namespace {
constexpr uint16_t kColour = 0x304, kFirst = 0x400, kNext = 0x404;
constexpr uint16_t kContinue = 0x500, kContinueEnd = 0x600;
constexpr uint16_t kColourA = 0x600, kPointA = 0x604, kColourB = 0x608, kPointB = 0x60C,
                   kColourC = 0x610, kPointC = 0x614;
}  // namespace

void LineModel::segment(Gen1Engine& e, uint32_t from, uint32_t to, uint32_t colour) {
  ++segments_;
  last_ = to;
  const int32_t x0 = Lo(from), y0 = Hi(from), x1 = Lo(to), y1 = Hi(to);
  if (x0 != x1 && y0 != y1)
    fault("chip: line object: the segment (%d, %d) to (%d, %d) is neither horizontal nor "
          "vertical; only those are modelled",
          x0, y0, x1, y1);
  const Raster r(e);
  const int32_t dx = x1 > x0 ? 1 : x1 < x0 ? -1 : 0, dy = y1 > y0 ? 1 : y1 < y0 ? -1 : 0;
  for (int32_t x = x0, y = y0; x != x1 || y != y1; x += dx, y += dy) r.plot(x, y, colour);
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
  } else if (method == kPointC) {
    segment(e, last_, value, v(kColourC));
  }
}

}  // namespace kz::sim
