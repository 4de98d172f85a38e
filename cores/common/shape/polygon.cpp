/*
 * Fills a polygon and then draws its outline. The inside goes to the chip when the outline passes
 * the convexity test and the chip takes it; otherwise the sides that are not horizontal become
 * edge records, which are walked line by line into span lists for the generation's filler. The
 * records and env.st.polygon carry the scan from one list to the next, so BuildPolygonEdges must
 * come first, then a scan call with mode 0, then calls with another mode, each list being filled
 * before the next overwrites it.
 */
#include "cores/common/shape/polygon.h"

#include <algorithm>
#include <cstring>

#include "cores/common/records/pbrush.h"
#include "cores/common/records/span_list.h"

namespace kz::core::shape {

namespace {

// An edge record in the scratch buffer (32 bytes): direction, top y, bottom y (excluded), x at
// the top, height, dx from top to bottom, then the walk: x on the current line, the small and
// large steps, the small increment (the large one is it less the height) and the error term.
namespace edge {
constexpr uint32_t kDirection = 0, kTop = 2, kBottom = 4, kXTop = 6, kHeight = 8, kDx = 12, kX = 16,
                   kSmall = 20, kLarge = 22, kSmallInc = 24, kError = 28, kSize = 32;
}  // namespace edge

class Edges {
 public:
  explicit Edges(const ShapeEnv& env) : s_(env.mem().ptr(env.rec.scratch, scratch::kSize)) {}
  int32_t get16(int e, uint32_t f) const {
    int16_t v;
    std::memcpy(&v, at(e, f), 2);
    return v;
  }
  int32_t get32(int e, uint32_t f) const {
    int32_t v;
    std::memcpy(&v, at(e, f), 4);
    return v;
  }
  void set16(int e, uint32_t f, int32_t v) const {
    const int16_t w = int16_t(v);
    std::memcpy(at(e, f), &w, 2);
  }
  void set32(int e, uint32_t f, int32_t v) const { std::memcpy(at(e, f), &v, 4); }
  int32_t x(int e) const { return get32(e, edge::kX); }

  // The walk from the top: x on line y is x_top + ceil((y - top) * dx / height).
  void start(int e) const {
    const int32_t h = get32(e, edge::kHeight), dx = get32(e, edge::kDx);
    const int32_t adx = dx < 0 ? -dx : dx;
    // Example: dx 5, height 3 gives steps 1 and 2, increment 2 and error 1, so x runs 0, 2, 4 on
    // the three lines. With dx -5 the steps are -1 and -2 and the error starts at -1: 0, -1, -3.
    // The different starting errors make both directions round up.
    const int32_t q = adx / h, r = adx % h;
    const int32_t small = dx > 0 ? q : -q;
    set32(e, edge::kX, get16(e, edge::kXTop));
    set16(e, edge::kSmall, small);
    set16(e, edge::kLarge, small + (dx > 0 ? 1 : -1));
    set32(e, edge::kSmallInc, r);
    set32(e, edge::kError, dx > 0 ? r - 1 : r - h);
  }
  void advance(int e) const {
    const int32_t err = get32(e, edge::kError), si = get32(e, edge::kSmallInc);
    if (err < 0) {
      set32(e, edge::kX, x(e) + get16(e, edge::kSmall));
      set32(e, edge::kError, err + si);
    } else {
      set32(e, edge::kX, x(e) + get16(e, edge::kLarge));
      set32(e, edge::kError, err + si - get32(e, edge::kHeight));
    }
  }

 private:
  uint8_t* at(int e, uint32_t f) const { return s_ + scratch::kRunBuffer + uint32_t(e) * edge::kSize + f; }
  uint8_t* s_;
};

// Writes the span list of the lines done so far at 0x5388: the clip, the run of first spans
// (when there is one), the further spans as one-line runs, the end word.
void WriteList(ShapeEnv& env, int32_t run_y, const std::vector<int16_t>& pairs,
               const std::vector<int16_t>& extras) {
  sim::LinearMemory& mem = env.mem();
  uint32_t a = env.scratch(scratch::kPolygonSpans);
  auto put = [&](int32_t w) { mem.write16(a, uint16_t(w)), a += 2; };
  const OutputState& st = env.st;
  for (int32_t w : {st.clip_left, st.clip_top, st.clip_right, st.clip_bottom}) put(w);
  if (!pairs.empty()) {
    // Only the first y is written: pairs (3, 8), (3, 9) from y 10 become 10, 2, 3, 8, 3, 9, so the
    // run must hold one pair for every line after run_y.
    put(run_y);
    put(int32_t(pairs.size() / 2));
    for (int16_t w : pairs) put(w);
  }
  for (int16_t w : extras) put(w);
  put(int16_t(span_list::kEnd));
}

// Bytes of the span list's room, from 0x5388 up to the point lists at 0xF7C0.
constexpr size_t kListRoom = scratch::kPoints - scratch::kPolygonSpans;

}  // namespace

std::vector<Point> ReadPoints(const ShapeEnv& env) {
  std::vector<Point> pts(size_t(std::max<int>(env.st.count, 0)));
  for (size_t i = 0; i < pts.size(); ++i) pts[i] = env.point(int(i));
  return pts;
}

// Walks the side vectors round the closed outline and needs at least one point. Turns must all
// have the same sign. That alone would let a five-pointed star through, which turns one way but
// goes round twice, so more than two sign changes of dx or dy are refused as well.
Outline ConvexityWalk(const std::vector<Point>& pts) {
  const size_t n = pts.size();
  auto d = [&](size_t to) {
    const Point a = pts[(to + n - 1) % n], b = pts[to];
    return Point{b.x - a.x, b.y - a.y};
  };
  Point prev = d(n - 1);
  int dx_changes = 0, dy_changes = 0, turn = 0;
  bool line = true;
  for (size_t i = 0; i < n; ++i) {
    const Point cur = d(i);
    dx_changes += (prev.x < 0) != (cur.x < 0);
    dy_changes += (prev.y < 0) != (cur.y < 0);
    const int64_t cross = int64_t(prev.y) * cur.x - int64_t(prev.x) * cur.y;
    if (cross) {
      line = false;
      const int sign = cross > 0 ? 1 : -1;
      if (!turn) turn = sign;
      else if (sign != turn) return Outline::Other;
    }
    if (dx_changes > 2 || dy_changes > 2) return Outline::Other;
    prev = cur;
  }
  return line ? Outline::Line : Outline::Convex;
}

bool BuildPolygonEdges(ShapeEnv& env, const std::vector<Point>& pts, uint16_t style) {
  PolygonScan& p = env.st.polygon;
  const Edges e(env);
  p.edges = 0;
  p.reversals = 0;
  p.no_crossing = false;
  p.winding = style == kWindPolygon;
  p.min_x = p.max_x = pts[0].x;
  p.min_y = p.max_y = pts[0].y;
  int first_dir = 0, last_dir = 0;
  const size_t n = pts.size();
  for (size_t i = 0; i < n; ++i) {
    const Point a = pts[i], b = pts[(i + 1) % n];
    p.min_x = std::min(p.min_x, a.x), p.max_x = std::max(p.max_x, a.x);
    p.min_y = std::min(p.min_y, a.y), p.max_y = std::max(p.max_y, a.y);
    if (a.y == b.y) continue;
    // Record 511 ends at 0x1388 + 512 * 32 = 0x5388, where the span list begins, so a 513th record
    // would run into it.
    if (p.edges == PolygonScan::kMaxEdges) return false;
    const int dir = b.y > a.y ? 1 : -1;
    const Point top = dir > 0 ? a : b, bottom = dir > 0 ? b : a;
    const int k = p.edges++;
    e.set16(k, edge::kDirection, dir);
    e.set16(k, edge::kTop, top.y);
    e.set16(k, edge::kBottom, bottom.y);
    e.set16(k, edge::kXTop, top.x);
    e.set32(k, edge::kHeight, bottom.y - top.y);
    e.set32(k, edge::kDx, bottom.x - top.x);
    if (!first_dir) first_dir = dir;
    else if (dir != last_dir) ++p.reversals;
    last_dir = dir;
  }
  // Closes the count round the outline: sides down, up, down, up give 3 in the loop and 1 here.
  // With two reversals or fewer PolygonEdgeList makes one span a line.
  if (p.edges && last_dir != first_dir) ++p.reversals;
  // Edge records over the quarter-ellipse table's end make the table stale.
  const OutputState& st = env.st;
  if (p.edges && st.quarter_b >= 0 && 8 + 4 * uint32_t(st.quarter_b) > scratch::kRunBuffer)
    env.set_mark(uint8_t(env.mark() | use_mark::kTableStale));
  p.sorted.resize(size_t(p.edges));
  for (int k = 0; k < p.edges; ++k) p.sorted[size_t(k)] = uint16_t(k);
  std::stable_sort(p.sorted.begin(), p.sorted.end(), [&](uint16_t a, uint16_t b) {
    const int32_t ta = e.get16(a, edge::kTop), tb = e.get16(b, edge::kTop);
    return ta != tb ? ta < tb : e.get16(a, edge::kXTop) < e.get16(b, edge::kXTop);
  });
  return true;
}

// Returns 0 with a list up to p.stop, 1 with a list cut short for room, and -1 when a line lacks
// the active edges it must have. Mode 0 restarts at min_y even when the clip begins lower, because
// x is found only by stepping down from an edge's top.
int PolygonEdgeList(ShapeEnv& env, int mode) {
  PolygonScan& p = env.st.polygon;
  const Edges e(env);
  if (mode == 0) {
    p.line = p.min_y;
    p.next = 0;
    p.active.clear();
  }
  const int32_t clip_top = env.st.clip_top;
  const bool general = p.reversals > 2;
  std::vector<int16_t> pairs, extras;
  int32_t run_y = 0;
  bool run = false;
  for (; p.line < p.stop; ++p.line) {
    const int32_t y = p.line;
    // A complex polygon's list ends while the next line's spans may still not fit.
    if (general && 12 + 2 * (pairs.size() + extras.size()) + 4 + 8 * size_t(p.edges) > kListRoom) {
      // The test allows 8 bytes an edge because a line adds one 4-byte pair and at most edges - 2
      // runs of 8 bytes. p.line still names the undone line, whose edges have not been stepped, so
      // the next call resumes there.
      WriteList(env, run_y, pairs, extras);
      return 1;
    }
    // The order matters: ended edges leave first, since their bottom line is excluded and two
    // edges joined at a vertex must not both count; the rest step once; edges starting here are
    // added last, as start already sets x for this line.
    std::erase_if(p.active, [&](uint16_t k) { return e.get16(k, edge::kBottom) <= y; });
    for (uint16_t k : p.active) e.advance(k);
    while (p.next < p.edges && e.get16(p.sorted[size_t(p.next)], edge::kTop) == y) {
      const uint16_t k = p.sorted[size_t(p.next++)];
      e.start(k);
      if (!p.active.empty() && e.x(k) < e.x(p.active.front())) p.active.insert(p.active.begin(), k);
      else p.active.push_back(k);
    }
    if (p.active.empty()) return -1;
    if (general) {
      if (p.active.size() < 2) return -1;
      std::stable_sort(p.active.begin(), p.active.end(), [&](uint16_t a, uint16_t b) { return e.x(a) < e.x(b); });
      if (y < clip_top) continue;
      if (!run) run = true, run_y = y;
      pairs.push_back(int16_t(e.x(p.active[0])));
      pairs.push_back(int16_t(e.x(p.active[1])));
      int sum = e.get16(p.active[0], edge::kDirection) + e.get16(p.active[1], edge::kDirection);
      for (size_t i = 1; i + 1 < p.active.size(); ++i) {
        // sum is the winding number between edges i and i + 1. For directions 1, 1, -1, -1 it is 2
        // and then 1, so both gaps are filled; alternate filling takes only i = 2.
        const bool emit = p.winding ? sum != 0 : i % 2 == 0;
        if (emit) extras.insert(extras.end(), {int16_t(y), 1, int16_t(e.x(p.active[i])), int16_t(e.x(p.active[i + 1]))});
        sum += e.get16(p.active[i + 1], edge::kDirection);
      }
      continue;
    }
    // A y-monotone outline: two active edges on every line, one span.
    if (p.active.size() != 2) return -1;
    if (y < clip_top) continue;
    if (!run) {
      // Where both edges meet, as at a top vertex, left and right are still unknown, so such
      // leading lines are left out. Once the run has begun, empty lines are stored too, to keep it
      // consecutive.
      if (e.x(p.active[0]) == e.x(p.active[1])) continue;
      run = true, run_y = y;
      if (e.x(p.active[1]) < e.x(p.active[0])) std::swap(p.active[0], p.active[1]);
    } else if (!p.no_crossing && e.x(p.active[1]) < e.x(p.active[0])) {
      std::swap(p.active[0], p.active[1]);
    }
    pairs.push_back(int16_t(e.x(p.active[0])));
    pairs.push_back(int16_t(e.x(p.active[1])));
  }
  WriteList(env, run_y, pairs, extras);
  return 0;
}

namespace {

void Fill(ShapeEnv& env) {
  env.set_span_list(env.scratch(scratch::kPolygonSpans));
  env.announce_span_list();
  env.gen.FillSpans();
}

}  // namespace

uint32_t OutputPolygon(ShapeEnv& env) {
  OutputState& st = env.st;
  std::vector<Point> pts = ReadPoints(env);
  const bool closed = pts.size() > 1 && pts.back() == pts.front();
  if (closed) pts.pop_back();
  const int n = int(pts.size());
  env.set_mark(uint8_t((env.mark() & use_mark::kTableStale) | use_mark::kPolygon));
  // The count is checked before anything is copied: the closed copy must end below SpanFrame.
  if (n > 513) return 0xFFFFFFFF;
  if (st.pen_style != kPenNull && !closed) {
    for (int i = 0; i < n; ++i) env.put_point(scratch::kPoints, i, pts[size_t(i)]);
    env.put_point(scratch::kPoints, n, pts[0]);
    env.use_scratch_points(scratch::kPoints, n + 1);
  }
  if (n <= 2 || st.brush_style == pbrush::kStyleHollow) return env.gen.Pen();

  bool from_chip = false;
  if (env.gen.ChipPolygonEligible()) {
    const Outline o = n == 3 ? Outline::Convex : ConvexityWalk(pts);
    if (o == Outline::Line && n < 8) return env.gen.Pen();
    if (o != Outline::Other) {
      if (env.gen.ChipPolygon(pts)) return env.gen.Pen();
      // The shape passed the convexity test, so its two edges on a line cannot change sides and
      // the scan can leave out the swap test.
      from_chip = true;
    }
  }

  // Scan conversion.
  if (!BuildPolygonEdges(env, pts, st.style)) return 0xFFFFFFFF;
  PolygonScan& p = st.polygon;
  p.no_crossing = from_chip || n == 3;
  if (p.min_x >= st.clip_right || p.max_x < st.clip_left || p.min_y >= st.clip_bottom ||
      p.max_y < st.clip_top)
    return 1;
  if (p.min_x == p.max_x || p.min_y == p.max_y) return env.gen.Pen();
  if (p.edges == 2) {
    const Edges e(env);
    if (e.get32(0, edge::kDx) == 0 && e.get32(1, edge::kDx) == 0 &&
        e.get16(0, edge::kXTop) != e.get16(1, edge::kXTop)) {
      // An axis-aligned rectangle: drawn by the rectangle's rules.
      env.put_point(scratch::kPoints, 0, {p.min_x, p.min_y});
      // Box corners exclude right and bottom: sides at x 2 and 10, y 3 and 20 become (2, 3)-(11,
      // 21).
      env.put_point(scratch::kPoints, 1, {p.max_x + 1, p.max_y + 1});
      env.use_scratch_points(scratch::kPoints, 2);
      env.announce_rectangle();
      return OutputRectangle(env);
    }
  }
  p.bottom = std::min<int32_t>(p.max_y, st.clip_bottom);
  st.clip_loaded = false;
  if (p.reversals <= 2) {
    // Bands of at most 8192 lines.
    int mode = 0;
    // A band takes at most 8192 * 4 = 32768 bytes of pairs, within the 42040 of the list's room.
    // The mode test lets the first pass run when max_y equals clip_top, where from is not below
    // p.bottom.
    for (int32_t from = std::max<int32_t>(p.min_y, st.clip_top); from < p.bottom || mode == 0; from += 8192) {
      p.stop = std::min<int32_t>(p.bottom, from + 8192);
      if (PolygonEdgeList(env, mode) < 0) return 0xFFFFFFFF;
      Fill(env);
      mode = 1;
      if (p.stop >= p.bottom) break;
    }
  } else {
    p.stop = p.bottom;
    int r = PolygonEdgeList(env, 0);
    for (;;) {
      if (r < 0) return 0xFFFFFFFF;
      Fill(env);
      if (r == 0) break;
      r = PolygonEdgeList(env, 1);
    }
  }
  return env.gen.Pen();
}

}  // namespace kz::core::shape
