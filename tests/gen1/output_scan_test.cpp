// OS_SCANLINES, scan batches, the span records of style 5 and OS_RECTANGLE: the chip (the
// screen) against the processor (a memory bitmap of the same pixels) over random calls, and the
// edge cases of the batching and of rectangles.
#include <gtest/gtest.h>

#include <random>

#include "cores/common/shape/output_state.h"
#include "tests/gen1/hw_blit_fixture.h"
#include "tests/gen1/output_fixture.h"

namespace kz::gen1::test {
namespace {

namespace sh = core::shape;
constexpr uint32_t kDeclined = 0xFFFFFFFF;
constexpr int kW = 64, kH = 48;

// Brushes the chip and the processor fill alike: solid, hatched, monochrome patterns with the
// drawing mode's colours, colour patterns.
RefBrush RandomBrush(std::mt19937& rng, int bits) {
  RefBrush br;
  const uint32_t all = bits == 32 ? 0xFFFFFFFF : (1u << bits) - 1;
  for (int r = 0; r < 8; ++r) {
    br.mono_rows[r] = br.mask_rows[r] = uint8_t(rng());
    for (int c = 0; c < 8; ++c) br.colour[r][c] = rng() & all;
  }
  br.fg = rng() & (bits == 8 ? 0xFF : all);
  br.bg = rng() & (bits == 8 ? 0xFF : all);
  switch (rng() % 4) {
    case 0: br.flags = 0x01, br.style = 0; break;
    case 1: br.style = 2; break;
    case 2: br.flags = 0x04, br.style = 3; break;
    default: br.style = 3; break;
  }
  // The 8-bit build's processor fills a hatch from the colour pattern the host realized from it.
  if (bits == 8 && br.style == 2)
    for (int r = 0; r < 8; ++r)
      for (int c = 0; c < 8; ++c) br.colour[r][c] = (br.mask_rows[r] >> (7 - c)) & 1 ? br.fg : br.bg;
  return br;
}

std::vector<int16_t> ScanPoints(std::mt19937& rng, int y) {
  std::vector<int16_t> w{int16_t(rng() % 100), int16_t(y)};
  const int spans = 1 + int(rng() % 4);
  for (int i = 0; i < spans; ++i) {
    const int x0 = int(rng() % (kW + 20)) - 10;
    w.push_back(int16_t(x0));
    w.push_back(int16_t(x0 + int(rng() % 30) - 4));
  }
  return w;
}

std::vector<int16_t> Records(std::mt19937& rng, int n, int y0) {
  std::vector<int16_t> w;
  for (int r = 0; r < n; ++r) {
    const std::vector<int16_t> p = ScanPoints(rng, y0 + r);
    const int16_t xs = int16_t(p.size() - 2);
    w.insert(w.end(), {xs, int16_t(y0 + r), 0});
    w.insert(w.end(), p.begin() + 2, p.end());
    w.push_back(xs);
  }
  return w;
}

class ChipAgainstProcessor : public ::testing::TestWithParam<int> {};

TEST_P(ChipAgainstProcessor, ScanlinesRecordsAndRectangles) {
  const int bits = GetParam();
  std::mt19937 rng(uint32_t(5 + bits));
  OutputBoard b(bits, kW, kH);
  const Surface screen = b.screen();
  const Surface mem = b.make(Kind::DibTop, kW, kH, bits);
  for (int iter = 0; iter < 300; ++iter) {
    SCOPED_TRACE("iteration " + std::to_string(iter));
    b.fill_random(screen, rng);
    b.load(mem, b.image(screen));
    OutCall c;
    const RefBrush rb = RandomBrush(rng, bits);
    const Brush brush = b.brush(rb);
    c.brush = rng() % 8 ? brush.ptr : sim::FarPtr16{};
    c.rop2 = uint16_t(1 + rng() % 16);
    // The two BitBlt paths keep a transparent background differently by design (the chip by the
    // pattern's bits, the processor by the result's colour): brushes are compared opaque.
    c.bk_mode = c.brush.is_null() ? uint16_t(1 + rng() % 2) : 2;
    c.bk = rng();
    c.text = rng();
    c.pen = rng() % 4;
    c.pen_fields = {uint16_t(rng() % 7), uint32_t(rng())};
    c.clip = rng() % 2;
    c.clip_rect = {int(rng() % 30) - 5, int(rng() % 30) - 5, int(rng() % 80), int(rng() % 60)};
    std::vector<OutCall> calls;
    switch (rng() % 4) {
      case 0:
        c.style = sh::kScanlines;
        c.words = ScanPoints(rng, int(rng() % (kH + 10)) - 5);
        calls.push_back(c);
        break;
      case 1: {
        OutCall begin = c;
        begin.style = sh::kBeginScan;
        begin.words.clear();
        begin.count = 0;
        calls.push_back(begin);
        const int y0 = int(rng() % kH);
        for (int i = 0, y = y0; i < 1 + int(rng() % 12); ++i, y += rng() % 4 ? 1 : int(rng() % 5) - 2) {
          c.style = sh::kScanlines;
          c.words = ScanPoints(rng, y);
          calls.push_back(c);
        }
        OutCall end = begin;
        end.style = sh::kEndScan;
        calls.push_back(end);
        break;
      }
      case 2:
        c.style = sh::kScanRecords;
        c.count = 1 + int(rng() % 6);
        c.words = Records(rng, c.count, int(rng() % kH) - 3);
        calls.push_back(c);
        break;
      default: {
        c.style = sh::kRectangle;
        const int x0 = int(rng() % (kW + 10)) - 5, y0 = int(rng() % (kH + 10)) - 5;
        c.words = {int16_t(x0), int16_t(y0), int16_t(x0 + int(rng() % 40) - 3),
                   int16_t(y0 + int(rng() % 30) - 3)};
        calls.push_back(c);
        break;
      }
    }
    SCOPED_TRACE("style " + std::to_string(calls.back().style) + " brush " +
                 (c.brush.is_null() ? std::string("none") : std::to_string(rb.style) + "/" + std::to_string(rb.flags)) +
                 " rop2 " + std::to_string(c.rop2) + " bk " + std::to_string(c.bk_mode) + " pen " +
                 (c.pen ? std::to_string(c.pen_fields.style) : std::string("none")));
    // A batch is one core's state: the whole sequence on one destination, then on the other.
    std::vector<uint32_t> chip_results;
    for (const OutCall& k : calls) chip_results.push_back(b.output(screen, k));
    for (size_t i = 0; i < calls.size(); ++i) ASSERT_EQ(b.output(mem, calls[i]), chip_results[i]) << i;
    ExpectSamePixels(b.image(screen), b.image(mem), bits);
    ExpectChipDefaults(b);
  }
}

INSTANTIATE_TEST_SUITE_P(Depths, ChipAgainstProcessor, ::testing::Values(8, 16, 32));

// A board with a solid brush of colour 0x7FFF on the 16-bit screen; the span lists handed to the
// chip are counted by the list clips the rectangle object receives.
struct ScanBoard {
  OutputBoard b{16, kW, kH};
  Surface s = b.screen();
  sim::FarPtr16 brush = b.brush(RefBrush{.flags = 1, .style = 0, .colour = {{0x7FFF}}}).ptr;
  OutCall call(uint16_t style, std::vector<int16_t> words, int count = -1) {
    OutCall c;
    c.style = style;
    c.words = std::move(words);
    c.count = count;
    c.brush = brush;
    c.pen = false;
    return c;
  }
  uint32_t scan(std::vector<int16_t> words) { return b.output(s, call(sh::kScanlines, std::move(words))); }
  uint32_t begin() { return b.output(s, call(sh::kBeginScan, {}, 0)); }
  uint32_t end() { return b.output(s, call(sh::kEndScan, {}, 0)); }
  size_t lists() { return Values(b, 3, 0x7F4).size(); }
  uint32_t at(int x, int y) { return b.get(s, x, y); }
};

TEST(ScanBatch, OutsideABatchThreeSpansAreTwoFills) {
  ScanBoard sb;
  sb.b.rig().fifo.log().clear();
  EXPECT_EQ(sb.scan({0, 7, 1, 4, 10, 12, 20, 21}), 1u);
  EXPECT_EQ(sb.lists(), 2u);
  for (int x = 0; x < 25; ++x)
    EXPECT_EQ(sb.at(x, 7), (x >= 1 && x < 4) || (x >= 10 && x < 12) || x == 20 ? 0x7FFFu : 0u) << x;
}

TEST(ScanBatch, ConsecutiveLinesAreOneRunAndAGapStartsAnother) {
  ScanBoard sb;
  sb.b.rig().fifo.log().clear();
  EXPECT_EQ(sb.begin(), 1u);
  for (int y = 3; y < 9; ++y) EXPECT_EQ(sb.scan({0, int16_t(y), 2, 5}), 1u);
  EXPECT_EQ(sb.lists(), 0u) << "held until the batch ends";
  EXPECT_EQ(sb.scan({0, 10, 2, 5}), 1u);  // not the next line: the run goes out
  EXPECT_EQ(sb.lists(), 1u);
  EXPECT_EQ(sb.scan({0, 10, 6, 7}), 1u);  // the same line again
  EXPECT_EQ(sb.lists(), 2u);
  EXPECT_EQ(sb.end(), 1u);
  EXPECT_EQ(sb.lists(), 3u);
  for (int y = 3; y < 11; ++y) EXPECT_EQ(sb.at(2, y), y == 9 ? 0u : 0x7FFFu) << y;
  EXPECT_EQ(sb.at(6, 10), 0x7FFFu);
}

TEST(ScanBatch, ARunHoldsAtMost4230Lines) {
  OutputBoard b(16, 64, 4400);
  sim::HostDriver& host = b.rig().host;
  const Brush br = b.brush(RefBrush{.flags = 1, .style = 0, .colour = {{0x1F}}});
  sim::OutputArgs a;
  a.dest = b.screen().header.dword();
  a.brush = br.ptr;
  a.draw_mode = sim::make_rop2_drawmode(host, 13, 2, 0, 0);
  a.points = sim::make_words(host, {0, 0, 1, 2});
  const uint32_t y_at = b.rig().m.desc.linear(a.points, 8, sim::Access::Read) + 2;
  auto call = [&](uint16_t style, int y) {
    a.style = style;
    a.count = style == sh::kScanlines ? 2 : 0;
    b.mem().write16(y_at, uint16_t(y));
    return sim::call_output(host, a);
  };
  b.rig().fifo.log().clear();
  call(sh::kBeginScan, 0);
  for (int y = 0; y < 4231; ++y) call(sh::kScanlines, y);
  EXPECT_EQ(Values(b, 3, 0x7F4).size(), 1u) << "the 4231st line flushed the first 4230";
  call(sh::kEndScan, 0);
  EXPECT_EQ(Values(b, 3, 0x7F4).size(), 2u);
  EXPECT_EQ(b.get(b.screen(), 1, 0), 0x1Fu);
  EXPECT_EQ(b.get(b.screen(), 1, 4230), 0x1Fu);
}

TEST(ScanBatch, FurtherSpansReachingTheLimitGoOutFirst) {
  ScanBoard sb;
  sb.b.rig().fifo.log().clear();
  sb.begin();
  auto spans = [](int y, int n) {
    std::vector<int16_t> w{0, int16_t(y), 0, 1};
    for (int i = 0; i < n; ++i) w.insert(w.end(), {int16_t(2 + i % 60), int16_t(3 + i % 60)});
    return w;
  };
  EXPECT_EQ(sb.scan(spans(0, 5000)), 1u);
  EXPECT_EQ(sb.lists(), 0u);
  EXPECT_EQ(sb.scan(spans(1, 99)), 1u);  // 5099 held
  EXPECT_EQ(sb.lists(), 0u);
  EXPECT_EQ(sb.scan(spans(2, 1)), 1u);  // 5100: the held ones go out first
  EXPECT_EQ(sb.lists(), 1u);
  sb.end();
  EXPECT_EQ(sb.lists(), 3u);  // the run and the one-line runs
  EXPECT_EQ(sb.at(2, 2), 0x7FFFu);
}

// A single call with more further spans than the scratch buffer holds is filled in pieces.
TEST(ScanBatch, AHugeCallIsFilledInPieces) {
  ScanBoard sb;
  std::vector<int16_t> w{0, 5, 0, 1};
  for (int i = 0; i < 12000; ++i) w.insert(w.end(), {int16_t(i % 64), int16_t(i % 64 + 1)});
  sb.b.rig().fifo.log().clear();
  EXPECT_EQ(sb.scan(w), 1u);
  EXPECT_EQ(sb.lists(), 4u);  // the run, then 5100, 5100 and 1800 one-line runs
  for (int x = 0; x < kW; ++x) ASSERT_EQ(sb.at(x, 5), 0x7FFFu) << x;
}

// What a batch holds survives another user of the scratch buffer between its calls.
TEST(ScanBatch, AnotherScratchUserDoesNotLoseTheBatch) {
  ScanBoard sb;
  sb.begin();
  sb.scan({0, 4, 3, 9, 20, 22});
  sb.scan({0, 5, 3, 9});
  sim::LinearMemory& mem = sb.b.mem();
  mem.write8(sb.b.rig().host.host_shared() + 0x59, 0x81);  // stretching was here
  mem.fill(sim::layout::kScratchBuffer, 0xEE, 0xFFD0);
  sb.scan({0, 6, 3, 9});
  EXPECT_EQ(sb.end(), 1u);
  for (int y = 4; y < 7; ++y) EXPECT_EQ(sb.at(5, y), 0x7FFFu) << y;
  EXPECT_EQ(sb.at(21, 4), 0x7FFFu);
}

TEST(ScanBatch, ALoneEndDrawsNothingAndLeavesTheDrawingModeAlone) {
  ScanBoard sb;
  sb.scan({0, 4, 3, 9});  // a whole call of its own: nothing stays held
  const RefImage before = sb.b.image(sb.s);
  sb.b.rig().fifo.log().clear();
  const OutCall first = sb.call(sh::kScanlines, {0, 4, 3, 9});
  // The state still names the last call's drawing mode; an end must not write it.
  const uint32_t dm = sb.b.mem().read32(sim::layout::kScratchBuffer + 0xFFD0 + 6);
  const uint32_t dm_lin = sb.b.rig().m.desc.linear(sim::FarPtr16::from_dword(dm), 4, sim::Access::Read);
  sb.b.mem().write16(dm_lin + 2, 0x1234);
  EXPECT_EQ(sb.end(), 1u);
  EXPECT_EQ(sb.b.mem().read16(dm_lin + 2), 0x1234);
  EXPECT_TRUE(sb.b.rig().fifo.log().events().empty());
  EXPECT_EQ(sb.b.image(sb.s), before);
  (void)first;
}

TEST(ScanRecords, AMalformedRecordEndsTheCallAfterWhatCameBefore) {
  ScanBoard sb;
  const std::vector<int16_t> good{2, 3, 0, 5, 9, 2};
  for (const std::vector<int16_t>& bad : {std::vector<int16_t>{2, 4, 0, 5, 9, 4},  // trailing n
                                          std::vector<int16_t>{3, 4, 0, 5, 9, 1, 3},  // odd n
                                          std::vector<int16_t>{0, 4, 0, 0}}) {       // n below 2
    std::vector<int16_t> w = good;
    w.insert(w.end(), bad.begin(), bad.end());
    EXPECT_EQ(sb.b.output(sb.s, sb.call(sh::kScanRecords, w, 2)), kDeclined);
    EXPECT_EQ(sb.at(5, 3), 0x7FFFu);
    EXPECT_EQ(sb.at(5, 4), 0u);
    sb.b.put(sb.s, 5, 3, 0);
  }
}

// Scanlines into a memory bitmap are cut to the clip's lines.
TEST(Scanlines, MemoryBitmapsAreClippedVertically) {
  OutputBoard b(32);
  const Surface m = b.make(Kind::Bitmap, 20, 20, 32);
  OutCall c;
  c.style = sh::kScanlines;
  c.brush = b.brush(RefBrush{.flags = 1, .style = 0, .colour = {{0x123456}}}).ptr;
  c.clip = true;
  c.clip_rect = {0, 5, 20, 10};
  for (int y : {4, 5, 9, 10}) {
    c.words = {0, int16_t(y), 0, 20};
    EXPECT_EQ(b.output(m, c), 1u);
  }
  for (int y = 0; y < 20; ++y) EXPECT_EQ(b.get(m, 3, y), y == 5 || y == 9 ? 0x123456u : 0u) << y;
}

TEST(Scanlines, WithoutABrushTheSpansTakeThePenColour) {
  OutputBoard b(16);
  const Surface m = b.make(Kind::Bitmap, 20, 4, 16);
  const Surface mono = b.make(Kind::Bitmap, 20, 4, 1);
  OutCall c;
  c.style = sh::kScanlines;
  c.words = {0, 1, 2, 8};
  c.pen_fields = {0, 0x03E0};
  EXPECT_EQ(b.output(m, c), 1u);
  c.pen_fields = {0, 0x7FFF};  // white: the 1-bit form of the scratch brush is all ones
  EXPECT_EQ(b.output(mono, c), 1u);
  for (int x = 0; x < 10; ++x) {
    EXPECT_EQ(b.get(m, x, 1), x >= 2 && x < 8 ? 0x03E0u : 0u) << x;
    EXPECT_EQ(b.get(mono, x, 1), x >= 2 && x < 8 ? 1u : 0u) << x;
  }
}

// A rectangle is handed to the fill entry as a plain BitBlt rectangle, whatever flags the host's
// bkMode carries: with bit 3 (the span-list flag) set by the host, an OS_RECTANGLE and a polygon
// drawn as a rectangle draw what they draw under the plain TRANSPARENT and OPAQUE, after a call
// that left a span list's address in the frame.
TEST(Rectangles, TheHostsSpanListFlagIsNotTakenForASpanList) {
  for (int bits : {8, 16, 32}) {
    OutputBoard b(bits, 64, 48);
    RefBrush colours{.style = 3};
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) colours.colour[y][x] = uint32_t(0x1234567 * (x + 8 * y + 1)) & PixelMaskOf(bits);
    const sim::FarPtr16 brush = b.brush(colours).ptr;
    struct Shape {
      uint16_t style;
      std::vector<int16_t> words;
    };
    const Shape shapes[] = {{sh::kRectangle, {3, 4, 20, 17}}, {sh::kAltPolygon, {4, 5, 30, 5, 30, 20, 4, 20}}};
    for (const Surface& s : {b.screen(), b.make(Kind::Bitmap, 40, 36, bits)})
      for (const Shape& shape : shapes)
        for (const uint16_t plain : {1, 2}) {
          SCOPED_TRACE(testing::Message() << bits << " bits, style " << shape.style << ", bkMode " << plain
                                          << (s.kind == Kind::Screen ? " on the screen" : " in memory"));
          RefImage drawn[2];
          for (const uint16_t host_flags : {0, 8}) {
            b.load(s, RefImage(s.w, s.h, bits));
            OutCall spans;  // leaves a span list's address in the frame
            spans.style = sh::kScanlines;
            spans.words = {30, 1, 2, 9};
            spans.brush = brush;
            ASSERT_EQ(b.output(s, spans), 1u);
            b.load(s, RefImage(s.w, s.h, bits));
            OutCall c;
            c.style = shape.style;
            c.words = shape.words;
            c.brush = brush;
            c.pen = false;
            c.rop2 = 7;
            c.bk_mode = uint16_t(plain | host_flags);
            ASSERT_EQ(b.output(s, c), 1u);
            EXPECT_EQ(b.last_bk_mode(), c.bk_mode);
            drawn[host_flags ? 1 : 0] = b.image(s);
          }
          ExpectSamePixels(drawn[1], drawn[0], bits);
          EXPECT_NE(drawn[0], RefImage(s.w, s.h, bits));
        }
  }
}

TEST(Rectangles, ThinRectanglesOfTheDesign) {
  OutputBoard b(16, 64, 48);
  for (const Surface& s : {b.screen(), b.make(Kind::Bitmap, 30, 30, 16)}) {
    const Brush brush = b.brush(RefBrush{.flags = 1, .style = 0, .colour = {{0x03E0}}});
    OutCall c;
    c.style = sh::kRectangle;
    c.brush = brush.ptr;
    c.pen_fields = {0, 0x7C00};
    c.words = {10, 10, 11, 20};  // one pixel wide: only the border line
    EXPECT_EQ(b.output(s, c), 1u);
    c.pen = false;
    c.words = {14, 10, 16, 20};  // no pen: x = 14 on lines 10 to 18
    EXPECT_EQ(b.output(s, c), 1u);
    for (int y = 8; y < 22; ++y) {
      EXPECT_EQ(b.get(s, 10, y), y >= 10 && y < 20 ? 0x7C00u : 0u) << y;
      EXPECT_EQ(b.get(s, 11, y), 0u) << y;
      EXPECT_EQ(b.get(s, 14, y), y >= 10 && y <= 18 ? 0x03E0u : 0u) << y;
      EXPECT_EQ(b.get(s, 15, y), 0u) << y;
    }
  }
}

// No pixel is lit twice: drawn once with R2_XORPEN onto black, a shape lights exactly the pixels
// that R2_COPYPEN lights; drawn twice it leaves the destination as it was.
TEST(Rectangles, XorLightsEveryPixelOnce) {
  for (int bits : {8, 16, 32}) {
    OutputBoard b(bits, 64, 48);
    for (const Surface& s : {b.screen(), b.make(Kind::Bitmap, 40, 30, bits)}) {
      const uint32_t colour = PixelMaskOf(bits);
      OutCall c;
      c.style = sh::kRectangle;
      c.brush = b.brush(RefBrush{.flags = 1, .style = 0, .colour = {{colour}}}).ptr;
      c.pen_fields = {0, colour};
      for (const std::vector<int16_t>& r : {std::vector<int16_t>{3, 4, 20, 17}, {5, 5, 6, 25},
                                            {2, 9, 30, 10}, {-5, -5, 8, 8}}) {
        c.words = r;
        b.load(s, RefImage(s.w, s.h, bits));
        c.rop2 = 13;
        b.output(s, c);
        const RefImage copy = b.image(s);
        b.load(s, RefImage(s.w, s.h, bits));
        c.rop2 = 7;
        b.output(s, c);
        ExpectSamePixels(b.image(s), copy, bits);
        b.output(s, c);
        ExpectSamePixels(b.image(s), RefImage(s.w, s.h, bits), bits);
      }
    }
  }
}

}  // namespace
}  // namespace kz::gen1::test
