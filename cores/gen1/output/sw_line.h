// The processor's lines into memory bitmaps: the walk of one clipped segment (SwLineSetup) and
// the polyline drawers on it. A segment lights one pixel per major coordinate from its first
// point (included) to its last (excluded), its minor coordinate the exact one rounded to the
// nearest, a half rounded towards greater coordinates; a segment of length 0 lights its point.
// Clipping keeps exactly the pixels of the whole segment that lie in the clip: the walk's entry
// and its error term are computed from the unclipped segment in 64 bits.
#pragma once

#include <cstdint>

#include "cores/common/shape/shape_env.h"

namespace kz::gen1 {

struct LineClip {
  int32_t left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
};

// One segment as the walk draws it, always in increasing major coordinate.
struct LineWalk {
  bool x_major = false;
  bool from_last = false;  // the walk runs from the segment's last point (direction 5)
  int32_t x = 0, y = 0;    // the first pixel drawn
  int32_t pixels = 0;      // how many are drawn
  int32_t minor_step = 0;  // +1, -1 or 0 per diagonal step
  int64_t error = 0;       // > 0: the next step is diagonal
  int64_t straight = 0, diagonal = 0;  // what the error grows by after each kind of step
  int32_t major_length = 0;  // of the unclipped segment
  int32_t start_index = 0;   // the first pixel drawn: its distance from the walk's start
};

// False when no pixel of the segment lies in the clip.
bool SwLineSetup(core::shape::Point a, core::shape::Point b, const LineClip& clip, LineWalk& w);

}  // namespace kz::gen1
