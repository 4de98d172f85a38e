#include "cores/common/shape/ellipse.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "cores/common/records/pbrush.h"
#include "cores/common/records/span_list.h"
#include "cores/common/shape/polygon.h"

namespace kz::core::shape {

namespace {

constexpr uint32_t kDeclined = 0xFFFFFFFF;

int32_t Word(const ShapeEnv& env, uint32_t index) { return int16_t(env.mem().read16(env.scratch(2 * index))); }

// Where the span list after the table starts: the table holds a, b and two words per line.
uint32_t TableEnd(const ShapeEnv& env, int32_t b) { return env.scratch(4 + 4 * uint32_t(b + 1)); }

bool Outside(const OutputState& st, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  return x0 >= st.clip_right || x1 <= st.clip_left || y0 >= st.clip_bottom || y1 <= st.clip_top;
}

// OutputRectangle for a box too small for a curve, on a list of its own; OutputState's list is
// put back afterwards.
uint32_t AsRectangle(ShapeEnv& env, Point a, Point b) {
  OutputState& st = env.st;
  const uint32_t points = st.points;
  const int16_t count = st.count;
  env.put_point(scratch::kPoints, 0, a);
  env.put_point(scratch::kPoints, 1, b);
  env.use_scratch_points(scratch::kPoints, 2);
  env.announce_rectangle();
  const uint32_t r = OutputRectangle(env);
  st.points = points;
  st.count = count;
  return r;
}

// A span list of runs, written at `at`: the clip, each run {y, n, n pairs}, the end word.
struct Runs {
  std::vector<int16_t> words;
  void run(int32_t y, const std::vector<int16_t>& pairs) {
    if (pairs.empty()) return;
    words.push_back(int16_t(y));
    words.push_back(int16_t(pairs.size() / 2));
    words.insert(words.end(), pairs.begin(), pairs.end());
  }
  void fill(ShapeEnv& env, uint32_t at) const {
    sim::LinearMemory& mem = env.mem();
    uint32_t a = at;
    auto put = [&](int32_t w) { mem.write16(a, uint16_t(w)), a += 2; };
    const OutputState& st = env.st;
    for (int32_t w : {st.clip_left, st.clip_top, st.clip_right, st.clip_bottom}) put(w);
    for (int16_t w : words) put(w);
    put(int16_t(span_list::kEnd));
    env.set_span_list(at);
    env.announce_span_list();
    env.gen.FillSpans();
  }
};

}  // namespace

QuarterRun QuarterLine(const ShapeEnv& env, int32_t k) {
  return {Word(env, 2 + 2 * uint32_t(k)), Word(env, 3 + 2 * uint32_t(k))};
}

int QuarterEllipseTable(ShapeEnv& env, int32_t a, int32_t b) {
  OutputState& st = env.st;
  // A table that reaches past 0x1388 shares the scratch buffer with what others write there
  // (polygon edges, scan runs, the frames the stretch entries forward, which keep the mark's
  // table bits): it is made anew each time.
  const bool shared = 8 + 4 * int64_t(b) > int64_t(scratch::kRunBuffer);
  if (a == st.quarter_a && b == st.quarter_b && !shared && !(env.mark() & use_mark::kTableStale)) return 0;
  if (a < 0 || b < 0 || b > 3200) return -1;
  if (a > 800 || b > 800) {
    const int64_t large = std::max(a, b), small = std::min(a, b);
    if (large > 11500 || (small <= 16 && large > 5700) || (large >> 4) * (large >> 4) * (small >> 4) > 0x20000000)
      return -1;
  }
  st.quarter_a = a;
  st.quarter_b = b;
  sim::LinearMemory& mem = env.mem();
  const uint32_t words = 2 + 2 * uint32_t(b + 1);
  uint32_t at = 0;
  auto write = [&](int64_t v) {
    if (at < words) mem.write16(env.scratch(2 * at), uint16_t(v));
    ++at;
  };
  write(a);
  write(b);
  const int64_t A = int64_t(a) * a, B = int64_t(b) * b;
  int64_t d = B - A * b + (A >> 2), p = 0, q = 2 * A * b, x = 0, y = b;
  bool new_line = true;
  while (p < q) {
    if (new_line) write(x), new_line = false;
    if (d > 0) {
      write(x);
      q -= 2 * A;
      --y;
      d -= q;
      new_line = true;
    }
    p += 2 * B;
    ++x;
    d += B + p;
  }
  d += (3 * (A - B) - (p + q)) >> 1;
  // A line whose first x region 1 wrote gets only its last x here, so that every line keeps
  // its pair.
  bool half = !new_line;
  while (y >= 0) {
    write(x);
    if (!half) write(x);
    half = false;
    if (d < 0) {
      p += 2 * B;
      ++x;
      d += p;
    }
    --y;
    q -= 2 * A;
    d += A - q;
  }
  while (at < words) write(x);  // never short; kept whole whatever the arithmetic
  if (st.span_frame) env.set_span_list(TableEnd(env, b));
  return 0;
}

int EllipseToPolygon(ShapeEnv& env, int32_t w, int32_t h, int32_t cx, int32_t cy) {
  const int32_t n = h / 2, X = 2 * cx + (w & 1), Y = 2 * cy + (h & 1);
  auto line = [&](int32_t k) { return QuarterLine(env, k); };
  auto yk = [&](int32_t k) { return cy - n + k; };
  std::vector<Point> q;
  int32_t k = 0, r = n;
  Point pending{cx - line(0).first, yk(0)};
  int i = 0;
  while (r > 0 && i < 125) {
    q.push_back(pending);
    ++i;
    Point v{cx - line(k).last, yk(k)};
    if (!(v == pending)) {
      while (r > 1 && line(k + 1).last - line(k + 1).first == line(k).last - line(k).first &&
             line(k + 1).first == line(k).last + 1) {
        ++k, --r;
        v = {cx - line(k).last, yk(k)};
      }
      q.push_back(v);
      ++i;
    }
    ++k, --r;
    const int32_t step = line(k).first - line(k - 1).last;
    while (r > 0 && (step == 0 || step == 1) && line(k).first == line(k).last &&
           line(k + 1).first - line(k).last == step)
      ++k, --r;
    if (r > 0 && line(k).first == line(k).last && line(k + 1).first - line(k).last != step &&
        (step == 0 || step == 1)) {
      q.push_back({cx - line(k).last, yk(k)});
      ++i;
      ++k, --r;
    }
    pending = {cx - line(k).first, yk(k)};
  }
  if (i >= 125) return -1;
  q.push_back(pending);
  q.push_back({cx - line(k).first, cy + r});
  // q[0 .. i + 1] is the upper-left quarter; the others by reflection.
  std::vector<Point> poly(q.begin(), q.end());
  for (int j = i - 1; j >= 1; --j) poly.push_back({q[size_t(j)].x, Y - q[size_t(j)].y});
  for (int j = 1; j <= i; ++j) poly.push_back({X - q[size_t(j)].x, Y - q[size_t(j)].y});
  for (int j = i; j >= 0; --j) poly.push_back({X - q[size_t(j)].x, q[size_t(j)].y});
  for (size_t j = 0; j < poly.size(); ++j) env.put_point(scratch::kPoints, int(j), poly[j]);
  return int(poly.size());
}

std::optional<Point> ArcEndPoint(const ShapeEnv& env, Point p, int32_t cx, int32_t cy, int32_t w, int32_t h) {
  const int32_t a = Word(env, 0), b = Word(env, 1);
  const bool left = p.x <= cx, up = p.y <= cy;
  if (b == 0) return Point{left ? cx - a : cx + a, cy};
  if (a == 0) return Point{cx, up ? cy - b : cy + b};
  if (p.x == cx) return Point{cx, up ? cy - b : cy + b + (h & 1)};
  if (p.y == cy) return Point{left ? cx - a : cx + a + (w & 1), cy};
  const int64_t wp = left ? 0 : (w & 1), hp = up ? 0 : (h & 1);
  const int64_t s = int64_t(std::abs(p.x - cx)) * 0x8000 / std::abs(p.y - cy);  // x per line, 15 fraction bits
  int64_t xo = 0, u = 0;
  if (int64_t(a) * 0x10000 < s) {
    xo = a + wp;
  } else {
    u = b / 2;
    int64_t step = std::max<int64_t>(1, b / 4);
    bool found = false;
    for (int round = 0; round < 16 && !found; ++round) {
      const int64_t rx = u * s;
      const QuarterRun run = QuarterLine(env, int32_t(std::clamp<int64_t>(b - u, 0, b)));
      const int64_t first = run.first + wp, last = run.last + wp;
      // The ray over the line's height, half a slope step either side of its middle, against the
      // run (half a pixel either side): left of it, the ray meets the ellipse further out; on
      // it, found. (Without the half step on the far side a flat ray swings between two lines,
      // one left of their runs and one beyond, and the search gave up.)
      if (rx + 0x4000 + s / 2 < first * 0x8000) {
        u = std::min<int64_t>(u + step, b + hp);
      } else if (rx - s / 2 <= last * 0x8000 + 0x4000) {
        xo = std::clamp<int64_t>((rx + 0x4000) / 0x8000, first, last);
        found = true;
      } else {
        u = std::max<int64_t>(u - step, 0);
      }
      step = std::max<int64_t>(1, step / 2);
    }
    if (!found) return std::nullopt;
  }
  return Point{int32_t(left ? cx - xo : cx + xo), int32_t(up ? cy - u : cy + u)};
}

uint32_t OutputEllipse(ShapeEnv& env) {
  OutputState& st = env.st;
  const Point p0 = env.point(0), p1 = env.point(1);
  const int32_t x0 = p0.x, y0 = p0.y, x1 = p1.x, y1 = p1.y;  // x1, y1 not drawn
  const int32_t w = x1 - x0, h = y1 - y0;
  if (w > 2048 || h > 4096) return kDeclined;
  if (Outside(st, x0, y0, x1, y1)) return 1;
  if (w <= 2 || h <= 2) {
    if (w < 2 || h < 2) return AsRectangle(env, {x0, y0}, {x1, y1});
    if (w == 2 && h == 2 && st.style_offset == kMemoryOffset) return AsRectangle(env, {x0, y0}, {x1, y1 - 1});
    return AsRectangle(env, {x0, y0}, {x1 - 1, y1 - 1});
  }
  const int32_t a = w >> 1, b = h >> 1;
  if (QuarterEllipseTable(env, a, b) < 0) return kDeclined;
  env.set_mark(use_mark::kEllipse);
  const int32_t cx = (x0 + x1) >> 1, cy = (y0 + y1) >> 1;
  const bool hollow = st.brush_style == pbrush::kStyleHollow;

  if (st.pen_style != kPenSolid && st.pen_style != kPenNull) {
    const int count = EllipseToPolygon(env, w, h, cx, cy);
    if (count < 0) return kDeclined;
    env.use_scratch_points(scratch::kPoints, count);
    if (b >= 1024 && !hollow) env.set_mark(uint8_t(env.mark() | use_mark::kTableStale));
    return OutputPolygon(env);
  }

  // The lines of the ellipse from the top, cut to the clip's lines: line k of the quarter and
  // its mirror below, and with an odd height the middle line.
  const int32_t top = std::max<int32_t>(cy - b, st.clip_top);
  const int32_t bottom = std::min<int32_t>(cy + b + (h & 1), st.clip_bottom);
  auto quarter_line = [&](int32_t y) -> std::optional<int32_t> {
    if (y < cy) return y - (cy - b);
    if ((h & 1) && y == cy) return std::nullopt;
    return cy + b - 1 - y + (h & 1);
  };
  if (!hollow && top < bottom) {
    std::vector<int16_t> pairs;
    for (int32_t y = top; y < bottom; ++y) {
      const std::optional<int32_t> k = quarter_line(y);
      // The middle line of an odd height reaches as far as the table's last line (which a flat
      // ellipse's table ends short of a), as its outline does.
      const int32_t half = QuarterLine(env, k ? *k : b).last;
      pairs.insert(pairs.end(), {int16_t(cx - half), int16_t(cx + half + (w & 1))});
    }
    Runs r;
    r.run(top, pairs);
    r.fill(env, TableEnd(env, b));
  }
  env.gen.AfterEllipseInterior();
  if (st.pen_style == kPenSolid && top < bottom) {
    // The outline as spans in the pen's colour: the left and the right boundary run of every
    // line, one run where they meet.
    env.use_pen_brush();
    std::vector<int16_t> left, right;
    for (int32_t y = top; y < bottom; ++y) {
      const std::optional<int32_t> k = quarter_line(y);
      const QuarterRun q = QuarterLine(env, k ? *k : b);
      int32_t l0 = cx - q.last, l1 = cx - q.first + 1;
      int32_t r0 = cx + q.first - 1 + (w & 1), r1 = cx + q.last + (w & 1);
      if (r0 <= l1) l0 = std::min(l0, r0), l1 = std::max(l1, r1), r0 = r1 = l0;
      left.insert(left.end(), {int16_t(l0), int16_t(l1)});
      right.insert(right.end(), {int16_t(r0), int16_t(r1)});
    }
    Runs r;
    r.run(top, left);
    r.run(top, right);
    r.fill(env, TableEnd(env, b));
  }
  return 1;
}

uint32_t OutputArcPieChord(ShapeEnv& env) {
  OutputState& st = env.st;
  const Point p0 = env.point(0), p1 = env.point(1), start_in = env.point(2), end_in = env.point(3);
  const int32_t x0 = p0.x, y0 = p0.y, x1 = p1.x, y1 = p1.y;
  const int32_t a = (x1 - x0) >> 1, b = (y1 - y0) >> 1;
  if (a <= 0 || b <= 0 || a > 1024 || b > 2048) return kDeclined;
  if (Outside(st, x0, y0, x1, y1)) return 1;
  if (QuarterEllipseTable(env, a, b) < 0) return kDeclined;
  env.set_mark(use_mark::kArc);
  const int32_t cx = (x0 + x1) >> 1, cy = (y0 + y1) >> 1;
  const Point centre{cx, cy};
  if (start_in == centre || end_in == centre) return kDeclined;
  if (start_in == end_in) {
    if (st.style != kArc) return kDeclined;
    // A whole arc: the ellipse's outline.
    st.style = kEllipse;
    st.brush_style = pbrush::kStyleHollow;
    st.count = 2;
    return OutputEllipse(env);
  }
  const int32_t w = x1 - x0, h = y1 - y0;
  const std::optional<Point> s = ArcEndPoint(env, start_in, cx, cy, w, h);
  const std::optional<Point> e = ArcEndPoint(env, end_in, cx, cy, w, h);
  if (!s || !e || *s == *e) return kDeclined;
  const int count = EllipseToPolygon(env, w, h, cx, cy);
  if (count < 0) return kDeclined;
  std::vector<Point> poly(static_cast<size_t>(count));
  for (int j = 0; j < count; ++j) {
    const uint32_t at = env.scratch(scratch::kPoints) + 4 * uint32_t(j);
    poly[size_t(j)] = {int16_t(env.mem().read16(at)), int16_t(env.mem().read16(at + 2))};
  }
  // The vertex at or after a point, counter-clockwise: down the left half, up the right half.
  const int half = count / 2;
  auto index_of = [&](Point pt) {
    const bool left = pt.x <= cx;
    const int from = left ? 0 : half, to = left ? half : count;
    for (int j = from; j < to; ++j) {
      const Point v = poly[size_t(j)];
      const bool after = left ? (v.y > pt.y || (v.y == pt.y && (pt.y < cy ? v.x <= pt.x : v.x >= pt.x)))
                              : (v.y < pt.y || (v.y == pt.y && (pt.y > cy ? v.x >= pt.x : v.x <= pt.x)));
      if (after) return j;
    }
    return to % count;
  };
  const int si = index_of(*s), ei = index_of(*e);
  // A run that wraps past the polygon's first vertex has that many vertices copied behind its
  // last, all within 511 points.
  if (si >= ei && count + ei + 1 > 511) return kDeclined;
  std::vector<Point> run;
  for (int j = si;; j = (j + 1) % count) {
    run.push_back(poly[size_t(j)]);
    if (j == ei && run.size() > 1) break;
  }
  run.front() = *s;
  run.back() = *e;
  if (st.style == kChord) run.push_back(*s);
  if (st.style == kPie) run.insert(run.end(), {centre, *s});
  if (run.size() > 513) return kDeclined;
  for (size_t j = 0; j < run.size(); ++j) env.put_point(scratch::kPoints, int(j), run[j]);
  env.use_scratch_points(scratch::kPoints, int(run.size()));
  if (b >= 1024 && st.brush_style != pbrush::kStyleHollow)
    env.set_mark(uint8_t(env.mark() | use_mark::kTableStale));
  return st.style == kArc ? env.gen.Pen() : OutputPolygon(env);
}

uint32_t OutputRoundRect(ShapeEnv& env) {
  OutputState& st = env.st;
  const Point p0 = env.point(0), p1 = env.point(1), corner = env.point(2);
  const int32_t x0 = p0.x, y0 = p0.y, x1 = p1.x, y1 = p1.y;
  int32_t ew = corner.x, eh = corner.y;
  if (ew > 2048 || eh > 4096) return kDeclined;
  if (ew <= 2 || eh <= 2 || x1 - x0 <= 2 || y1 - y0 <= 2) {
    if (Outside(st, x0, y0, x1, y1)) return 1;
    return AsRectangle(env, p0, p1);
  }
  ew = std::min(ew, x1 - x0);
  eh = std::min(eh, y1 - y0);
  const int32_t a = (ew + 1) >> 1, b = (eh + 1) >> 1;
  if (QuarterEllipseTable(env, a, b) < 0) return kDeclined;
  env.set_mark(use_mark::kRoundRect);
  if (Outside(st, x0, y0, x1, y1)) return 1;
  const int count = EllipseToPolygon(env, 2 * a, 2 * b, x0 + a, y0 + b);
  if (count < 0) return kDeclined;
  // The corner ellipse's upper-left quarter (its top to its middle), reflected into the other
  // corners across the rectangle's centre lines.
  const int quarter = (count - 2) / 4 + 1;
  std::vector<Point> ul(static_cast<size_t>(quarter));
  for (int j = 0; j < quarter; ++j) {
    const uint32_t at = env.scratch(scratch::kPoints) + 4 * uint32_t(j);
    ul[size_t(j)] = {int16_t(env.mem().read16(at)), int16_t(env.mem().read16(at + 2))};
  }
  const int32_t sx = x0 + x1, sy = y0 + y1;
  std::vector<Point> poly(ul);
  for (int j = quarter - 1; j >= 0; --j) poly.push_back({ul[size_t(j)].x, sy - ul[size_t(j)].y});
  for (int j = 0; j < quarter; ++j) poly.push_back({sx - ul[size_t(j)].x, sy - ul[size_t(j)].y});
  for (int j = quarter - 1; j >= 0; --j) poly.push_back({sx - ul[size_t(j)].x, ul[size_t(j)].y});
  poly.push_back(poly.front());
  for (size_t j = 0; j < poly.size(); ++j) env.put_point(scratch::kPoints, int(j), poly[j]);
  env.use_scratch_points(scratch::kPoints, int(poly.size()));
  if (b >= 1024 && st.brush_style != pbrush::kStyleHollow)
    env.set_mark(uint8_t(env.mark() | use_mark::kTableStale));
  return OutputPolygon(env);
}

}  // namespace kz::core::shape
