// The shape geometry that both generations run, against a generation of the test's own: what it
// hands the generation (span lists, rectangles, outlines) and when, the generation's segment limit
// and scratch-brush flags taken as it gives them, and the scan converter's answer for an active
// edge list that broke down.
#include <gtest/gtest.h>

#include <vector>

#include "cores/common/host_shared_block.h"
#include "cores/common/records/pbrush.h"
#include "cores/common/records/span_list.h"
#include "cores/common/shape/polygon.h"
#include "cores/common/shape/shape_env.h"
#include "sim/machine/machine.h"

namespace kz::core::shape {
namespace {

constexpr uint32_t kScratch = 0x40000, kShared = 0x50000, kPoints = 0x60000, kBrush = 0x70000;

// Records every call; span lists are read back whole.
class FakeGeneration : public ShapeGeneration {
 public:
  explicit FakeGeneration(sim::Machine& m) : m_(m) {}
  void FillSpans() override {
    const uint32_t list = m_.mem.read32(kScratch + scratch::kSpanFrame + 0x1A);
    uint32_t a = list + span_list::kFirstRun;
    int spans = 0;
    while (m_.mem.read16(a) != span_list::kEnd) {
      const int n = int16_t(m_.mem.read16(a + 2));
      spans += n;
      a += 4 + 4 * uint32_t(n);
    }
    lists.push_back(spans);
  }
  uint32_t Pen() override {
    pens.push_back(st->count);
    return 1;
  }
  void FillRect(int32_t x, int32_t y, int32_t w, int32_t h) override { rects.push_back({x, y, w, h}); }
  uint32_t Polyline(ShapeRoutine) override { return Pen(); }
  uint32_t SegmentLimit() const override { return limit; }
  uint8_t ScratchBrushFlags() const override { return 0x01; }
  bool ClearsScratchBrushPrivate() const override { return false; }

  OutputState* st = nullptr;
  uint32_t limit = 3;
  std::vector<int> lists;
  std::vector<int> pens;
  struct Rect {
    int32_t x, y, w, h;
    friend bool operator==(const Rect&, const Rect&) = default;
  };
  std::vector<Rect> rects;

 private:
  sim::Machine& m_;
};

struct Geometry : ::testing::Test {
  Geometry() {
    m.mem.map_ram("scratch", kScratch, 0x10000);
    m.mem.map_ram("shared", kShared, 0x100);
    m.mem.map_ram("points", kPoints, 0x1000);
    m.mem.map_ram("brush", kBrush, 0x200);
    scratch_sel = m.desc.allocate({.base = kScratch, .limit = 0xFFFF});
    points_sel = m.desc.allocate({.base = kPoints, .limit = 0xFFF});
    brush_sel = m.desc.allocate({.base = kBrush, .limit = 0x1FF});
    gen.st = &st;
    st.clip_left = st.clip_top = 0;
    st.clip_right = 100, st.clip_bottom = 100;
    st.span_frame = kScratch + scratch::kSpanFrame;
    st.span_frame_far = sim::FarPtr16{uint16_t(scratch::kSpanFrame), scratch_sel}.dword();
    st.span_frame_built = true;
  }
  ShapeEnv env() {
    return ShapeEnv(m, st, gen,
                    {.scratch = kScratch, .scratch_sel = scratch_sel, .shared = kShared,
                     .scratch_brush = sim::FarPtr16{0, brush_sel}.dword(), .pixel_mask = 0x7FFF});
  }
  void points(const std::vector<int16_t>& w) {
    for (size_t i = 0; i < w.size(); ++i) m.mem.write16(kPoints + 2 * uint32_t(i), uint16_t(w[i]));
    st.points = sim::FarPtr16{0, points_sel}.dword();
    st.count = int16_t(w.size() / 2);
  }

  sim::Machine m;
  uint16_t scratch_sel = 0, points_sel = 0, brush_sel = 0;
  OutputState st;
  FakeGeneration gen{m};
};

TEST_F(Geometry, TheRectangleHandsOverItsClippedInteriorAndItsBorder) {
  points({10, 20, 30, 25});
  st.brush_style = pbrush::kStyleSolid;
  st.pen_style = kPenSolid;
  ShapeEnv e = env();
  EXPECT_EQ(OutputRectangle(e), 1u);
  EXPECT_EQ(gen.rects, (std::vector<FakeGeneration::Rect>{{11, 21, 18, 3}}));
  EXPECT_EQ(gen.pens, std::vector<int>{5});
  EXPECT_EQ(m.mem.read8(kShared + hsb::kScratchUseMark) & 0xFC, use_mark::kBorder);
}

// The generation's own limit of further spans: three one-line runs to a list. Full lists go out
// as they fill; the run of first spans and the rest when the call ends.
TEST_F(Geometry, TheSegmentLimitIsTheGenerations) {
  points({0, 7, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});  // a line of 8 spans
  ShapeEnv e = env();
  st.draw_mode = sim::FarPtr16{0x100, points_sel}.dword();
  EXPECT_EQ(OutputScanlines(e), 1u);
  EXPECT_EQ(gen.lists, (std::vector<int>{3, 3, 1, 1}));
}

TEST_F(Geometry, ThePenBrushTakesTheGenerationsFlags) {
  st.pen_color = 0x1234;
  ShapeEnv e = env();
  m.mem.write8(kBrush + pbrush::kPrivate, 0x77);
  e.use_pen_brush();
  EXPECT_EQ(m.mem.read8(kBrush + pbrush::kFlags), 0x01);
  EXPECT_EQ(m.mem.read8(kBrush + pbrush::kPrivate), 0x77) << "the private byte kept";
  EXPECT_EQ(m.mem.read32(kBrush + pbrush::kColourPattern), 0x1234u);
  st.pen_color = 0x7FFF;
  e.use_pen_brush();
  EXPECT_EQ(m.mem.read8(kBrush + pbrush::kFlags), 0x03) << "all ones: a solid monochrome form";
}

// Edges that cannot close on a line (a record lost from the table) break the active list.
TEST_F(Geometry, ABrokenActiveListAnswersMinusOne) {
  ShapeEnv e = env();
  const std::vector<Point> triangle{{10, 10}, {40, 30}, {5, 50}};
  ASSERT_TRUE(BuildPolygonEdges(e, triangle, kAltPolygon));
  st.polygon.stop = st.polygon.bottom = 50;
  EXPECT_EQ(PolygonEdgeList(e, 0), 0);
  st.polygon.edges = 2;
  st.polygon.sorted.resize(2);
  EXPECT_EQ(PolygonEdgeList(e, 0), -1);
  // With more than two reversals a line with one edge left breaks it too.
  const std::vector<Point> zigzag{{0, 0}, {20, 40}, {30, 10}, {40, 40}, {50, 0}};
  ASSERT_TRUE(BuildPolygonEdges(e, zigzag, kWindPolygon));
  ASSERT_GT(st.polygon.reversals, 2);
  st.polygon.stop = st.polygon.bottom = 40;
  EXPECT_EQ(PolygonEdgeList(e, 0), 0);
  st.polygon.edges = 3;
  st.polygon.sorted = {0, 1, 2};
  EXPECT_EQ(PolygonEdgeList(e, 0), -1);
}

}  // namespace
}  // namespace kz::core::shape
