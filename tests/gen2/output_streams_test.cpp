// The command streams of the second generation's Output for the edge cases its design names,
// transcribed by hand into bursts (header, then data) as the ring must hold them after the call,
// and the refusals and mended cases: what reaches the ring, what the host's records keep.
#include <gtest/gtest.h>

#include <algorithm>

#include "cores/common/host_shared_block.h"
#include "cores/common/shape/output_state.h"
#include "tests/gen1/hw_blit_fixture.h"
#include "tests/gen1/output_fixture.h"
#include "tests/gen2/output2_fixture.h"
#include "tests/gen2/second_generation_board.h"

namespace kz::gen2::test {
namespace {

using namespace gen1::test;
namespace sh = core::shape;
// What a refused call returns. A call the core took returns 1 even when it has nothing to draw, as
// with the null pen, so an empty stream alone does not mean a refusal.
constexpr uint32_t kDeclined = 0xFFFFFFFF;
constexpr int kW = 160, kH = 100;
// The high half set on 16-bit colours sent to the pattern object; a transparent background goes as
// 0 without it. At 8 bits the mark is 0xFF00 instead.
constexpr uint32_t kMark16 = 0xFFFF0000;

// x in the low half, y in the high half: P(5, 10) is 0x000A0005. Both go through uint16_t first,
// so a negative coordinate cannot spill its sign bits into the other half.
uint32_t P(int x, int y) { return uint16_t(x) | uint32_t(uint16_t(y)) << 16; }

// A second-generation core of a build on a kW x kH screen; a call's bursts and put stores.
struct StreamBoard {
  // screen is built from b, so b must stay declared before it: members are initialised in the
  // order of their declaration.
  explicit StreamBoard(int bits = 16) : b(bits, kW, kH, &LoadSecondGeneration), screen(b.screen()) {}
  // The chip is idled before the snapshots, so nothing left from an earlier call mixes with this
  // one. Each call replaces the snapshots; bursts() and expect_untouched() therefore speak of the
  // latest call made through here, while b.output() called directly leaves them alone.
  uint32_t call(const Surface& s, const OutCall& c) {
    b.rig().chip_idle();
    from = b.rig().ring.put();
    puts = b.rig().ring.put_stores();
    write_pos = b.mem().read32(b.rig().host.write_pos_var());
    free_count = b.mem().read32(b.rig().host.free_count_var());
    return b.output(s, c);
  }
  uint32_t call(const OutCall& c) { return call(screen, c); }
  std::vector<Burst> bursts() { return BurstsSince(b, from); }
  // Nothing reached the ring and the host's ring variables are as they were.
  void expect_untouched() {
    EXPECT_EQ(b.rig().ring.put_stores(), puts);
    EXPECT_EQ(b.mem().read32(b.rig().host.write_pos_var()), write_pos);
    EXPECT_EQ(b.mem().read32(b.rig().host.free_count_var()), free_count);
  }
  uint32_t lines() { return b.hw(hwinfo::kVramLines) & 0xFFFF; }
  Burst default_clip() { return B(0, 0x300, {0, lines() << 16 | 2048}); }
  uint32_t pitch() { return b.rig().host.pitch(); }
  Brush solid(uint32_t c) { return b.brush(RefBrush{.flags = 1, .style = 0, .colour = {{c}}}); }
  // The eight mask rows travel as bytes, the first row lowest, so rows 1 to 8 appear in the
  // streams as 0x04030201 and 0x08070605.
  Brush hatched() {
    return b.brush(RefBrush{.style = 2, .fg = 0x1234, .bg = 0x4321, .mask_rows = {1, 2, 3, 4, 5, 6, 7, 8}});
  }

  OutputBoard b;
  Surface screen;
  uint32_t from = 0, puts = 0, write_pos = 0, free_count = 0;
};

OutCall Polyline(std::vector<Pt> pts, uint16_t pen_style, uint32_t colour = 0x0ABC) {
  OutCall c;
  c.style = sh::kPolyline;
  c.words = Words(pts);
  c.pen_fields = {pen_style, colour};
  return c;
}

// The pen's fields are filled in either way; the pen flag decides whether the shape has an
// outline. An outline drawn through this helper shows up in the stream as colour 0x0ABC.
OutCall Shape(uint16_t style, std::vector<int16_t> words, sim::FarPtr16 brush, bool pen = false) {
  OutCall c;
  c.style = style;
  c.words = std::move(words);
  c.brush = brush;
  c.pen = pen;
  c.pen_fields = {0, 0x0ABC};
  return c;
}

std::vector<uint32_t> Headers(const std::vector<Burst>& v) {
  std::vector<uint32_t> h;
  for (const Burst& b : v) h.push_back(b[0]);
  return h;
}

// Lines.

TEST(LineStreams, A25PointSolidPolylineIsTwoPointsThen16Then7) {
  StreamBoard s;
  std::vector<Pt> pts;
  for (int i = 0; i < 25; ++i) pts.push_back({i * 5, i % 2 ? 10 : 40});
  ASSERT_EQ(s.call(Polyline(pts, 0)), 1u);
  std::vector<uint32_t> cont16, cont7;
  // The first two points go out as a pair, which leaves 23 for the continuation port: a burst of
  // 16 (points 2 to 17) and one of 7 (points 18 to 24).
  for (int i = 2; i < 18; ++i) cont16.push_back(P(pts[i].x, pts[i].y));
  for (int i = 18; i < 25; ++i) cont7.push_back(P(pts[i].x, pts[i].y));
  const std::vector<Burst> want = {
      B(0, 0x300, {0, P(kW, kH)}),            // the clip, the screen's own size
      B(2, 0x000, {0x1100}),                  // the line object
      B(1, 0x300, {0xCC}),                    // R2_COPYPEN, the pen as the source
      B(2, 0x304, {0x0ABC}),                  // the pen colour, no mark
      B(2, 0x400, {P(0, 40), P(5, 10)}),      // header 0x00084400
      B(2, 0x500, cont16),                    // header 0x00404500
      B(2, 0x500, cont7),
      B(2, 0x000, {0x1F00}),                  // the restore step
      s.default_clip(),
  };
  EXPECT_EQ(s.bursts(), want);
  // A header is the dword count shifted left by 18, the subchannel shifted left by 13, and the
  // method. Here 2 << 18 is 0x80000, 2 << 13 is 0x4000, and method 0x400 completes 0x00084400.
  EXPECT_EQ(want[4][0], 0x00084400u);
  EXPECT_EQ(want[5][0], 0x00404500u);
}

TEST(LineStreams, ADashedPenGivesEachSegmentItsShapeAndPattern) {
  StreamBoard s;
  OutCall c = Polyline({{10, 20}, {100, 20}, {100, 80}}, 1);
  c.bk_mode = 2;
  c.bk = 0x0F0F;
  ASSERT_EQ(s.call(c), 1u);
  // Unlike the solid line, each segment sends both its end points, so P(100, 20) occurs twice, and
  // the colour is sent again after each pattern change. The horizontal segment takes shape 1, the
  // vertical one shape 2 with its own pattern dwords. The background colour is sent marked because
  // bk_mode is 2.
  const std::vector<Burst> want = {
      B(0, 0x300, {0, P(kW, kH)}),
      B(2, 0x000, {0x1100}),
      B(1, 0x300, {0xF0}),  // R2_COPYPEN with the pen as the pattern
      B(6, 0x30C, {1, 0x0F0F | kMark16, 0x0ABC | kMark16}),
      B(6, 0x308, {1}),
      B(6, 0x318, {0xC0FFFF3F, 0xC0FFFF3F}),
      B(2, 0x304, {0x0ABC}),
      B(2, 0x400, {P(10, 20), P(100, 20)}),
      B(6, 0x308, {2}),
      B(6, 0x318, {0xFF3FC0FF, 0xFF3FC0FF}),
      B(2, 0x304, {0x0ABC}),
      B(2, 0x400, {P(100, 20), P(100, 80)}),
      B(6, 0x310, {kMark16}),
      B(2, 0x000, {0x1F00}),
      s.default_clip(),
  };
  EXPECT_EQ(s.bursts(), want);
  EXPECT_EQ(want[3][0], 0x000CC30Cu);
}

TEST(LineStreams, ADottedPenOnATransparentBackgroundSendsNoBackground) {
  StreamBoard s;
  OutCall c = Polyline({{0, 0}, {50, 0}}, 2);
  c.bk_mode = 1;
  ASSERT_EQ(s.call(c), 1u);
  const std::vector<Burst> got = s.bursts();
  ASSERT_GE(got.size(), 4u);
  EXPECT_EQ(got[3], B(6, 0x30C, {1, 0, 0x0ABC | kMark16}));
  // Third from the end: the mark goes back before the line object's restore step and the default
  // clip, which close the stream.
  EXPECT_EQ(got[got.size() - 3], B(6, 0x310, {kMark16}));
}

TEST(LineStreams, ANullPenDrawsNothingAndInsideFrameDrawsSolid) {
  StreamBoard s;
  OutCall none = Polyline({{0, 0}, {50, 0}}, 5);
  ASSERT_EQ(s.call(none), 1u);
  // The null pen counts as handled, so the host sees 1, yet not even the clip or the bind is
  // written.
  EXPECT_EQ(s.bursts(), std::vector<Burst>{});
  ASSERT_EQ(s.call(Polyline({{0, 0}, {50, 0}}, 6)), 1u);
  const std::vector<Burst> got = s.bursts();
  ASSERT_GE(got.size(), 5u);
  // Raster code 0xCC shows the solid path, with the pen as the source; a dashed or dotted pen
  // would give 0xF0 here.
  EXPECT_EQ(got[2], B(1, 0x300, {0xCC}));
  EXPECT_EQ(got[4], B(2, 0x400, {P(0, 0), P(50, 0)}));
}

TEST(LineStreams, ADeviceBitmapGetsItsSurfacesBeforeTheLineObjectAndTheScreensBack) {
  StreamBoard s;
  // The bitmap starts four lines below the screen's kH lines in video memory, so the two do not
  // overlap, and its offset is not 0, which tells its surface burst from the one that restores the
  // screen.
  const Surface d = s.b.device(40, 20, s.pitch() * (kH + 4));
  ASSERT_EQ(s.call(d, Polyline({{0, 0}, {30, 5}}, 0)), 1u);
  const uint32_t dp = d.width_bytes, sp = s.pitch();
  const std::vector<Burst> want = {
      B(0, 0x300, {0, P(40, 20)}),
      B(2, 0x304, {dp << 16 | dp, 0, d.vram_offset}),
      B(2, 0x000, {0x1100}),
      B(1, 0x300, {0xCC}),
      B(2, 0x304, {0x0ABC}),
      B(2, 0x400, {P(0, 0), P(30, 5)}),
      B(2, 0x000, {0x1F00}),
      B(2, 0x304, {sp << 16 | sp, 0, 0}),
      s.default_clip(),
  };
  EXPECT_EQ(s.bursts(), want);
}

// Fills.

TEST(FillStreams, TenOneSpanLinesOfABatchAreBurstsOf4And4And2) {
  StreamBoard s;
  const Brush br = s.solid(0x7C00);
  OutCall begin = Shape(sh::kBeginScan, {}, br.ptr);
  begin.count = 0;
  ASSERT_EQ(s.call(begin), 1u);
  // Taken after the batch was opened, so what the opening published is left out; the brush set-up
  // is still expected from here on. The lines below go through b.output() directly, which does not
  // idle the chip between them.
  const uint32_t from = s.b.rig().ring.put();
  for (int y = 10; y < 20; ++y) ASSERT_EQ(s.b.output(s.screen, Shape(sh::kScanlines, {0, int16_t(y), 5, int16_t(20 + y)}, br.ptr)), 1u);
  OutCall end = begin;
  end.style = sh::kEndScan;
  ASSERT_EQ(s.b.output(s.screen, end), 1u);
  std::vector<uint32_t> spans[3];
  for (int y = 10; y < 20; ++y) spans[(y - 10) / 4].insert(spans[(y - 10) / 4].end(), {P(5, y), P(20 + y, y + 1)});
  const std::vector<Burst> want = {
      B(1, 0x300, {0xCC}),
      B(3, 0x5F4, {P(0, 0), P(kW, kH), 0x7C00}),
      B(3, 0x600, spans[0]),
      B(3, 0x600, spans[1]),
      B(3, 0x600, spans[2]),
  };
  EXPECT_EQ(BurstsSince(s.b, from), want);
}

TEST(FillStreams, AHatchedBrushOnATransparentBackgroundGetsItsMarkBackAfterTheSpans) {
  StreamBoard s;
  OutCall c = Shape(sh::kScanlines, {0, 5, 10, 30}, s.hatched().ptr);
  c.bk_mode = 3;  // neither TRANSPARENT nor OPAQUE: transparent
  ASSERT_EQ(s.call(c), 1u);
  // The brush's background 0x4321 does not appear: a transparent background is sent as a plain 0.
  // The colour slot of the span set-up is 0 too, since the colours come from the pattern. The
  // closing mark must follow the spans that use the pattern.
  const std::vector<Burst> want = {
      B(1, 0x300, {0xF0}),
      B(6, 0x308, {0}),
      B(6, 0x310, {0, 0x1234 | kMark16, 0x04030201, 0x08070605}),
      B(3, 0x5F4, {P(0, 0), P(kW, kH), 0}),
      B(3, 0x600, {P(10, 5), P(30, 6)}),
      B(6, 0x310, {kMark16}),
  };
  EXPECT_EQ(s.bursts(), want);
  EXPECT_EQ(s.b.last_bk_mode(), 3u);  // the host's word stays
}

TEST(FillStreams, XorWritesTheSourceAndThePatternCodes) {
  StreamBoard s;
  OutCall c = Shape(sh::kRectangle, {2, 2, 12, 12}, s.solid(0x1F).ptr);
  c.rop2 = sh::kR2XorPen;
  ASSERT_EQ(s.call(c), 1u);
  // The raster code follows where the colour comes from. With the destination as 0xAA, a solid
  // colour is the source, 0xCC ^ 0xAA = 0x66, and a hatch is the pattern, 0xF0 ^ 0xAA = 0x5A.
  EXPECT_EQ(s.bursts()[0], B(1, 0x300, {0x66}));
  c.brush = s.hatched().ptr;
  ASSERT_EQ(s.call(c), 1u);
  EXPECT_EQ(s.bursts()[0], B(1, 0x300, {0x5A}));
}

TEST(FillStreams, ARectangleIsOneBurstOfColourPointAndSize) {
  StreamBoard s;
  // Without a pen the brush fills left .. right - 2; the rectangle methods take x in the high half.
  ASSERT_EQ(s.call(Shape(sh::kRectangle, {3, 4, 13, 24}, s.solid(0x1F).ptr)), 1u);
  // From left 3 and right 13 the width is 13 - 3 - 1 = 9, and from top 4 and bottom 24 the height
  // is 24 - 4 - 1 = 19.
  const std::vector<Burst> want = {B(1, 0x300, {0xCC}), B(3, 0x3FC, {0x1F, 3u << 16 | 4, 9u << 16 | 19})};
  EXPECT_EQ(s.bursts(), want);
  EXPECT_EQ(want[1][0], 0x000C63FCu);
}

TEST(FillStreams, TheSolidColourIsTheBrushDwordAndAt8BitsItsTranslateEntry) {
  for (int bits : {8, 16, 32}) {
    SCOPED_TRACE(bits);
    StreamBoard s(bits);
    const Brush br = s.b.brush(RefBrush{.flags = 1, .style = 0});
    // Overwrites the brush's colour with a value wider than 8 or 16 bits, to show that the full
    // dword reaches the chip at each depth and is not cut to the pixel size.
    s.b.mem().write32(br.linear + 0x4E, 0x12345678);
    ASSERT_EQ(s.call(Shape(sh::kScanlines, {0, 5, 10, 30}, br.ptr)), 1u);
    EXPECT_EQ(s.bursts()[1], B(3, 0x5F4, {P(0, 0), P(kW, kH), 0x12345678}));
    if (bits != 8) continue;
    const uint32_t shared = s.b.rig().host.host_shared();
    s.b.mem().write8(shared + core::hsb::kTranslateActive, 1);
    // The low byte of the colour, 0x78, picks the entry, and entries are two bytes wide. The whole
    // word 0xAB5C is then expected at the chip, not just its low byte.
    s.b.mem().write16(s.b.mem().read32(shared + core::hsb::kTranslateTable) + 2 * 0x78, 0xAB5C);
    ASSERT_EQ(s.call(Shape(sh::kScanlines, {0, 5, 10, 30}, br.ptr)), 1u);
    EXPECT_EQ(s.bursts()[1], B(3, 0x5F4, {P(0, 0), P(kW, kH), 0xAB5C}));
  }
}

TEST(FillStreams, AnEllipseSetsItsBrushUpAgainForItsOutline) {
  StreamBoard s;
  ASSERT_EQ(s.call(Shape(sh::kEllipse, {10, 10, 40, 30}, s.solid(0x1F).ptr, true)), 1u);
  // Collects the colour of each span set-up, the third data dword after the two clip corners. A
  // single entry would mean that the outline was drawn with the interior's colour.
  std::vector<uint32_t> colours;
  for (const Burst& b : s.bursts())
    if (b[0] == B(3, 0x5F4, {0, 0, 0})[0]) colours.push_back(b[3]);
  EXPECT_EQ(colours, (std::vector<uint32_t>{0x1F, 0x0ABC}));  // interior, then the pen's spans
}

TEST(FillStreams, AColourBrushSendsItsPixelsAtEachDepthAndItsKindBack) {
  for (int bits : {8, 16, 32}) {
    SCOPED_TRACE(bits);
    StreamBoard s(bits);
    ASSERT_EQ(s.call(Shape(sh::kScanlines, {0, 5, 10, 30}, s.b.brush(CountingBrush()).ptr)), 1u);
    const std::vector<Burst> got = s.bursts();
    ASSERT_EQ(got.size(), 6u);
    EXPECT_EQ(got[0], B(1, 0x300, {0xF0}));
    EXPECT_EQ(got[1], B(6, 0x30C, {2}));
    // Indexed by bytes per pixel less one; the 0 stands at 24 bits, which the loop does not visit.
    // The 64 pixels take 16, 32 or 64 dwords, the count in each header.
    const uint32_t headers[] = {0x0040C400, 0x0080C500, 0, 0x0100C700};
    EXPECT_EQ(got[2][0], headers[bits / 8 - 1]);
    // The brush's 64 pixels as they lie, the first at the lowest address.
    const uint32_t bytes = uint32_t(bits) / 8;
    for (uint32_t i = 0; i < 64; ++i) {
      // Finds pixel i inside the burst, past its header. At 16 bits pixel 5 starts at byte 10, so
      // it is in data dword 2, shifted by 16.
      const uint32_t d = got[2][1 + i * bytes / 4], shift = 8 * (i * bytes % 4);
      // 32 bits need a case of their own, because shifting a 32-bit value by 32 is undefined.
      const uint32_t keep = bits == 32 ? 0xFFFFFFFF : (1u << bits) - 1;
      ASSERT_EQ(d >> shift & keep, CountingBrushAt(int(i % 8), int(i / 8)) & keep) << i;
    }
    EXPECT_EQ(got[3], B(3, 0x5F4, {P(0, 0), P(kW, kH), 0}));
    EXPECT_EQ(got[4], B(3, 0x600, {P(10, 5), P(30, 6)}));
    EXPECT_EQ(got[5], B(6, 0x30C, {1}));  // OutputFinish
  }
}

TEST(LineStreams, At8BitsTranslatedColoursGoWholeToTheLineAndMarkedToThePattern) {
  StreamBoard s(8);
  const uint32_t shared = s.b.rig().host.host_shared();
  s.b.mem().write8(shared + core::hsb::kTranslateActive, 1);
  const uint32_t table = s.b.mem().read32(shared + core::hsb::kTranslateTable);
  s.b.mem().write16(table + 2 * 0x21, 0x1234);
  s.b.mem().write16(table + 2 * 0x42, 0x5678);
  OutCall solid = Polyline({{0, 0}, {30, 0}}, 0, 0x21);
  ASSERT_EQ(s.call(solid), 1u);
  EXPECT_EQ(s.bursts()[3], B(2, 0x304, {0x1234}));
  OutCall dashed = Polyline({{0, 0}, {30, 0}}, 1, 0x21);
  dashed.bk = 0x42;
  ASSERT_EQ(s.call(dashed), 1u);
  // Here the translated words are cut to their low byte under the 8-bit mark: 0x5678 becomes
  // 0xFF78 and 0x1234 becomes 0xFF34. The line object above got 0x1234 whole.
  EXPECT_EQ(s.bursts()[3], B(6, 0x30C, {1, 0x5678 | 0xFF00, 0x1234 | 0xFF00}));
  // On a device bitmap nothing is translated.
  const Surface d = s.b.device(20, 10, s.pitch() * (kH + 4));
  ASSERT_EQ(s.call(d, solid), 1u);
  // The colour is one burst later than on the screen, because the bitmap's surfaces are set right
  // after the clip.
  EXPECT_EQ(s.bursts()[4], B(2, 0x304, {0x21}));
}

// Polygons.

TEST(PolygonStreams, ATriangleWithASolidBrushIsThreeVerticesOfThePolygonObject) {
  StreamBoard s;
  // The expected stream holds a bind, which is written when the host's record of subchannel 7
  // differs from the polygon object, so the record must start out as something else.
  ASSERT_EQ(s.b.mem().read32(s.b.rig().host.subch7_var()), 0u);
  ASSERT_EQ(s.call(Shape(sh::kAltPolygon, {10, 10, 60, 20, 30, 50}, s.solid(0x3E0).ptr)), 1u);
  const std::vector<Burst> want = {
      B(0, 0x300, {0, P(kW, kH)}),
      B(7, 0x000, {0x1500}),
      B(1, 0x300, {0xCC}),
      B(7, 0x304, {0x3E0}),
      B(7, 0x310, {P(10, 10), P(60, 20), P(30, 50)}),
      s.default_clip(),
  };
  EXPECT_EQ(s.bursts(), want);
  EXPECT_EQ(want[4][0], 0x000CE310u);
  EXPECT_EQ(s.b.mem().read32(s.b.rig().host.subch7_var()), 0x1500u);
  // The next polygon finds 0x1500 bound and binds nothing.
  ASSERT_EQ(s.call(Shape(sh::kAltPolygon, {10, 10, 60, 20, 30, 50}, s.solid(0x3E0).ptr)), 1u);
  EXPECT_EQ(s.bursts()[1], B(1, 0x300, {0xCC}));
}

TEST(PolygonStreams, AConvexPentagonIsOneTriangleAndTwoStripVertices) {
  StreamBoard s;
  ASSERT_EQ(s.call(Shape(sh::kAltPolygon, {50, 10, 90, 40, 75, 90, 25, 90, 10, 40}, s.solid(0x3E0).ptr)), 1u);
  // Keeps the vertex bursts: subchannel 7 has all three subchannel bits set, and the method limit
  // drops the bind at 0x000 and the colour at 0x304. Five vertices are three in the first burst
  // and then one in each of two.
  std::vector<uint32_t> strip;
  for (const Burst& b : s.bursts())
    if ((b[0] & 0xE000) == 0xE000 && (b[0] & 0x1FFF) >= 0x310) strip.push_back(b[0]);
  EXPECT_EQ(strip, (std::vector<uint32_t>{0x000CE310, 0x0004E400, 0x0004E400}));
}

TEST(PolygonStreams, AnImpureStripUnderXorFallsBackToSpansAfterTheChipSetUp) {
  StreamBoard s;
  // A hexagon whose right chain has three vertices below the top before the left chain's first.
  OutCall c = Shape(sh::kAltPolygon, {40, 0, 60, 10, 70, 20, 75, 30, 40, 60, 20, 30}, s.solid(0x3E0).ptr);
  // XOR makes the shape of the strip matter: a pixel covered by two triangles would be inverted
  // twice and end up as it was.
  c.rop2 = sh::kR2XorPen;
  ASSERT_EQ(s.call(c), 1u);
  const std::vector<uint32_t> h = Headers(s.bursts());
  // Position of the first burst with this header, or h.size() when there is none.
  const auto at = [&](uint32_t header) { return std::find(h.begin(), h.end(), header) - h.begin(); };
  EXPECT_LT(at(B(7, 0x304, {0})[0]), at(B(3, 0x5F4, {0, 0, 0})[0]));  // the chip set-up, then spans
  EXPECT_EQ(std::count(h.begin(), h.end(), 0x000CE310u), 0);
  EXPECT_EQ(std::count(h.begin(), h.end(), 0x0004E400u), 0);
}

TEST(PolygonStreams, AnOpenPolygonOf515PointsWithAPenIsRefusedBeforeTheRing) {
  StreamBoard s;
  std::vector<int16_t> w;
  // The last point is (14, 53) and the first (0, 0), so the outline still needs a closing side
  // beyond the 515 points given.
  for (int i = 0; i < 515; ++i) w.insert(w.end(), {int16_t(i % 100), int16_t(i / 100 * 10 + i % 7)});
  ASSERT_EQ(s.call(Shape(sh::kAltPolygon, w, s.solid(0x3E0).ptr, true)), kDeclined);
  s.expect_untouched();
}

TEST(PolygonStreams, ATransparentHatchedTriangleGetsItsMarkBackAfterTheVertices) {
  StreamBoard s;
  OutCall c = Shape(sh::kAltPolygon, {10, 10, 60, 20, 30, 50}, s.hatched().ptr);
  c.bk_mode = 1;
  ASSERT_EQ(s.call(c), 1u);
  const std::vector<Burst> got = s.bursts();
  // The same pattern bursts as for spans, but they come before the polygon's own colour, which is
  // 0 because the hatch supplies the colours. The mark goes back before the default clip.
  const std::vector<Burst> want = {
      B(0, 0x300, {0, P(kW, kH)}),
      B(7, 0x000, {0x1500}),
      B(1, 0x300, {0xF0}),
      B(6, 0x308, {0}),
      B(6, 0x310, {0, 0x1234 | kMark16, 0x04030201, 0x08070605}),
      B(7, 0x304, {0}),
      B(7, 0x310, {P(10, 10), P(60, 20), P(30, 50)}),
      B(6, 0x310, {kMark16}),
      s.default_clip(),
  };
  EXPECT_EQ(got, want);
}

// The dispatch: refusals and what the host keeps.

TEST(DispatchStreams, MemoryBitmapsAreTheHostsAndABatchOpenedAfterOneToo) {
  StreamBoard s;
  const Surface mem = s.b.make(Kind::Bitmap, 20, 10, 16);
  ASSERT_EQ(s.call(mem, Polyline({{0, 0}, {5, 5}}, 0)), kDeclined);
  s.expect_untouched();
  // Opening a batch has to be refused on this surface as well, with nothing in the ring and the
  // host's variables as they were.
  OutCall begin = Shape(sh::kBeginScan, {}, s.solid(1).ptr);
  begin.count = 0;
  ASSERT_EQ(s.call(mem, begin), kDeclined);
  s.expect_untouched();
}

TEST(DispatchStreams, Rop2CodesOutside1To16AndBrushesWithoutASetUpAreRefused) {
  StreamBoard s;
  // 0 and 17 lie just outside the valid codes, and 0xFFFF is the largest word. The refusal must
  // come before any command is written.
  for (uint16_t rop2 : {0, 17, 0xFFFF}) {
    OutCall c = Shape(sh::kRectangle, {2, 2, 12, 12}, s.solid(0x1F).ptr);
    c.rop2 = rop2;
    EXPECT_EQ(s.call(c), kDeclined) << rop2;
    s.expect_untouched();
  }
  for (uint16_t style = 4; style <= 8; ++style) {
    const Brush br = s.b.brush(RefBrush{.style = style});
    EXPECT_EQ(s.call(Shape(sh::kScanlines, {0, 5, 10, 30}, br.ptr)), kDeclined) << style;
    s.expect_untouched();
  }
}

TEST(DispatchStreams, DeviceBitmapsAndTheScreenAreClippedToTheirOwnSize) {
  StreamBoard s;
  // 37 pixels of 2 bytes in lines of 80 bytes: pixels 37 to 39 of a line are padding.
  const Surface d = s.b.device(37, 12, s.pitch() * (kH + 4));
  const uint32_t below = d.vram_offset + 12 * d.width_bytes;
  // Guard values in the three lines below the bitmap; together with those in the padding they
  // reveal drawing that leaves the bitmap to the right or at the bottom.
  for (uint32_t i = 0; i < 3 * d.width_bytes; i += 2) s.b.mem().write16(s.b.rig().host.vram_base() + below + i, 0x5555);
  for (int y = 0; y < 12; ++y)
    for (int x = 37; x < 40; ++x) s.b.put(d, x, y, 0x5555);
  OutCall rect = Shape(sh::kRectangle, {-10, -10, 200, 200}, s.solid(0x1F).ptr, true);
  rect.clip = true;
  // The caller's clip is larger than the bitmap too, so just the bitmap's own size can stop the
  // rectangle.
  rect.clip_rect = {0, 0, 500, 500};
  ASSERT_EQ(s.call(d, rect), 1u);
  OutCall line = Polyline({{0, 0}, {300, 40}, {0, 11}}, 0);
  ASSERT_EQ(s.call(d, line), 1u);
  // The calls return with commands possibly still unread; without this wait the checks could read
  // memory before the drawing has landed.
  s.b.rig().chip_idle();
  for (int y = 0; y < 12; ++y)
    for (int x = 37; x < 40; ++x) ASSERT_EQ(s.b.get(d, x, y), 0x5555u) << x << "," << y;
  for (uint32_t i = 0; i < 3 * d.width_bytes; i += 2)
    ASSERT_EQ(s.b.mem().read16(s.b.rig().host.vram_base() + below + i), 0x5555u) << i;
  // The screen without a clip: the rectangle's interior stops at the screen's own edge.
  ASSERT_EQ(s.call(Shape(sh::kRectangle, {100, 90, 900, 900}, s.solid(0x1F).ptr)), 1u);
  const std::vector<Burst> got = s.bursts();
  ASSERT_EQ(got.size(), 2u);
  // The width is 160 - 100 = 60 and the height 100 - 90 = 10, cut in the burst itself: there are
  // two bursts and neither sets a clip.
  EXPECT_EQ(got[1], B(3, 0x3FC, {0x1F, 100u << 16 | 90, 60u << 16 | 10}));
}

TEST(DispatchStreams, TheDrawingModeKeepsItsOwnBackgroundWord) {
  StreamBoard s;
  for (uint16_t bk : {1, 2, 3}) {
    OutCall c = Shape(sh::kScanlines, {0, 5, 10, 30}, s.solid(0x1F).ptr);
    c.bk_mode = bk;
    ASSERT_EQ(s.call(c), 1u);
    EXPECT_EQ(s.b.last_bk_mode(), bk);
    // Shape() returns a fresh call, so the background mode has to be set again below. The
    // transparent hatch is the case in which the core treats 3 as transparent while the host's
    // word must stay 3.
    c = Shape(sh::kEllipse, {10, 10, 40, 30}, s.hatched().ptr, true);
    c.bk_mode = bk;
    ASSERT_EQ(s.call(c), 1u);
    EXPECT_EQ(s.b.last_bk_mode(), bk);
  }
}

}  // namespace
}  // namespace kz::gen2::test
