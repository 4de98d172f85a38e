/*
 * Turns method writes into pixels. Colours, corners and clips are fetched from the engine when a
 * triggering write arrives, so they must be in place before it. A size or a list's bottom-right
 * corner fills its rectangle at once, while an expansion point stores a ColourExpansion that later
 * data dwords advance, its row and dword position being kept between calls.
 */
#include "sim/chip/gen1_rectangle.h"

#include <algorithm>

#include "sim/machine/fault.h"

namespace kz::sim {

namespace {
constexpr uint16_t kColour = 0x3FC, kPoint = 0x400, kSize = 0x404;
constexpr uint16_t kListClipTopLeft = 0x7F4, kListClipBottomRight = 0x7F8, kListColour = 0x7FC,
                   kListTopLeft = 0x800, kListBottomRight = 0x804;
constexpr uint16_t kExpClipTopLeft = 0x13E4, kExpClipBottomRight = 0x13E8, kExpZeroColour = 0x13EC,
                   kExpOneColour = 0x13F0, kExpSent = 0x13F4, kExpDrawn = 0x13F8, kExpPoint = 0x13FC,
                   kExpData = 0x1400, kExpDataEnd = 0x2000;
}  // namespace

void FillRect(const Raster& r, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t s) {
  r.each(x0, y0, x1, y1, [&](int32_t x, int32_t y) { r.plot(x, y, s); });
}

ColourExpansion::Setup ColourExpansion::Read(const Gen1Engine& e, uint32_t handle, uint32_t point,
                                             uint16_t first) {
  // Moves an offset from this object's layout to the caller's: with first = 0xBE4, kExpSent
  // (0x13F4) is read at 0xBF4.
  auto v = [&](uint32_t at) { return e.value(handle, uint16_t(first + (at - kExpClipTopLeft))); };
  Setup s;
  s.x = Lo(point);
  s.y = Hi(point);
  s.sent_bits = Lo(v(kExpSent));
  s.sent_rows = Hi(v(kExpSent));
  s.drawn_w = Lo(v(kExpDrawn));
  s.drawn_h = Hi(v(kExpDrawn));
  s.clip_x0 = Lo(v(kExpClipTopLeft));
  s.clip_y0 = Hi(v(kExpClipTopLeft));
  s.clip_x1 = Lo(v(kExpClipBottomRight));
  s.clip_y1 = Hi(v(kExpClipBottomRight));
  s.zero_colour = v(kExpZeroColour);
  s.one_colour = v(kExpOneColour);
  return s;
}

bool ColourExpansion::data(uint32_t dword) {
  // Rounds up to whole dwords: 33 bits take 2.
  const int32_t per_row = (s_.sent_bits + 31) / 32;
  // A width of 0 would make per_row 0, which the counter below never equals, so the row would
  // never end.
  if (s_.sent_bits <= 0 || row_ >= s_.sent_rows) return false;
  // Rows below the drawn height are still counted, just not plotted.
  if (row_ < s_.drawn_h) {
    const int32_t y = s_.y + row_;
    for (int32_t b = 0; b < 32; ++b) {
      const int32_t i = dword_ * 32 + b;
      if (i >= s_.drawn_w) break;
      const int32_t x = s_.x + i;
      if (x < s_.clip_x0 || x >= s_.clip_x1 || y < s_.clip_y0 || y >= s_.clip_y1) continue;
      // Flips the bit order within a byte but not the byte order: b = 0 tests bit 7, b = 9 tests
      // bit 14.
      const bool one = dword >> (8 * (b / 8) + 7 - b % 8) & 1;
      plot_(x, y, one ? s_.one_colour : s_.zero_colour);
    }
  }
  if (++dword_ == per_row) {
    dword_ = 0;
    ++row_;
  }
  return true;
}

void RectangleModel::method(Gen1Engine& e, uint32_t handle, uint16_t method, uint32_t value) {
  auto v = [&](uint16_t m) { return e.value(handle, m); };
  switch (method) {
    case kSize: {
      const uint32_t p = v(kPoint);
      const int32_t x = Hi(p), y = Lo(p), w = Hi(value), h = Lo(value);
      // Counts the write even if the size is empty and nothing is filled.
      ++rectangles_;
      if (w > 0 && h > 0) FillRect(Raster(e), x, y, x + w, y + h, v(kColour));
      return;
    }
    case kListBottomRight: {
      const uint32_t tl = v(kListTopLeft), ctl = v(kListClipTopLeft), cbr = v(kListClipBottomRight);
      const int32_t x0 = std::max(Lo(tl), Lo(ctl)), y0 = std::max(Hi(tl), Hi(ctl));
      const int32_t x1 = std::min(Lo(value), Lo(cbr)), y1 = std::min(Hi(value), Hi(cbr));
      ++rectangles_;
      if (x0 < x1 && y0 < y1) FillRect(Raster(e), x0, y0, x1, y1, v(kListColour));
      return;
    }
    case kExpPoint: {
      Raster raster(e);
      // Without a drawable surface the rows must still be consumed, so the expansion gets a plot
      // that discards its pixels.
      if (!raster.drawable()) {
        expansion_.emplace(ColourExpansion::Read(e, handle, value), [](int32_t, int32_t, uint32_t) {});
        return;
      }
      // The closure outlives this call, so it holds its own copy of the raster. Emplacing also
      // drops any unfinished expansion.
      expansion_.emplace(ColourExpansion::Read(e, handle, value),
                         [raster](int32_t x, int32_t y, uint32_t c) {
                           raster.plot(x, y, c, raster.format().opaque(c));
                         });
      return;
    }
    default:
      // The address within the range does not place the data; arrival order does.
      if (method >= kExpData && method < kExpDataEnd) {
        if (!expansion_ || !expansion_->data(value))
          fault("chip: rectangle object 0x%X: expansion data 0x%X at 0x%X without an expansion "
                "that still takes rows",
                handle, value, method);
      }
      return;
  }
}

}  // namespace kz::sim
