// OS_ALTPOLYGON and OS_WINDPOLYGON against an independent reference of the platform's fill
// convention in exact arithmetic and the line reference for the outline: random convex, concave
// and self-intersecting polygons, with horizontal edges and repeated vertices, clipped, on the
// chip (the polygon object for convex ones, else scan conversion into span lists) and by the
// processor, at every depth; the chip path's command streams; and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "cores/common/shape/output_state.h"
#include "sim/chip/gen1_polygon.h"
#include "tests/gen1/hw_blit_fixture.h"
#include "tests/gen1/output_fixture.h"

namespace kz::gen1::test {
namespace {

namespace sh = core::shape;
constexpr uint32_t kDeclined = 0xFFFFFFFF;

uint32_t MaskOf(int bpp) { return bpp == 1 ? 1 : PixelMaskOf(bpp); }

RefClip Effective(const OutCall& c, const Surface& s) {
  RefClip r{0, 0, s.w, s.h};
  if (c.clip) {
    r.left = std::max(c.clip_rect.left, 0);
    r.top = std::max(c.clip_rect.top, 0);
    r.right = std::min(c.clip_rect.right, s.w);
    r.bottom = std::min(c.clip_rect.bottom, s.h);
  }
  return r;
}

// The design's test of a convex outline, which sends a polygon on the chip to the polygon object:
// over the edges, from the one into the last vertex on, no cross product of two consecutive edges
// against the turn of the first non-zero one, and at most two sign changes of dx and of dy.
bool ConvexForTheChip(const std::vector<Pt>& pts) {
  const size_t n = pts.size();
  if (n == 3) return true;
  auto edge = [&](size_t to) { return Pt{pts[to].x - pts[(to + n - 1) % n].x, pts[to].y - pts[(to + n - 1) % n].y}; };
  Pt prev = edge(n - 1);
  int cx = 0, cy = 0, turn = 0;
  for (size_t i = 0; i < n; ++i) {
    const Pt cur = edge(i);
    cx += (prev.x < 0) != (cur.x < 0);
    cy += (prev.y < 0) != (cur.y < 0);
    const long long cross = (long long)prev.y * cur.x - (long long)prev.x * cur.y;
    if (cross && !turn) turn = cross > 0 ? 1 : -1;
    if (cross && (cross > 0 ? 1 : -1) != turn) return false;
    prev = cur;
  }
  return cx <= 2 && cy <= 2;
}

// What a polygon call draws, by the platform's rules: the interior with the brush, then the
// outline, closed, with the pen. An axis-aligned rectangle that the chip's polygon object does
// not take is drawn by the rectangle's rules.
void RefPolygon(RefImage& img, std::vector<Pt> pts, bool winding, bool brush, uint32_t brush_colour,
                const RefPen& pen, const RefClip& clip, bool chip) {
  const uint32_t all = img.bpp == 32 ? 0xFFFFFFFF : (1u << img.bpp) - 1;
  const bool closed = pts.size() > 1 && pts.back().x == pts.front().x && pts.back().y == pts.front().y;
  std::vector<Pt> outline = pts;
  if (!closed) outline.push_back(pts.front());
  else pts.pop_back();
  auto fill = [&](int x, int y) { img.at(x, y) = Rop2Bits(pen.rop2, brush_colour, img.at(x, y)) & all; };
  if (brush && pts.size() > 2) {
    int x0 = pts[0].x, x1 = x0, y0 = pts[0].y, y1 = y0, vertical = 0, slanted = 0;
    std::vector<int> vx;
    for (size_t i = 0; i < pts.size(); ++i) {
      const Pt a = pts[i], b = pts[(i + 1) % pts.size()];
      x0 = std::min(x0, a.x), x1 = std::max(x1, a.x), y0 = std::min(y0, a.y), y1 = std::max(y1, a.y);
      if (a.y == b.y) continue;
      if (a.x == b.x) ++vertical, vx.push_back(a.x);
      else ++slanted;
    }
    if (x0 >= clip.right || x1 < clip.left || y0 >= clip.bottom || y1 < clip.top) return;
    if (x0 != x1 && y0 != y1) {
      if (vertical == 2 && slanted == 0 && vx[0] != vx[1] && !(chip && ConvexForTheChip(pts))) {
        // OS_RECTANGLE (x0, y0)-(x1 + 1, y1 + 1).
        const bool with_pen = pen.style != 5;
        for (int y = std::max(with_pen ? y0 + 1 : y0, clip.top); y < std::min(y1, clip.bottom); ++y)
          for (int x = std::max(with_pen ? x0 + 1 : x0, clip.left); x < std::min(x1, clip.right); ++x) fill(x, y);
        if (with_pen) RefDrawLine(img, RefPolyline({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}}, pen.style, clip), pen);
        return;
      }
      for (const Pt& p : RefPolygonFill(pts, winding, clip)) fill(p.x, p.y);
    }
  }
  RefDrawLine(img, RefPolyline(outline, pen.style, clip), pen);
}

std::vector<Pt> RandomPolygon(std::mt19937& rng, int w, int h) {
  std::vector<Pt> pts;
  const int n = 3 + int(rng() % 9);
  const int cx = int(rng() % uint32_t(w)), cy = int(rng() % uint32_t(h));
  switch (rng() % 4) {
    case 0: {  // convex: points on an ellipse in angle order
      const double rx = 3 + rng() % 40, ry = 3 + rng() % 30;
      std::vector<double> ang;
      for (int i = 0; i < n; ++i) ang.push_back(double(rng() % 6283) / 1000.0);
      std::sort(ang.begin(), ang.end());
      for (double t : ang) pts.push_back({cx + int(std::lround(rx * std::cos(t))), cy + int(std::lround(ry * std::sin(t)))});
      break;
    }
    case 1: {  // a star: concave, or self-intersecting by its order
      const int k = rng() % 2 ? 2 : 1;
      for (int i = 0; i < n; ++i) {
        const double t = 6.2831853 * double(i * k % n) / n, r = i % 2 ? 6 + rng() % 10 : 15 + rng() % 25;
        pts.push_back({cx + int(std::lround(r * std::cos(t))), cy + int(std::lround(r * std::sin(t)))});
      }
      break;
    }
    case 2:  // anything, with horizontal edges
      for (int i = 0; i < n; ++i) {
        const Pt p{int(rng() % uint32_t(w + 40)) - 20, int(rng() % uint32_t(h + 40)) - 20};
        pts.push_back(p);
        if (rng() % 3 == 0) pts.push_back({int(rng() % uint32_t(w + 40)) - 20, p.y});
      }
      break;
    default:  // an axis-aligned rectangle, or a repeated vertex
      if (rng() % 2) {
        const int x1 = cx + 1 + int(rng() % 20), y1 = cy + 1 + int(rng() % 20);
        pts = {{cx, cy}, {x1, cy}, {x1, y1}, {cx, y1}};
      } else {
        for (int i = 0; i < n; ++i) pts.push_back({int(rng() % uint32_t(w)), int(rng() % uint32_t(h))});
        pts.insert(pts.begin() + 1, pts[1]);
      }
      break;
  }
  if (rng() % 4 == 0) pts.push_back(pts.front());  // given closed
  return pts;
}

class Polygons : public ::testing::TestWithParam<int> {};

TEST_P(Polygons, RandomPolygonsAgreeWithTheReference) {
  const int bits = GetParam();
  std::mt19937 rng(uint32_t(31 + bits));
  OutputBoard b(bits, 64, 48);
  const Surface screen = b.screen();
  const Surface device = b.device(50, 40, 0x40000);
  const Surface bitmap = b.make(Kind::DibTop, 60, 45, bits);
  const Surface huge = b.make(Kind::Huge, 40, 44, bits, 7);
  const Surface mono = b.make(Kind::Bitmap, 50, 40, 1);
  const Surface* dests[] = {&screen, &device, &bitmap, &huge, &mono};
  for (int iter = 0; iter < 500; ++iter) {
    SCOPED_TRACE("iteration " + std::to_string(iter));
    const Surface& s = *dests[rng() % 5];
    b.fill_random(s, rng);
    const std::vector<Pt> pts = RandomPolygon(rng, s.w, s.h);
    OutCall c;
    c.style = rng() % 2 ? sh::kWindPolygon : sh::kAltPolygon;
    c.words = Words(pts);
    const uint32_t colour = rng() & MaskOf(s.bpp);
    const bool brush = rng() % 5;
    if (brush) {
      RefBrush br{.flags = 1, .style = 0};
      br.colour[0][0] = s.bpp == 1 ? (colour ? PixelMaskOf(bits) : 0) : colour;
      if (s.bpp == 1) br.flags = 0x03;
      c.brush = b.brush(br).ptr;
    }
    c.pen = rng() % 4;
    c.pen_fields = {uint16_t(rng() % 6), uint32_t(rng())};
    c.rop2 = uint16_t(1 + rng() % 16);
    c.bk_mode = uint16_t(1 + rng() % 2);
    c.bk = rng();
    c.clip = rng() % 2;
    c.clip_rect = {int(rng() % 30) - 10, int(rng() % 30) - 10, int(rng() % 70), int(rng() % 60)};
    RefImage want = b.image(s);
    const uint32_t result = b.output(s, c);
    ASSERT_EQ(result, 1u);
    const bool empty_clip = c.clip && (c.clip_rect.right <= std::max(c.clip_rect.left, 0) ||
                                       c.clip_rect.bottom <= std::max(c.clip_rect.top, 0));
    if (c.rop2 != 11 && !empty_clip) {
      RefPen pen{c.pen ? c.pen_fields.style : 5, c.pen_fields.colour, c.rop2, c.bk_mode, c.bk};
      const bool chip = s.kind == Kind::Screen || s.kind == Kind::Device;
      RefPolygon(want, pts, c.style == sh::kWindPolygon, brush, s.bpp == 1 ? (colour ? 1u : 0u) : colour, pen,
                 Effective(c, s), chip);
    }
    const RefImage got = b.image(s);
    const uint32_t m = MaskOf(s.bpp);
    for (int y = 0; y < s.h; ++y)
      for (int x = 0; x < s.w; ++x) ASSERT_EQ(got.at(x, y) & m, want.at(x, y) & m) << "pixel " << x << "," << y;
    if (s.kind == Kind::Screen || s.kind == Kind::Device) ExpectChipDefaults(b);
  }
}

INSTANTIATE_TEST_SUITE_P(Depths, Polygons, ::testing::Values(8, 16, 32));

sim::PolygonModel& PolygonObject(OutputBoard& b) {
  return *b.rig().engine.model<sim::PolygonModel>(sim::kPolygonHandle);
}

// A convex polygon that the polygon object fills, and the same scan converted into span lists
// (a drawing mode that asks for a transparent blit keeps it off the polygon object): the same
// pixels.
TEST(Polygons, ChipPathAndScanConversionAgree) {
  for (int bits : {8, 16, 32}) {
    OutputBoard b(bits, 64, 48);
    const Surface s = b.screen();
    std::mt19937 rng{uint32_t(bits)};
    const sim::FarPtr16 brush = b.brush(RefBrush{.flags = 1, .style = 0, .colour = {{PixelMaskOf(bits)}}}).ptr;
    for (int iter = 0; iter < 100; ++iter) {
      std::vector<Pt> pts;
      const int n = 3 + int(rng() % 8), cx = int(rng() % 64), cy = int(rng() % 48);
      std::vector<double> ang;
      for (int i = 0; i < n; ++i) ang.push_back(double(rng() % 6283) / 1000.0);
      std::sort(ang.begin(), ang.end());
      for (double t : ang) pts.push_back({cx + int(std::lround(30 * std::cos(t))), cy + int(std::lround(25 * std::sin(t)))});
      if (!ConvexForTheChip(pts)) continue;
      OutCall c;
      c.style = sh::kAltPolygon;
      c.words = Words(pts);
      c.brush = brush;
      c.pen = false;
      b.load(s, RefImage(s.w, s.h, bits));
      const uint32_t before = PolygonObject(b).triangles();
      ASSERT_EQ(b.output(s, c), 1u);
      const RefImage chip = b.image(s);
      EXPECT_GT(PolygonObject(b).triangles(), before) << iter;
      b.load(s, RefImage(s.w, s.h, bits));
      c.bk_mode = 6;
      const uint32_t middle = PolygonObject(b).triangles();
      ASSERT_EQ(b.output(s, c), 1u);
      EXPECT_EQ(PolygonObject(b).triangles(), middle) << iter;
      ExpectSamePixels(chip, b.image(s), bits);
    }
  }
}

TEST(Polygons, ATriangleIsThreeVerticesOfThePolygonObject) {
  OutputBoard b(16, 128, 96);
  const Surface s = b.screen();
  RefBrush br{.flags = 1, .style = 0};
  br.colour[0][0] = 0x03E0;
  OutCall c;
  c.style = sh::kWindPolygon;
  c.words = Words({{10, 10}, {50, 20}, {20, 60}});
  c.brush = b.brush(br).ptr;
  c.pen = false;
  c.rop2 = 7;  // a triangle goes to the chip whatever the raster operation
  b.rig().fifo.log().clear();
  ASSERT_EQ(b.output(s, c), 1u);
  const Stream want = {W(0, 0x300, 0), W(0, 0x304, XYv(128, 96)), Bind(7, 0x1500), W(1, 0x300, 0x66),
                       W(7, 0x304, 0x03E0), W(7, 0x310, XYv(10, 10)), W(7, 0x314, XYv(50, 20)),
                       W(7, 0x318, XYv(20, 60)), W(6, 0x310, 0x8000), Bind(2, 0x1F00), W(0, 0x300, 0),
                       W(0, 0x304, 0x40000800)};
  EXPECT_EQ(Writes(b), want);
  EXPECT_EQ(b.hw(hwinfo::kSubch7Handle), 0x1500u);
  ExpectChipDefaults(b);
}

TEST(Polygons, AConvexPentagonIsOneTriangleAndTwoStripVertices) {
  OutputBoard b(16, 128, 96);
  const Surface s = b.screen();
  OutCall c;
  c.style = sh::kAltPolygon;
  c.words = Words({{50, 10}, {90, 40}, {75, 90}, {25, 90}, {10, 40}});
  c.brush = b.brush(RefBrush{.flags = 1, .style = 0}).ptr;
  c.pen = false;
  b.rig().fifo.log().clear();
  ASSERT_EQ(b.output(s, c), 1u);
  EXPECT_EQ(Values(b, 7, 0x310), std::vector<uint32_t>{XYv(50, 10)});
  EXPECT_EQ(Values(b, 7, 0x314), std::vector<uint32_t>{XYv(10, 40)});
  EXPECT_EQ(Values(b, 7, 0x318), std::vector<uint32_t>{XYv(90, 40)});
  EXPECT_EQ(Values(b, 7, 0x400), (std::vector<uint32_t>{XYv(25, 90), XYv(75, 90)}));
}

// Under R2_XORPEN a strip that needs a triangle of its own after a step along one chain goes to
// scan conversion: the polygon object draws nothing.
TEST(Polygons, AnImpureStripUnderXorIsScanConverted) {
  OutputBoard b(16, 128, 96);
  const Surface s = b.screen();
  OutCall c;
  c.style = sh::kAltPolygon;
  c.words = Words({{50, 10}, {60, 12}, {70, 16}, {80, 30}, {40, 80}});  // three steps down the right
  c.brush = b.brush(RefBrush{.flags = 1, .style = 0, .colour = {{0x7FFF}}}).ptr;
  c.pen = false;
  c.rop2 = 7;
  const uint32_t before = PolygonObject(b).triangles();
  ASSERT_EQ(b.output(s, c), 1u);
  EXPECT_EQ(PolygonObject(b).triangles(), before);
  RefImage want(s.w, s.h, 16);
  for (const Pt& p : RefPolygonFill({{50, 10}, {60, 12}, {70, 16}, {80, 30}, {40, 80}}, false, {0, 0, 128, 96}))
    want.at(p.x, p.y) = 0x7FFF;
  ExpectSamePixels(b.image(s), want, 16);
}

TEST(Polygons, RefusalsAndAPolygonOutsideTheClip) {
  OutputBoard b(16);
  const Surface m = b.make(Kind::Bitmap, 40, 30, 16);
  const sim::FarPtr16 brush = b.brush(RefBrush{.flags = 1, .style = 0, .colour = {{0x7FFF}}}).ptr;
  OutCall c;
  c.style = sh::kAltPolygon;
  c.brush = brush;
  // 514 vertices: refused before anything is copied behind the point lists.
  std::vector<Pt> many;
  for (int i = 0; i < 514; ++i) many.push_back({i % 40, (i * 7) % 30});
  c.words = Words(many);
  sim::LinearMemory& mem = b.mem();
  mem.fill(sim::layout::kScratchBuffer + 0xF7C0, 0x5A, 0x10000 - 0xF7C0 - 0x30);
  EXPECT_EQ(b.output(m, c), kDeclined);
  for (uint32_t a = 0xF7C0; a < 0xFFD0; ++a) ASSERT_EQ(mem.read8(sim::layout::kScratchBuffer + a), 0x5A) << a;
  // 513 vertices, every edge slanted: more edges than their records' room.
  many.resize(513);
  for (int i = 0; i < 513; ++i) many[size_t(i)] = {i % 2 ? 30 : 5, i};
  c.words = Words(many);
  EXPECT_EQ(b.output(m, c), kDeclined);
  // Wholly outside the clip: done, and not even the outline is drawn.
  c.words = Words({{50, 5}, {70, 5}, {60, 25}});
  c.pen_fields = {0, 0x7FFF};
  c.clip = true;
  c.clip_rect = {0, 0, 50, 30};
  const RefImage before = b.image(m);
  EXPECT_EQ(b.output(m, c), 1u);
  EXPECT_EQ(b.image(m), before);
}

// Tall polygons: a y-monotone one filled in bands of 8192 lines, and one with many reversals
// whose run of lines does not fit the scratch buffer at once; every line as the reference has it.
TEST(Polygons, TallPolygonsAreFilledWhole) {
  OutputBoard b(16);
  const Surface m = b.make(Kind::DibTop, 24, 20000, 16);
  const sim::FarPtr16 brush = b.brush(RefBrush{.flags = 1, .style = 0, .colour = {{0x7FFF}}}).ptr;
  for (const std::vector<Pt>& pts : {std::vector<Pt>{{2, 0}, {20, 9000}, {12, 19999}, {0, 12000}},
                                     std::vector<Pt>{{0, 0}, {23, 12000}, {4, 6000}, {20, 19999}, {2, 15000}}}) {
    b.load(m, RefImage(m.w, m.h, 16));
    OutCall c;
    c.style = sh::kAltPolygon;
    c.words = Words(pts);
    c.brush = brush;
    c.pen = false;
    ASSERT_EQ(b.output(m, c), 1u);
    RefImage want(m.w, m.h, 16);
    for (const Pt& p : RefPolygonFill(pts, false, {0, 0, m.w, m.h})) want.at(p.x, p.y) = 0x7FFF;
    ExpectSamePixels(b.image(m), want, 16);
  }
}

}  // namespace
}  // namespace kz::gen1::test
