// Ellipses, arcs, pies, chords and round rectangles. Their pixels are defined by the design's
// algorithm, so the tests check what must hold whatever it is: the shapes stay in their bounding
// boxes and are symmetric about both of its axes, an outline is connected and the interior is
// exactly what it encloses, no pixel is lit twice in one call, pies and chords stay within their
// radii and chord; the quarter table and the polygon of small cases, transcribed by hand from
// the design's steps; the screen and a memory bitmap give the same pixels; and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>

#include "cores/common/host_shared_block.h"
#include "cores/common/shape/output_state.h"
#include "tests/gen1/hw_blit_fixture.h"
#include "tests/gen1/output_fixture.h"

namespace kz::gen1::test {
namespace {

namespace sh = core::shape;
constexpr uint32_t kDeclined = 0xFFFFFFFF;
constexpr int kW = 96, kH = 80;

using Pixels = std::set<std::pair<int, int>>;

Pixels Lit(const RefImage& img) {
  Pixels p;
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x)
      if (img.at(x, y)) p.insert({x, y});
  return p;
}

// One shape drawn on black, solid brush and pen of all ones, and what it lit.
struct CurveBoard {
  explicit CurveBoard(int bits = 16) : b(bits, kW, kH), memory(b.make(Kind::DibTop, kW, kH, bits)) {
    brush = b.brush(RefBrush{.flags = 1, .style = 0, .colour = {{PixelMaskOf(bits)}}}).ptr;
  }
  OutCall call(uint16_t style, std::vector<int16_t> words, bool with_brush, int pen_style) {
    OutCall c;
    c.style = style;
    c.words = std::move(words);
    if (with_brush) c.brush = brush;
    c.pen = pen_style >= 0;
    c.pen_fields = {uint16_t(std::max(pen_style, 0)), PixelMaskOf(b.bits())};
    return c;
  }
  Pixels draw(const Surface& s, const OutCall& c, uint32_t* result = nullptr) {
    b.load(s, RefImage(s.w, s.h, s.bpp));
    const uint32_t r = b.output(s, c);
    if (result) *result = r;
    return Lit(b.image(s));
  }
  OutputBoard b;
  Surface memory;
  sim::FarPtr16 brush;
};

std::vector<int16_t> Box(int x0, int y0, int x1, int y1) { return {int16_t(x0), int16_t(y0), int16_t(x1), int16_t(y1)}; }

bool Inside(const Pixels& p, int x0, int y0, int x1, int y1) {
  for (auto [x, y] : p)
    if (x < x0 || x >= x1 || y < y0 || y >= y1) return false;
  return true;
}

bool Symmetric(const Pixels& p, int x0, int y0, int x1, int y1) {
  for (auto [x, y] : p)
    if (!p.count({x0 + x1 - 1 - x, y}) || !p.count({x, y0 + y1 - 1 - y})) return false;
  return true;
}

bool Connected(const Pixels& p) {
  if (p.empty()) return true;
  Pixels seen{*p.begin()};
  std::vector<std::pair<int, int>> todo{*p.begin()};
  while (!todo.empty()) {
    auto [x, y] = todo.back();
    todo.pop_back();
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (p.count({x + dx, y + dy}) && seen.insert({x + dx, y + dy}).second) todo.push_back({x + dx, y + dy});
  }
  return seen.size() == p.size();
}

// The pixels of the box that an outline encloses: those not reached from the box's border
// without crossing the outline (4-connected).
Pixels Enclosed(const Pixels& outline, int x0, int y0, int x1, int y1) {
  Pixels outside;
  std::vector<std::pair<int, int>> todo;
  for (int x = x0 - 1; x <= x1; ++x) todo.push_back({x, y0 - 1}), todo.push_back({x, y1});
  for (int y = y0 - 1; y <= y1; ++y) todo.push_back({x0 - 1, y}), todo.push_back({x1, y});
  for (auto t : todo) outside.insert(t);
  while (!todo.empty()) {
    auto [x, y] = todo.back();
    todo.pop_back();
    for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
      const int nx = x + dx, ny = y + dy;
      if (nx < x0 || nx >= x1 || ny < y0 || ny >= y1 || outline.count({nx, ny})) continue;
      if (outside.insert({nx, ny}).second) todo.push_back({nx, ny});
    }
  }
  Pixels in;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (!outline.count({x, y}) && !outside.count({x, y})) in.insert({x, y});
  return in;
}

TEST(QuarterTable, WorkedValues) {
  // a, b, then first and last x of each line from the quarter's top: the design's steps by hand.
  // (4, 4) leaves region 1 in the middle of a line, whose last x alone region 2 then writes.
  const struct {
    int a, b;
    std::vector<int16_t> runs;
  } cases[] = {
      {3, 2, {0, 2, 3, 3, 3, 3}},
      {5, 3, {0, 2, 3, 4, 5, 5, 5, 5}},
      {2, 5, {0, 0, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2}},
      {4, 4, {0, 1, 2, 3, 3, 3, 4, 4, 4, 4}},
      {6, 11, {0, 1, 2, 3, 4, 4, 4, 4, 5, 5, 5, 5, 5, 5, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6}},
  };
  CurveBoard cb;
  for (const auto& k : cases) {
    cb.draw(cb.memory, cb.call(sh::kEllipse, Box(0, 0, 2 * k.a, 2 * k.b), true, 5));
    sim::LinearMemory& mem = cb.b.mem();
    EXPECT_EQ(int16_t(mem.read16(sim::layout::kScratchBuffer)), k.a);
    EXPECT_EQ(int16_t(mem.read16(sim::layout::kScratchBuffer + 2)), k.b);
    for (size_t i = 0; i < k.runs.size(); ++i)
      EXPECT_EQ(int16_t(mem.read16(sim::layout::kScratchBuffer + 4 + 2 * uint32_t(i))), k.runs[i])
          << k.a << "x" << k.b << " word " << i;
  }
}

TEST(EllipsePolygon, WorkedValues) {
  // The box (10, 10)-(20, 16) with a dashed pen: its polygon, by hand from the design's steps.
  const int want[][2] = {{15, 10}, {13, 10}, {12, 11}, {11, 11}, {10, 12}, {10, 13}, {10, 13}, {10, 14},
                         {11, 15}, {12, 15}, {13, 16}, {17, 16}, {18, 15}, {19, 15}, {20, 14}, {20, 13},
                         {20, 13}, {20, 12}, {19, 11}, {18, 11}, {17, 10}, {15, 10}};
  CurveBoard cb;
  cb.draw(cb.memory, cb.call(sh::kEllipse, Box(10, 10, 20, 16), false, 1));
  sim::LinearMemory& mem = cb.b.mem();
  for (size_t i = 0; i < std::size(want); ++i) {
    const uint32_t a = sim::layout::kScratchBuffer + 0xF7C0 + 4 * uint32_t(i);
    EXPECT_EQ(int16_t(mem.read16(a)), want[i][0]) << i;
    EXPECT_EQ(int16_t(mem.read16(a + 2)), want[i][1]) << i;
  }
}

// Boxes whose right and bottom edges are not drawn; every property on the chip and on a memory
// bitmap, and the two alike.
TEST(Ellipses, PropertiesOverRandomBoxes) {
  for (int bits : {8, 16, 32}) {
    CurveBoard cb(bits);
    const Surface screen = cb.b.screen();
    std::mt19937 rng{uint32_t(bits)};
    for (int iter = 0; iter < 60; ++iter) {
      const int w = 3 + int(rng() % 70), h = 3 + int(rng() % 60);
      const int x0 = int(rng() % uint32_t(kW - w)), y0 = int(rng() % uint32_t(kH - h)), x1 = x0 + w, y1 = y0 + h;
      SCOPED_TRACE(std::to_string(x0) + "," + std::to_string(y0) + " " + std::to_string(w) + "x" + std::to_string(h));
      const OutCall filled = cb.call(sh::kEllipse, Box(x0, y0, x1, y1), true, 5);
      const OutCall outline = cb.call(sh::kEllipse, Box(x0, y0, x1, y1), false, 0);
      const OutCall both = cb.call(sh::kEllipse, Box(x0, y0, x1, y1), true, 0);
      for (const Surface* s : {static_cast<const Surface*>(&cb.memory), &screen}) {
        const Pixels f = cb.draw(*s, filled), o = cb.draw(*s, outline), fo = cb.draw(*s, both);
        EXPECT_TRUE(Inside(fo, x0, y0, x1, y1));
        EXPECT_TRUE(Symmetric(f, x0, y0, x1, y1));
        EXPECT_TRUE(Symmetric(o, x0, y0, x1, y1));
        EXPECT_TRUE(Connected(o));
        Pixels inner;
        for (auto p : f)
          if (!o.count(p)) inner.insert(p);
        EXPECT_EQ(inner, Enclosed(o, x0, y0, x1, y1));
        Pixels u = f;
        u.insert(o.begin(), o.end());
        EXPECT_EQ(fo, u);
        // R2_XORPEN onto black lights what R2_COPYPEN lights: no pixel twice.
        for (OutCall k : {filled, outline}) {
          const Pixels copy = cb.draw(*s, k);
          k.rop2 = 7;
          EXPECT_EQ(cb.draw(*s, k), copy);
        }
      }
      ExpectSamePixels(cb.b.image(screen), cb.b.image(cb.memory), bits);
    }
  }
}

// With a styled pen the ellipse is a polygon: filled, then outlined through its vertices, whose
// right and bottom ones lie on the fill's excluded edge.
TEST(Ellipses, AStyledPenOutlinesThePolygon) {
  CurveBoard cb;
  const Pixels p = cb.draw(cb.memory, cb.call(sh::kCircle, Box(20, 10, 60, 50), true, 1));
  EXPECT_TRUE(Inside(p, 20, 10, 61, 51));
  EXPECT_FALSE(p.empty());
  const Pixels dashed = cb.draw(cb.memory, cb.call(sh::kCircle, Box(20, 10, 60, 50), false, 1));
  const Pixels solid = cb.draw(cb.memory, cb.call(sh::kCircle, Box(20, 10, 60, 50), false, 0));
  EXPECT_LT(dashed.size(), solid.size() + 8) << "a dashed outline leaves gaps";
  EXPECT_TRUE(Connected(solid));
  EXPECT_FALSE(Connected(dashed));
}

TEST(Ellipses, TheTableIsComputedOnceAndAgainAfterAnotherUser) {
  CurveBoard cb;
  const OutCall e = cb.call(sh::kEllipse, Box(10, 10, 50, 40), true, 5);
  const Pixels first = cb.draw(cb.memory, e);
  sim::LinearMemory& mem = cb.b.mem();
  mem.write16(sim::layout::kScratchBuffer + 6, 12);  // line 0's last x spoilt
  EXPECT_NE(cb.draw(cb.memory, e), first) << "the kept table was used";
  mem.write16(sim::layout::kScratchBuffer + 6, 12);
  OutCall scan = cb.call(sh::kScanlines, {0, 5, 1, 3}, true, 5);
  cb.b.output(cb.memory, scan);  // the scratch buffer's next user
  EXPECT_EQ(cb.draw(cb.memory, e), first) << "the table is made again";
}

// A polygon's edge records, written from scratch offset 0x1388, run over the end of a tall
// ellipse's table: the next ellipse of that size makes its table again.
TEST(Ellipses, PolygonEdgesOverTheTableMakeItStale) {
  OutputBoard b(16);
  const Surface m = b.make(Kind::DibTop, 64, 2700, 16);
  const sim::FarPtr16 brush = b.brush(RefBrush{.flags = 1, .style = 0, .colour = {{0x7FFF}}}).ptr;
  OutCall e;
  e.style = sh::kEllipse;
  e.words = Box(0, 0, 60, 2620);  // b = 1310: the table ends past 0x1388
  e.brush = brush;
  e.pen = false;
  ASSERT_EQ(b.output(m, e), 1u);
  const RefImage first = b.image(m);
  OutCall p = e;
  p.style = sh::kAltPolygon;
  p.words = {0, 0, 63, 5, 30, 40, 2, 30, 40, 20, 10, 9, 50, 3};
  ASSERT_EQ(b.output(m, p), 1u);
  b.load(m, RefImage(m.w, m.h, 16));
  ASSERT_EQ(b.output(m, e), 1u);
  EXPECT_EQ(b.image(m), first);
}

// The stretch entries forward their frames from scratch offset 0x1388 and keep the mark's table
// bits: a tall ellipse's table, which reaches past that offset, is made again all the same.
TEST(Ellipses, AForwardedFrameOverATallTableIsNotTrusted) {
  OutputBoard b(16);
  const Surface m = b.make(Kind::DibTop, 64, 2700, 16);
  const sim::FarPtr16 brush = b.brush(RefBrush{.flags = 1, .style = 0, .colour = {{0x7FFF}}}).ptr;
  OutCall e;
  e.style = sh::kEllipse;
  e.words = Box(0, 0, 60, 2620);  // b = 1310: the table ends past 0x1388
  e.brush = brush;
  e.pen = false;
  ASSERT_EQ(b.output(m, e), 1u);
  const RefImage first = b.image(m);
  // What a stretch call leaves: a BitBlt frame at 0x1388 and the mark 0x80 with bits 0-1 kept.
  sim::LinearMemory& mem = b.mem();
  for (uint32_t i = 0; i < 0x30; i += 2) mem.write16(sim::layout::kScratchBuffer + 0x1388 + i, 0x1234);
  const uint32_t mark = b.rig().host.host_shared() + core::hsb::kScratchUseMark;
  mem.write8(mark, uint8_t(0x80 | (mem.read8(mark) & 3)));
  b.load(m, RefImage(m.w, m.h, 16));
  ASSERT_EQ(b.output(m, e), 1u);
  EXPECT_EQ(b.image(m), first);
}

TEST(Ellipses, DegenerateAndRefusedBoxes) {
  CurveBoard cb;
  uint32_t r = 0;
  cb.draw(cb.memory, cb.call(sh::kEllipse, Box(0, 0, 2049, 10), true, 0), &r);
  EXPECT_EQ(r, kDeclined);
  cb.draw(cb.memory, cb.call(sh::kEllipse, Box(0, 0, 10, 4097), true, 0), &r);
  EXPECT_EQ(r, kDeclined);
  // Two pixels wide: a rectangle of the box less its right and bottom line, here its border.
  const Pixels thin = cb.draw(cb.memory, cb.call(sh::kEllipse, Box(10, 10, 12, 20), true, 0), &r);
  EXPECT_EQ(r, 1u);
  Pixels column;
  for (int y = 10; y < 19; ++y) column.insert({10, y});
  EXPECT_EQ(thin, column);
  // Outside the clip: nothing, and done.
  OutCall out = cb.call(sh::kEllipse, Box(10, 10, 30, 30), true, 0);
  out.clip = true;
  out.clip_rect = {30, 0, 90, 90};
  EXPECT_TRUE(cb.draw(cb.memory, out, &r).empty());
  EXPECT_EQ(r, 1u);
}

// The bounding box's right and bottom are not drawn, for ellipses and arcs alike.
TEST(Ellipses, TheBoxExcludesItsRightAndBottom) {
  CurveBoard cb;
  const Pixels e = cb.draw(cb.memory, cb.call(sh::kEllipse, Box(10, 10, 20, 16), false, 0));
  int l = 99, r = 0, t = 99, b = 0;
  for (auto [x, y] : e) l = std::min(l, x), r = std::max(r, x), t = std::min(t, y), b = std::max(b, y);
  EXPECT_EQ(l, 10);
  EXPECT_EQ(r, 19);
  EXPECT_EQ(t, 10);
  EXPECT_EQ(b, 15);
  // An arc whose two points are the same is the whole outline.
  std::vector<int16_t> arc = Box(10, 10, 20, 16);
  arc.insert(arc.end(), {30, 5, 30, 5});
  EXPECT_EQ(cb.draw(cb.memory, cb.call(sh::kArc, arc, false, 0)), e);
}

std::vector<int16_t> Arc(int x0, int y0, int x1, int y1, int sx, int sy, int ex, int ey) {
  return {int16_t(x0), int16_t(y0), int16_t(x1), int16_t(y1), int16_t(sx), int16_t(sy), int16_t(ex), int16_t(ey)};
}

TEST(Arcs, CounterClockwiseFromStartToEnd) {
  CurveBoard cb;
  // From the right of the centre (50, 40) to its left: over the top.
  const Pixels top = cb.draw(cb.memory, cb.call(sh::kArc, Arc(20, 20, 80, 60, 90, 38, 10, 38), false, 0));
  EXPECT_FALSE(top.empty());
  for (auto [x, y] : top) EXPECT_LE(y, 40) << x << "," << y;
  uint32_t r = 0;
  cb.draw(cb.memory, cb.call(sh::kPie, Arc(20, 20, 80, 60, 90, 38, 90, 38), true, 0), &r);
  EXPECT_EQ(r, kDeclined) << "a pie of one point";
  cb.draw(cb.memory, cb.call(sh::kArc, Arc(20, 20, 80, 60, 50, 40, 10, 38), false, 0), &r);
  EXPECT_EQ(r, kDeclined) << "a point at the centre";
}

// A pie stays within its two radii, a chord on its side of the chord (a pixel's tolerance).
TEST(Arcs, PiesAndChordsKeepToTheirBounds) {
  CurveBoard cb;
  std::mt19937 rng(5);
  int drawn = 0;
  for (int iter = 0; iter < 40; ++iter) {
    const int x0 = int(rng() % 20), y0 = int(rng() % 20), x1 = x0 + 20 + int(rng() % 60), y1 = y0 + 20 + int(rng() % 50);
    const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    const double t0 = double(rng() % 628) / 100, t1 = t0 + 0.3 + double(rng() % 500) / 100;
    const int sx = int(cx + 200 * std::cos(t0)), sy = int(cy - 200 * std::sin(t0));
    const int ex = int(cx + 200 * std::cos(t1)), ey = int(cy - 200 * std::sin(t1));
    SCOPED_TRACE(iter);
    uint32_t r = 0;
    const Pixels pie = cb.draw(cb.memory, cb.call(sh::kPie, Arc(x0, y0, x1, y1, sx, sy, ex, ey), true, 0), &r);
    // The search for an end point on the ellipse may give up: then the host draws the shape.
    if (r == kDeclined) continue;
    ASSERT_EQ(r, 1u);
    ++drawn;
    EXPECT_TRUE(Inside(pie, x0, y0, x1 + 1, y1 + 1));
    // Counter-clockwise on the screen (y down) from angle t0 to t1: the pixels' angles, widened by
    // a pixel's reach at their distance.
    for (auto [x, y] : pie) {
      const double dx = x - cx, dy = cy - y, d = std::hypot(dx, dy);
      if (d < 2) continue;
      double a = std::atan2(dy, dx) - t0;
      while (a < -0.5) a += 6.2831853;
      while (a > 6.2831853 - 0.5) a -= 6.2831853;
      EXPECT_LE(a, t1 - t0 + 2.5 / d) << x << "," << y;
      EXPECT_GE(a, -2.5 / d) << x << "," << y;
    }
    const Pixels chord = cb.draw(cb.memory, cb.call(sh::kChord, Arc(x0, y0, x1, y1, sx, sy, ex, ey), true, 0), &r);
    ASSERT_EQ(r, 1u);
    // In coordinates with y up, the chord runs from the end point back to the start, and the
    // chord's piece of the ellipse lies on its left (within a pixel and a half).
    // The ellipse's points on the two rays.
    const double ax = (x1 - x0) / 2.0, by = (y1 - y0) / 2.0;
    auto reach = [&](double t) { return 1 / std::sqrt(std::pow(std::cos(t) / ax, 2) + std::pow(std::sin(t) / by, 2)); };
    const double Sx = reach(t0) * std::cos(t0), Sy = reach(t0) * std::sin(t0);
    const double Ex = reach(t1) * std::cos(t1), Ey = reach(t1) * std::sin(t1);
    const double len = std::hypot(Sx - Ex, Sy - Ey);
    for (auto [x, y] : chord) {
      const double Px = x - cx, Py = cy - y;
      if (len < 1) break;
      EXPECT_GE(((Sx - Ex) * (Py - Ey) - (Sy - Ey) * (Px - Ex)) / len, -1.5) << x << "," << y;
    }
  }
  EXPECT_GE(drawn, 30);
}

TEST(Arcs, TooManyPointsAreRefused) {
  CurveBoard cb;
  uint32_t r = 0;
  // A box whose polygon has 498 points; an arc that wraps past its first vertex needs them all
  // and more behind them.
  cb.draw(cb.memory, cb.call(sh::kArc, Arc(0, 0, 200, 590, 120, 0, 0, 295), false, 0), &r);
  EXPECT_EQ(r, kDeclined);
  cb.draw(cb.memory, cb.call(sh::kArc, Arc(0, 0, 200, 590, 0, 295, 120, 0), false, 0), &r);
  EXPECT_EQ(r, 1u);
}

TEST(RoundRects, ACornerLargerThanTheRectangleIsClamped) {
  CurveBoard cb;
  auto rr = [&](int ew, int eh) {
    return cb.draw(cb.memory, cb.call(sh::kRoundRect, {10, 10, 50, 40, int16_t(ew), int16_t(eh)}, true, 0));
  };
  const Pixels big = rr(200, 300);
  EXPECT_EQ(big, rr(40, 30));
  EXPECT_TRUE(Inside(big, 10, 10, 51, 41));
  const Pixels small = rr(10, 8);
  EXPECT_TRUE(small.count({30, 10}) && small.count({10, 25})) << "the straight sides";
  EXPECT_FALSE(small.count({10, 10})) << "a rounded corner";
  uint32_t r = 0;
  cb.draw(cb.memory, cb.call(sh::kRoundRect, {10, 10, 50, 40, 2049, 8}, true, 0), &r);
  EXPECT_EQ(r, kDeclined);
}

// Random curves of every kind: the screen and a memory bitmap give the same pixels.
TEST(Curves, ScreenAndMemoryBitmapAgree) {
  for (int bits : {8, 16, 32}) {
    CurveBoard cb(bits);
    const Surface screen = cb.b.screen();
    std::mt19937 rng(uint32_t(bits * 3));
    const uint16_t styles[] = {sh::kEllipse, sh::kCircle, sh::kArc, sh::kPie, sh::kChord, sh::kRoundRect};
    for (int iter = 0; iter < 120; ++iter) {
      const uint16_t style = styles[rng() % 6];
      const int x0 = int(rng() % 60) - 10, y0 = int(rng() % 50) - 10;
      const int x1 = x0 + 3 + int(rng() % 60), y1 = y0 + 3 + int(rng() % 50);
      std::vector<int16_t> w = Box(x0, y0, x1, y1);
      if (style == sh::kRoundRect) w.insert(w.end(), {int16_t(rng() % 40), int16_t(rng() % 40)});
      if (style == sh::kArc || style == sh::kPie || style == sh::kChord)
        w.insert(w.end(), {int16_t(rng() % 120 - 10), int16_t(rng() % 100 - 10), int16_t(rng() % 120 - 10), int16_t(rng() % 100 - 10)});
      const bool brush = rng() % 4;
      const int pen = int(rng() % 7) - 1;
      OutCall c = cb.call(style, w, brush, pen);
      c.rop2 = uint16_t(1 + rng() % 16);
      c.clip = rng() % 2;
      c.clip_rect = {int(rng() % 30), int(rng() % 30), 40 + int(rng() % 60), 30 + int(rng() % 50)};
      cb.b.fill_random(screen, rng);
      cb.b.load(cb.memory, cb.b.image(screen));
      const uint32_t on_chip = cb.b.output(screen, c), on_cpu = cb.b.output(cb.memory, c);
      SCOPED_TRACE("iteration " + std::to_string(iter) + " style " + std::to_string(style));
      ASSERT_EQ(on_chip, on_cpu);
      ExpectSamePixels(cb.b.image(screen), cb.b.image(cb.memory), bits);
      ExpectChipDefaults(cb.b);
    }
  }
}

}  // namespace
}  // namespace kz::gen1::test
