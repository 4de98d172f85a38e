// OS_BEGINNSCAN, OS_ENDNSCAN, OS_SCANLINES and the span records of style 5: spans gathered into
// as few fills as possible. The held spans live in the core's ScanBatch between calls; a flush
// writes them as one span list into the scratch buffer (the run at 0x1388, the one-line runs at
// 0x55F0) and hands that to the filler.
#include <algorithm>

#include "cores/common/records/span_list.h"
#include "cores/common/shape/shape_env.h"

namespace kz::core::shape {

namespace {

constexpr uint32_t kRunLimit = 4230;  // lines of one run

// Writes the clip and `words` as one span list at scratch offset `off`, and fills it.
void FillList(ShapeEnv& env, uint32_t off, const int16_t* words, size_t n) {
  sim::LinearMemory& mem = env.mem();
  uint32_t a = env.scratch(off);
  const uint32_t start = a;
  for (int16_t w : {env.st.clip_left, env.st.clip_top, env.st.clip_right, env.st.clip_bottom})
    mem.write16(a, uint16_t(w)), a += 2;
  for (size_t i = 0; i < n; ++i) mem.write16(a, uint16_t(words[i])), a += 2;
  mem.write16(a, span_list::kEnd);
  env.set_span_list(start);
  env.announce_span_list();
  env.gen.FillSpans();
}

void FlushRun(ShapeEnv& env) {
  ScanBatch& b = env.st.batch;
  if (!b.run_holding) return;
  b.run_holding = false;
  std::vector<int16_t> words;
  words.reserve(b.run.size() + 2);
  words.push_back(b.run_y);
  words.push_back(int16_t(b.run.size() / 2));
  words.insert(words.end(), b.run.begin(), b.run.end());
  b.run.clear();
  FillList(env, scratch::kRunBuffer, words.data(), words.size());
}

void FlushSegments(ShapeEnv& env) {
  ScanBatch& b = env.st.batch;
  if (!b.segments_holding) return;
  b.segments_holding = false;
  b.segment_count = 0;
  FillList(env, scratch::kSegmentBuffer, b.segments.data(), b.segments.size());
  b.segments.clear();
}

void Begin(ShapeEnv& env) {
  ScanBatch& b = env.st.batch;
  if (b.open) {
    b.setup_needed = false;
  } else {
    b.run_holding = b.segments_holding = false;
    b.run.clear();
    b.segments.clear();
    b.segment_count = 0;
  }
}

// The first span of line y.
void AddFirstSpan(ShapeEnv& env, int16_t y, int16_t x0, int16_t x1) {
  ScanBatch& b = env.st.batch;
  if (b.run_holding) {
    if (b.run.size() / 2 >= kRunLimit || int32_t(y) != int32_t(b.last_y) + 1) {
      FlushRun(env);
    } else {
      b.run.push_back(x0);
      b.run.push_back(x1);
    }
  }
  if (!b.run_holding) {
    b.run_holding = true;
    b.run_y = y;
    b.run.assign({x0, x1});
  }
  b.last_y = y;
}

// The further spans of one call, `n` pairs read by pair(i). A held list that they would bring to
// the limit goes out first; a list that reaches the limit by itself goes out in pieces of the
// limit, so that no list outgrows the room between 0x55F0 and SpanFrame.
template <class Pair>
void AddFurtherSpans(ShapeEnv& env, int16_t y, uint32_t n, Pair pair) {
  if (n == 0) return;
  ScanBatch& b = env.st.batch;
  const uint32_t limit = env.gen.SegmentLimit();
  if (b.segments_holding && b.segment_count + n >= limit) FlushSegments(env);
  for (uint32_t i = 0; i < n; ++i) {
    if (b.segments_holding && b.segment_count >= limit) FlushSegments(env);
    const auto [x0, x1] = pair(i);
    b.segments.insert(b.segments.end(), {y, 1, x0, x1});
    b.segments_holding = true;
    ++b.segment_count;
  }
}

uint32_t Finish(ShapeEnv& env) {
  env.set_mark(use_mark::kScanBatch);
  return env.st.batch.open ? 1 : OutputEndScan(env);
}

}  // namespace

uint32_t OutputBeginScan(ShapeEnv& env) {
  ScanBatch& b = env.st.batch;
  b.setup_needed = true;
  b.run_holding = b.segments_holding = false;
  b.run.clear();
  b.segments.clear();
  b.segment_count = 0;
  b.open = true;
  return 1;
}

uint32_t OutputEndScan(ShapeEnv& env) {
  ScanBatch& b = env.st.batch;
  b.setup_needed = true;
  b.open = false;
  // With nothing held there is nothing to draw, and the drawing mode is not touched: it may be
  // a record of an earlier call that the host has since given up.
  if (!env.st.draw_mode || (!b.run_holding && !b.segments_holding)) return 1;
  FlushRun(env);
  FlushSegments(env);
  env.restore_bk_mode();
  return 1;
}

uint32_t OutputScanlines(ShapeEnv& env) {
  Begin(env);
  const int16_t y = int16_t(env.point(0).y);
  const Point first = env.point(1);
  AddFirstSpan(env, y, int16_t(first.x), int16_t(first.y));
  const uint32_t further = uint32_t(env.st.count - 2);
  AddFurtherSpans(env, y, further, [&](uint32_t i) {
    const Point p = env.point(int(i) + 2);
    return std::pair<int16_t, int16_t>(int16_t(p.x), int16_t(p.y));
  });
  return Finish(env);
}

uint32_t OutputScanlineList(ShapeEnv& env) {
  Begin(env);
  const sim::FarPtr16 list = sim::FarPtr16::from_dword(env.st.points);
  sim::LinearMemory& mem = env.mem();
  uint32_t off = list.off;
  for (int r = 0; r < env.st.count; ++r) {
    // A record: n, y, a word not read, n x values, n again; n even and at least 2.
    // A record that is short, odd or unreadable ends the call like a malformed one.
    const uint32_t at = sim::FarPtr16{uint16_t(off), list.sel}.dword();
    const std::optional<uint32_t> head = off <= 0xFFFF ? env.record(at, 2) : std::nullopt;
    const int32_t n = head ? int16_t(mem.read16(*head)) : 0;
    const uint32_t bytes = 8 + 2 * uint32_t(std::max(n, 0));
    const std::optional<uint32_t> rec =
        n >= 2 && n % 2 == 0 && off + bytes <= 0x10000 ? env.record(at, bytes) : std::nullopt;
    if (!rec || int16_t(mem.read16(*rec + 6 + 2 * uint32_t(n))) != n) {
      OutputEndScan(env);
      return 0xFFFFFFFF;
    }
    const int16_t y = int16_t(mem.read16(*rec + 2));
    auto x = [&](uint32_t i) { return int16_t(mem.read16(*rec + 6 + 2 * i)); };
    AddFirstSpan(env, y, x(0), x(1));
    AddFurtherSpans(env, y, uint32_t(n - 2) >> 1, [&](uint32_t i) { return std::pair<int16_t, int16_t>(x(2 + 2 * i), x(3 + 2 * i)); });
    off += bytes;
  }
  return Finish(env);
}

}  // namespace kz::core::shape
