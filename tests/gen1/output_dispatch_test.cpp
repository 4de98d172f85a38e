// Output's dispatch: its tables against the ones the platform's design gives, the refusals and
// the early answers, what it leaves in the drawing mode and on the chip, and HwPolyline's command
// streams, transcribed from the design.
#include <gtest/gtest.h>

#include "cores/common/shape/output_tables.h"
#include "tests/gen1/hw_blit_fixture.h"
#include "tests/gen1/output_fixture.h"

namespace kz::gen1::test {
namespace {

namespace sh = core::shape;
// Declined means that Output draws nothing and the host must draw the shape itself; 0 and 1 are
// the other two answers the cases below expect.
constexpr uint32_t kDeclined = 0xFFFFFFFF;

// The rows come in pairs: style s + 10 lies eleven handler rows after style s, as 18 at row 0 and
// 28 at row 11. Styles 5 and 15 break the pattern and share row 22. A new style needs its row
// here, or the fill of -1 makes the loop fail.
TEST(OutputTables, StyleMapHoldsTheRowsOfTheDesign) {
  // index, handler row: every other index holds -1.
  const std::pair<int, int> rows[] = {
      {3, 7},   {4, 1},   {5, 22},  {6, 4},   {7, 6},   {13, 18}, {14, 12}, {15, 22}, {16, 15},
      {17, 17}, {18, 0},  {20, 5},  {22, 5},  {23, 8},  {28, 11}, {30, 16}, {32, 16}, {33, 19},
      {39, 9},  {49, 20}, {55, 6},  {65, 17}, {72, 10}, {80, 2},  {81, 3},  {82, 21}, {90, 13},
      {91, 14}};
  std::array<int, 100> want;
  want.fill(-1);
  for (auto [i, r] : rows) want[size_t(i)] = r;
  for (int i = 0; i < 100; ++i) EXPECT_EQ(sh::kGen1OutputStyleMap[size_t(i)], want[size_t(i)]) << i;
  // The map has 100 entries, so index 100 is the first past its end; StyleRow must answer it with
  // -1 and not read beyond the table.
  EXPECT_EQ(sh::StyleRow(sh::kGen1OutputStyleMap, 100), -1);
}

// Rows 1 to 10 and 12 to 21 name the same ten routines in the same order; the two halves differ
// only in their polyline, HwPolyline at row 0 and SwPolyline at row 11. Reordering one half alone
// would send a style to the wrong shape.
TEST(OutputTables, HandlerTableNamesTheRoutinesOfTheDesign) {
  using R = sh::ShapeRoutine;
  const R shared[] = {R::OutputScanlines, R::OutputBeginScan, R::OutputEndScan, R::OutputRectangle,
                      R::OutputPolygon,   R::OutputEllipse,   R::OutputArcPieChord,
                      R::OutputArcPieChord, R::OutputArcPieChord, R::OutputRoundRect};
  const auto& t = sh::kGen1OutputHandlerTable;
  EXPECT_EQ(t[0], R::HwPolyline);
  EXPECT_EQ(t[11], R::SwPolyline);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(t[size_t(1 + i)], shared[i]) << i;
    EXPECT_EQ(t[size_t(12 + i)], shared[i]) << i;
  }
  EXPECT_EQ(t[22], R::OutputScanlineList);
  EXPECT_EQ(t[23], R::EndMark);
}

// One bad or trivial call and its expected answer. The three flags tell whether that argument is
// passed at all; a pen is passed in every case.
struct Refusal {
  const char* what;
  uint16_t style;
  int count;
  bool points, drawmode, dest;
  uint16_t rop2, pen_style;
  uint32_t want;
};

// A missing argument answers 0, an unusable one is declined, and a call with nothing to do answers
// 1. Each case gets a new board, so no earlier call can hide a change.
TEST(OutputDispatch, RefusalsAndEarlyAnswersLeaveEverythingAlone) {
  const Refusal cases[] = {
      {"style 82", 82, 2, true, true, true, 13, 0, kDeclined},
      {"one point", 18, 1, true, true, true, 13, 0, kDeclined},
      {"one point, scanlines", 4, 1, true, true, true, 13, 0, kDeclined},
      {"no destination", 18, 2, true, true, false, 13, 0, 0},
      {"no points", 18, 2, false, true, true, 13, 0, 0},
      {"no drawing mode", 18, 2, true, false, true, 13, 0, 0},
      {"R2_NOP", 18, 2, true, true, true, 11, 0, 1},
      {"ROP2 0", 18, 2, true, true, true, 0, 0, kDeclined},
      {"ROP2 17", 6, 2, true, true, true, 17, 0, kDeclined},
      {"negative pen style", 18, 2, true, true, true, 13, 0xFFFF, kDeclined},
      {"style 81 without points", 81, 0, false, true, true, 13, 0, 1},
  };
  for (const Refusal& k : cases) {
    OutputBoard b(16);
    const Surface s = b.screen();
    sim::OutputArgs a;
    a.dest = k.dest ? s.header.dword() : 0;
    a.style = k.style;
    a.count = int16_t(k.count);
    // Three points are supplied whatever the count says, so a case with count 1 is refused for its
    // count and not for short data.
    if (k.points) a.points = sim::make_words(b.rig().host, {1, 1, 20, 9, 3, 30});
    a.pen = sim::make_pen(b.rig().host, {k.pen_style, 0x1234});
    if (k.drawmode) a.draw_mode = sim::make_rop2_drawmode(b.rig().host, k.rop2, 0x2A, 0, 0);
    const RefImage before = b.image(s);
    // The log is cleared after the arguments are built, so that any event left in it comes from
    // the call itself.
    b.rig().fifo.log().clear();
    EXPECT_EQ(sim::call_output(b.rig().host, a), k.want) << k.what;
    EXPECT_TRUE(b.rig().fifo.log().events().empty()) << k.what;
    EXPECT_EQ(b.image(s), before) << k.what;
    if (k.drawmode) {
      // The background mode, the word after the ROP2, must still be 0x2A: a refusal may not leave
      // a changed mode in the host's structure.
      EXPECT_EQ(b.mem().read16(b.rig().m.desc.linear(a.draw_mode, 4, sim::Access::Read) + 2), 0x2A) << k.what;
    }
  }
}

TEST(OutputDispatch, ClipsAreClampedAndEmptyOnesDrawNothing) {
  OutputBoard b(16);
  const Surface s = b.screen();
  OutCall c;
  c.words = Words({{0, 3}, {20, 3}});
  c.pen_fields = {0, 0x7FFF};
  c.clip = true;
  c.clip_rect = {5, 0, 5, 40};  // no width
  EXPECT_EQ(b.output(s, c), 1u);
  EXPECT_EQ(b.get(s, 5, 3), 0u);
  // The right edge is exclusive: of the line's pixels 0 to 19, only 0 to 7 pass a clip that ends
  // at 8.
  c.clip_rect = {-30, -30, 8, 40};  // left and top raised to 0
  EXPECT_EQ(b.output(s, c), 1u);
  for (int x = 0; x < 10; ++x) EXPECT_EQ(b.get(s, x, 3), x < 8 ? 0x7FFFu : 0u) << x;
}

// The line runs to x = 40, one past the bitmap, because an end point is not drawn; all 40 pixels
// must be lit, so style 9 may leave no gaps. Without a pen the call still answers 1, as there is
// nothing left for the host to do.
TEST(OutputDispatch, PenStylesAboveSixDrawSolidAndNoPenDrawsNothing) {
  OutputBoard b(32);
  const Surface m = b.make(Kind::Bitmap, 40, 10, 32);
  OutCall c;
  c.words = Words({{0, 2}, {40, 2}});
  c.pen_fields = {9, 0x00123456};
  EXPECT_EQ(b.output(m, c), 1u);
  for (int x = 0; x < 40; ++x) ASSERT_EQ(b.get(m, x, 2), 0x00123456u) << x;
  c.pen = false;
  c.words = Words({{0, 5}, {40, 5}});
  EXPECT_EQ(b.output(m, c), 1u);
  EXPECT_EQ(b.get(m, 0, 5), 0u);
}

TEST(OutputDispatch, TheDrawingModeGetsItsBkModeBack) {
  OutputBoard b(16);
  const Surface s = b.screen();
  OutCall c;
  c.style = sh::kRectangle;
  c.words = Words({{2, 2}, {9, 9}});
  c.brush = b.brush(RefBrush{.flags = 1, .style = 0}).ptr;
  // Restoring only the low byte, or a plain 1 or 2, would fail here.
  c.bk_mode = 0x0406;  // TransparentBltFlag and a high byte the call must not lose
  EXPECT_EQ(b.output(s, c), 1u);
  EXPECT_EQ(b.last_bk_mode(), 0x0406);
}

// On a 16-bit memory bitmap R2_WHITE lines are R2_COPYPEN lines of all ones, while the frame of
// the interiors keeps the ROP3 code of R2_WHITE.
TEST(OutputDispatch, WhiteOnAMemoryBitmap) {
  OutputBoard b(16);
  const Surface m = b.make(Kind::Bitmap, 20, 20, 16);
  OutCall c;
  c.style = sh::kRectangle;
  c.words = Words({{2, 2}, {12, 12}});
  c.rop2 = 16;
  c.pen_fields = {0, 0x1234};
  c.brush = b.brush(RefBrush{.flags = 1, .style = 0}).ptr;
  EXPECT_EQ(b.output(m, c), 1u);
  // Neither the pen's 0x1234 nor any part of it may show, since R2_WHITE ignores the pen colour.
  EXPECT_EQ(b.get(m, 2, 2), 0xFFFFu);  // the border: all ones in the pixel
  // The top bit is masked off because a 5-5-5 pixel does not use it and the two drawing paths may
  // leave it different.
  EXPECT_EQ(b.get(m, 5, 5) & 0x7FFF, 0x7FFFu);  // the interior: ROP3 0xFF
  EXPECT_EQ(b.mem().read16(sim::layout::kScratchBuffer + 0xFFD0 + 0x10), 0xFFu);
}

// A hollow ellipse still needs SpanFrame when a solid pen's outline is filled as spans; with a
// dashed pen its outline is a polyline and no frame is built.
TEST(OutputDispatch, AHollowEllipseBuildsSpanFrameOnlyForASolidPen) {
  OutputBoard b(16);
  const Surface m = b.make(Kind::Bitmap, 40, 40, 16);
  sim::LinearMemory& mem = b.mem();
  const uint32_t frame = sim::layout::kScratchBuffer + 0xFFD0;
  for (uint16_t pen_style : {uint16_t(1), uint16_t(0)}) {
    // The frame's 48 bytes end exactly at scratch offset 0x10000. They are filled again for each
    // pen, so a frame built by one pass cannot be taken for the other's.
    mem.fill(frame, 0x5A, 48);
    OutCall c;
    c.style = sh::kEllipse;
    c.words = Words({{4, 4}, {30, 24}});
    c.pen_fields = {pen_style, 0x1234};
    EXPECT_EQ(b.output(m, c), 1u);
    EXPECT_EQ(mem.read32(frame + 6) != 0x5A5A5A5Au, pen_style == 0) << "pen style " << pen_style;
    EXPECT_NE(b.get(m, 17, 4), 0u) << "the outline's top";
  }
}

// The polyline and the rectangle take different routines, so the defaults are checked after each;
// a surface left pointing at the bitmap would misdirect the next call that draws on the screen.
TEST(OutputDispatch, ADeviceBitmapCallLeavesTheChipInItsDefaults) {
  OutputBoard b(16);
  const Surface dev = b.device(30, 20, 0x30000);
  OutCall c;
  c.words = Words({{0, 0}, {29, 19}, {0, 19}});
  c.pen_fields = {1, 0x1F};
  EXPECT_EQ(b.output(dev, c), 1u);
  ExpectChipDefaults(b);
  c.style = sh::kRectangle;
  c.words = Words({{1, 1}, {25, 15}});
  c.brush = b.brush(RefBrush{.flags = 1, .style = 0}).ptr;
  EXPECT_EQ(b.output(dev, c), 1u);
  ExpectChipDefaults(b);
}

// A device bitmap is clipped to its own size: nothing is drawn below its last line, in the
// video memory that follows it.
TEST(OutputDispatch, DeviceBitmapsAreClippedToTheirOwnSize) {
  OutputBoard b(16);
  const Surface dev = b.device(16, 8, 0x30000);
  // Sixteen lines' worth of bytes behind the bitmap serve as a guard area, and a single changed
  // byte there fails the test.
  const uint32_t after = dev.base + 8 * dev.width_bytes;
  for (uint32_t i = 0; i < 16 * dev.width_bytes; ++i) b.mem().write8(after + i, 0x5A);
  OutCall c;
  c.style = sh::kRectangle;
  c.words = Words({{-4, -4}, {40, 40}});
  c.brush = b.brush(RefBrush{.flags = 1, .style = 0, .colour = {{0x7FFF}}}).ptr;
  c.pen_fields = {0, 0x1F};
  EXPECT_EQ(b.output(dev, c), 1u);
  c.style = sh::kPolyline;
  c.words = Words({{3, -10}, {3, 30}});
  EXPECT_EQ(b.output(dev, c), 1u);
  for (uint32_t i = 0; i < 16 * dev.width_bytes; ++i) ASSERT_EQ(b.mem().read8(after + i), 0x5A) << i;
  EXPECT_EQ(b.get(dev, 3, 7), 0x1Fu);
}

// HwPolyline's streams.
struct StreamBoard {
  OutputBoard b{16, 128, 96};
  Surface s = b.screen();
  // The clip comes first in a screen call's stream and covers the whole 128 by 96 screen when the
  // call passes none.
  Stream clip() const { return {W(0, 0x300, 0), W(0, 0x304, XYv(128, 96))}; }
  // The end of each stream puts object 0x1F00 back on subchannel 2 and opens the clip again to the
  // value that building the offscreen heap also writes.
  Stream restore() const { return {Bind(2, 0x1F00), W(0, 0x300, 0), W(0, 0x304, 0x40000800)}; }
};

TEST(HwPolyline, ASolidPolylineIsOneStreamWithContinuationBursts) {
  StreamBoard sb;
  std::vector<Pt> pts;
  for (int i = 0; i < 25; ++i) pts.push_back({i * 4, (i * 7) % 90});
  OutCall c;
  c.words = Words(pts);
  c.pen_fields = {0, 0x03E0};
  sb.b.rig().fifo.log().clear();
  EXPECT_EQ(sb.b.output(sb.s, c), 1u);
  Stream want = sb.clip();
  // The first two points go out as the start and end of a segment; the other points follow as
  // continuations.
  Append(want, {Bind(2, 0x1100), W(1, 0x300, 0xCC), W(2, 0x304, 0x03E0), W(2, 0x400, XYv(0, 0)),
                W(2, 0x404, XYv(4, 7))});
  int i = 2;
  // The 23 points left after the first segment go out as 16 + 4 + 3. Each burst starts again at
  // method 0x500, so the longest ends at 0x53C.
  for (int burst : {16, 4, 3})
    for (int k = 0; k < burst; ++k, ++i) want.push_back(W(2, uint16_t(0x500 + 4 * k), XYv(pts[size_t(i)].x, pts[size_t(i)].y)));
  Append(want, sb.restore());
  EXPECT_EQ(Writes(sb.b), want);
  ExpectChipDefaults(sb.b);
}

TEST(HwPolyline, ADashedPenGivesEachSegmentItsShapeAndPhase) {
  StreamBoard sb;
  OutCall c;
  c.words = Words({{10, 20}, {100, 20}, {100, 80}});
  c.pen_fields = {1, 0x001F};
  c.bk_mode = 1;  // transparent
  sb.b.rig().fifo.log().clear();
  EXPECT_EQ(sb.b.output(sb.s, c), 1u);
  Stream want = sb.clip();
  // Pattern colours are set once, then each segment sends its shape (1 for the horizontal, 2 for
  // the vertical), pattern, colour and two ends. The second pattern is the first rotated by 16
  // bits, because the dashes do not start afresh at the corner. Method 0x310 gets 0x8000 back only
  // after the last segment.
  Append(want, {Bind(2, 0x1100), W(1, 0x300, 0xF0), W(6, 0x314, 0x801F), W(6, 0x310, 0),
                W(6, 0x308, 1), W(6, 0x318, 0xC0FFFF3F), W(6, 0x31C, 0xC0FFFF3F), W(2, 0x304, 0x1F),
                W(2, 0x400, XYv(10, 20)), W(2, 0x404, XYv(100, 20)),
                W(6, 0x308, 2), W(6, 0x318, 0xFF3FC0FF), W(6, 0x31C, 0xFF3FC0FF), W(2, 0x304, 0x1F),
                W(2, 0x400, XYv(100, 20)), W(2, 0x404, XYv(100, 80)), W(6, 0x310, 0x8000)});
  Append(want, sb.restore());
  EXPECT_EQ(Writes(sb.b), want);
}

TEST(HwPolyline, ADashedOpaqueWhitePenDrawsSolid) {
  StreamBoard sb;
  OutCall c;
  c.words = Words({{5, 5}, {60, 5}});
  c.pen_fields = {1, 0x001F};
  c.rop2 = 16;
  c.bk_mode = 2;
  sb.b.rig().fifo.log().clear();
  EXPECT_EQ(sb.b.output(sb.s, c), 1u);
  Stream want = sb.clip();
  // With R2_WHITE the opaque gaps would be as white as the dashes, so no pattern is sent on
  // subchannel 6. The pen colour is still written, but ROP3 0xFF ignores it.
  Append(want, {Bind(2, 0x1100), W(1, 0x300, 0xFF), W(2, 0x304, 0x1F), W(2, 0x400, XYv(5, 5)),
                W(2, 0x404, XYv(60, 5))});
  Append(want, sb.restore());
  EXPECT_EQ(Writes(sb.b), want);
  for (int x = 5; x < 60; ++x) ASSERT_EQ(sb.b.get(sb.s, x, 5), 0x7FFFu) << x;
}

TEST(HwPolyline, ADeviceBitmapGetsItsSurfaceBeforeTheLineObject) {
  OutputBoard b(16, 128, 96);
  const Surface dev = b.device(40, 30, 0x30000);
  OutCall c;
  c.words = Words({{1, 1}, {30, 1}});
  c.pen_fields = {0, 0x1F};
  b.rig().fifo.log().clear();
  EXPECT_EQ(b.output(dev, c), 1u);
  // Pitch and offset must be written while subchannel 2 still holds its surface object, so they
  // precede Bind(2, 0x1100). At the end the order turns round: 0x1F00 is bound first, then the
  // screen's pitch and offset 0 are written. The clip is the bitmap's 40 by 30, not the screen's
  // size.
  const Stream want = {W(0, 0x300, 0), W(0, 0x304, XYv(40, 30)), W(2, 0x308, dev.width_bytes),
                       W(2, 0x30C, 0x30000), Bind(2, 0x1100), W(1, 0x300, 0xCC), W(2, 0x304, 0x1F),
                       W(2, 0x400, XYv(1, 1)), W(2, 0x404, XYv(30, 1)), Bind(2, 0x1F00),
                       W(2, 0x308, b.rig().host.pitch()), W(2, 0x30C, 0), W(0, 0x300, 0),
                       W(0, 0x304, 0x40000800)};
  EXPECT_EQ(Writes(b), want);
}

// The pixels of the design's own line examples, on the chip and on a memory bitmap.
TEST(Lines, EndPointsAndZeroLengthSegments) {
  OutputBoard b(16);
  for (const Surface& s : {b.screen(), b.make(Kind::Bitmap, 30, 10, 16)}) {
    OutCall c;
    c.pen_fields = {0, 0x7C00};
    c.words = Words({{10, 1}, {5, 1}});
    EXPECT_EQ(b.output(s, c), 1u);
    c.words = Words({{5, 3}, {10, 3}});
    EXPECT_EQ(b.output(s, c), 1u);
    c.words = Words({{20, 5}, {20, 5}});
    EXPECT_EQ(b.output(s, c), 1u);
    // The start point is lit and the end point is not, so direction matters: 10 to 5 lights 6 to
    // 10, while 5 to 10 lights 5 to 9. A segment of zero length still lights its one pixel.
    for (int x = 0; x < 30; ++x) {
      EXPECT_EQ(b.get(s, x, 1), x >= 6 && x <= 10 ? 0x7C00u : 0u) << x;
      EXPECT_EQ(b.get(s, x, 3), x >= 5 && x <= 9 ? 0x7C00u : 0u) << x;
      EXPECT_EQ(b.get(s, x, 5), x == 20 ? 0x7C00u : 0u) << x;
    }
  }
}

}  // namespace
}  // namespace kz::gen1::test
