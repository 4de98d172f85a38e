// The walk of a span list that Output hands to an interior filler. The list must lie in the host
// scratch buffer and is read no further than the buffer's end; every span is clipped to the
// list's clip rectangle and to the bitmap, vertically as well as horizontally.
#pragma once

#include <algorithm>
#include <cstdint>

#include "cores/common/records/span_list.h"
#include "cores/gen1/blit/blit_env.h"

namespace kz::gen1 {

struct SpanClip {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// span(x0, x1, y) for every non-empty clipped span [x0, x1) of line y. Answers 1 at the end
// word, 0 for a list outside the scratch buffer or one that runs past its end.
template <class Span>
uint32_t WalkSpanList(BlitEnv& env, uint32_t list, int32_t width, int32_t height, Span span) {
  namespace sl = core::span_list;
  const uint32_t buf = env.glue.scratch().buffer_linear;
  const uint64_t end = uint64_t(buf) + 0x10000;
  sim::LinearMemory& mem = env.mem();
  uint64_t at = list;
  if (at < buf || at + sl::kFirstRun > end || !mem.is_ram(buf, 0x10000)) return 0;
  auto word = [&](uint64_t a) { return int32_t(int16_t(mem.read16(uint32_t(a)))); };
  SpanClip c;
  c.left = std::max(word(at + sl::kClipLeft), 0);
  c.top = std::max(word(at + sl::kClipTop), 0);
  c.right = std::min(word(at + sl::kClipRight), width);
  c.bottom = std::min(word(at + sl::kClipBottom), height);
  at += sl::kFirstRun;
  for (;;) {
    if (at + 2 > end) return 0;
    if (mem.read16(uint32_t(at)) == sl::kEnd) return 1;
    if (at + 4 > end) return 0;
    const int32_t y = word(at), n = word(at + 2);
    at += 4;
    for (int32_t i = 0; i < n; ++i, at += 4) {
      if (at + 4 > end) return 0;
      const int32_t line = y + i;
      const int32_t x0 = std::max(word(at), c.left), x1 = std::min(word(at + 2), c.right);
      if (line >= c.top && line < c.bottom && x0 < x1) span(x0, x1, line);
    }
  }
}

}  // namespace kz::gen1
