/*
 * Draws when the write that completes a rectangle arrives, either the size or a list entry's
 * bottom-right. The other operands are read back from the engine at that moment, so colour, corner
 * and list clip must be written first.
 */
#include "sim/chip/gen2_rectangle.h"

#include <algorithm>

#include "sim/chip/gen1_raster.h"
#include "sim/chip/gen1_rectangle.h"

namespace kz::sim {

namespace {
constexpr uint16_t kColour = 0x3FC, kPoint = 0x400, kSize = 0x404;
constexpr uint16_t kListClipTopLeft = 0x5F4, kListClipBottomRight = 0x5F8, kListColour = 0x5FC,
                   kListFirst = 0x600, kListEnd = 0x700;
}  // namespace

void RectangleModel2::method(Gen1Engine& e, uint32_t handle, uint16_t method, uint32_t value) {
  auto v = [&](uint16_t m) { return e.value(handle, m); };
  if (method == kSize) {
    const uint32_t p = v(kPoint);
    const int32_t x = Hi(p), y = Lo(p), w = Hi(value), h = Lo(value);
    ++rectangles_;
    if (w > 0 && h > 0) FillRect(Raster(e), x, y, x + w, y + h, v(kColour));
    return;
  }
  // An entry spans 8 bytes of methods and its second dword draws: 0x60C gives 0xC % 8 = 4, with
  // the top-left at 0x608.
  if (method >= kListFirst && method < kListEnd && (method - kListFirst) % 8 == 4) {
    const uint32_t tl = v(uint16_t(method - 4)), ctl = v(kListClipTopLeft), cbr = v(kListClipBottomRight);
    const int32_t x0 = std::max(Lo(tl), Lo(ctl)), y0 = std::max(Hi(tl), Hi(ctl));
    const int32_t x1 = std::min(Lo(value), Lo(cbr)), y1 = std::min(Hi(value), Hi(cbr));
    // Counted even when the clip leaves nothing to fill.
    ++rectangles_;
    if (x0 < x1 && y0 < y1) FillRect(Raster(e), x0, y0, x1, y1, v(kListColour));
  }
}

}  // namespace kz::sim
