// Pen styles of lines drawn by the chip, shared by both generations: the 32-pixel style masks,
// the choice between solid and styled drawing, and for a styled polyline each segment's
// orientation (the pattern object's shape) and the pattern that puts the style's phase on its
// pixels. The style position P starts at 0 at the first point and grows by each segment's major
// length; the pixel at major coordinate c of a segment starting at c0 takes bit
// (P + |c - c0|) & 31 of the mask. The chip indexes the pattern by the pixel's own x (shape 1) or
// y (shape 2), its leftmost pixel in the most significant bit of each byte.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>

#include "cores/common/shape/output_state.h"
#include "cores/common/shape/shape_env.h"

namespace kz::core::shape {

// Masks of pen styles 0 to 4 (bit 0 the first pixel of the cycle), then the same bit-reversed,
// so that index pen style + 5 is the mirrored mask.
inline constexpr std::array<uint32_t, 10> kPenStyleMasks = {
    0xFFFFFFFF, 0xFF00FFFF, 0x0F0F0F0F, 0xFF00F00F, 0xFF0F0F0F,
    0xFFFFFFFF, 0xFFFF00FF, 0xF0F0F0F0, 0xF00F00FF, 0xF0F0F0FF,
};

// Solid drawing: pen styles 0 and 6, and a styled pen drawn opaque with R2_BLACK or R2_WHITE
// (gaps and dashes come out the same).
inline bool DrawsSolid(uint16_t pen_style, uint16_t bk_mode, uint16_t rop2) {
  return pen_style == kPenSolid || pen_style == kPenInsideFrame ||
         (Opaque(bk_mode) && (rop2 == kR2Black || rop2 == kR2White));
}

// A styled pen's raster operation and colour for the dashes. R2_BLACK, R2_NOT and R2_WHITE do not
// read the pattern, so a transparent background would not keep the gaps: they are drawn as the
// pen operations that give the same dashes (`all` is every pixel bit set).
struct StyledPen {
  uint16_t rop2;
  uint32_t colour;
};
inline StyledPen StyledPenOperation(uint16_t rop2, uint32_t pen, bool opaque, uint32_t all) {
  if (!opaque) {
    if (rop2 == kR2Black) return {kR2CopyPen, 0};
    if (rop2 == kR2White) return {kR2CopyPen, all};
    if (rop2 == kR2Not) return {kR2XorPen, all};
  }
  return {rop2, pen};
}

inline constexpr uint32_t ByteSwap(uint32_t v) {
  return v >> 24 | (v >> 8 & 0xFF00) | (v << 8 & 0xFF0000) | v << 24;
}

inline uint32_t PackPoint(Point p) { return uint16_t(p.x) | uint32_t(uint16_t(p.y)) << 16; }

struct StyledSegment {
  Point from, to;
  bool new_shape = false;    // the shape changed: write it
  uint32_t shape = 0;        // 1 x-major, 2 y-major
  bool new_pattern = false;  // the pattern changed: write it
  uint32_t pattern = 0;      // byte-swapped, for both pattern dwords
};

// Calls segment(const StyledSegment&) for every segment of OutputState's polyline, in order.
template <class Segment>
void PlanStyledSegments(const ShapeEnv& env, uint16_t pen_style, Segment segment) {
  const uint32_t mask = kPenStyleMasks[pen_style], mirrored = kPenStyleMasks[pen_style + 5];
  uint32_t p = 0;  // style position
  uint32_t shape = 0;
  bool increasing = false;
  Point from = env.point(0);
  for (int i = 1; i < env.st.count; ++i) {
    const Point to = env.point(i);
    const int32_t dx = to.x - from.x, dy = to.y - from.y;
    const int32_t adx = std::abs(dx), ady = std::abs(dy);
    StyledSegment s{from, to};
    // A diagonal that runs on along the previous major axis keeps orientation and pattern.
    const int32_t along = shape == 1 ? dx : dy;
    const bool keep = i > 1 && adx == ady && (along == 0 || (along > 0) == increasing);
    if (!keep) {
      const uint32_t want = adx > ady ? 1 : 2;
      const int32_t c0 = want == 1 ? from.x : from.y, c1 = want == 1 ? to.x : to.y;
      const bool inc = c1 > c0;
      s.new_shape = want != shape;
      s.new_pattern = s.new_shape || inc != increasing || i == 1;
      if (s.new_pattern) {
        const uint32_t d = inc ? std::rotl(mirrored, int(uint32_t(int32_t(p) - c0) & 31))
                               : std::rotr(mask, int(uint32_t(c0 + int32_t(p) + 1) & 31));
        s.pattern = ByteSwap(d);
      }
      shape = want;
      increasing = inc;
    }
    s.shape = shape;
    segment(s);
    p += uint32_t(std::max(adx, ady));
    from = to;
  }
}

}  // namespace kz::core::shape
