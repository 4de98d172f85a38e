// The reference of slot 45 (the 8-bit builds' screen retranslation) for both generations' tests:
// the screen's pixels, and what retranslating a rectangle of it must leave.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "tests/gen1/blit_fixture.h"

namespace kz::gen1::test {

struct Rect {
  int x, y, w, h;
};

// Every visible pixel inside r through `to`, the rest as it was.
inline std::vector<uint8_t> Retranslated(std::vector<uint8_t> px, int sw, int sh, const Rect& r,
                                         const std::vector<uint8_t>& to) {
  for (int yy = std::max(0, r.y); yy < std::min(sh, r.y + r.h); ++yy)
    for (int xx = std::max(0, r.x); xx < std::min(sw, r.x + r.w); ++xx)
      px[size_t(yy * sw + xx)] = to[px[size_t(yy * sw + xx)]];
  return px;
}

// The screen's 8-bit pixels, row after row, once the chip has finished.
inline std::vector<uint8_t> ScreenPixels(BlitBoard& b) {
  b.rig().chip_idle();
  const Surface s = b.screen();
  std::vector<uint8_t> px;
  for (int y = 0; y < s.h; ++y)
    for (int x = 0; x < s.w; ++x) px.push_back(uint8_t(b.get(s, x, y)));
  return px;
}

}  // namespace kz::gen1::test
