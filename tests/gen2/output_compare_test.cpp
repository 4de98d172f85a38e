// Output of the second generation against the first: the same random calls (every shape, pen
// style, ROP2, background mode, brush kind and clip, on the screen and on a device bitmap in video
// memory) on a first-generation and a second-generation core of one build give the same results,
// the same screens and the same device bitmaps, under every timing of the ring; and afterwards the
// second generation's chip is back in its defaults. At 16 bits the first generation's pixels are
// 5-5-5, so pixels are compared under 0x7FFF.
#include <gtest/gtest.h>

#include <random>

#include "cores/common/shape/output_state.h"
#include "tests/gen1/hw_blit_fixture.h"
#include "tests/gen1/output_fixture.h"
#include "tests/gen2/output2_fixture.h"
#include "tests/gen2/second_generation_board.h"

namespace kz::gen2::test {
namespace {

using namespace gen1::test;
namespace sh = core::shape;
// Size of both screens and the base for the random coordinates, which overshoot it on purpose so
// that clipping at each edge is exercised.
constexpr int kW = 80, kH = 60;

// Both ends are included: In(rng, -2, 2) yields five values. hi must not be below lo, or the
// modulus becomes zero or wraps. Plain modulo on mt19937 gives the same sequence with every
// standard library, which uniform_int_distribution does not promise.
int In(std::mt19937& rng, int lo, int hi) { return lo + int(rng() % uint32_t(hi - lo + 1)); }

// Brushes both generations realise alike: solid, hatched, monochrome patterns in the drawing
// mode's colours, colour patterns.
RefBrush RandomBrush(std::mt19937& rng, int bits) {
  RefBrush br;
  const uint32_t all = PixelMaskOf(bits);
  for (int r = 0; r < 8; ++r) {
    // One byte serves both row sets, so the two descriptions of a monochrome brush agree.
    br.mono_rows[r] = br.mask_rows[r] = uint8_t(rng());
    for (int c = 0; c < 8; ++c) br.colour[r][c] = rng() & all;
  }
  br.fg = rng() & all;
  br.bg = rng() & all;
  switch (rng() % 4) {
    case 0: {
      br.flags = 0x01, br.style = 0;
      const uint32_t solid = rng() & all;
      // All 64 cells take one value, so the brush reads as the same colour at any pattern origin.
      for (auto& row : br.colour)
        for (uint32_t& c : row) c = solid;
      break;
    }
    case 1: br.style = 2; break;
    case 2: br.flags = 0x04, br.style = 3; break;
    default: br.style = 3; break;
  }
  // A hatched brush's colour cells must match its mask. The top bit is column 0: a row of 0x81
  // gives fg in columns 0 and 7 and bg in the six between.
  if (br.style == 2)
    for (int r = 0; r < 8; ++r)
      for (int c = 0; c < 8; ++c) br.colour[r][c] = (br.mask_rows[r] >> (7 - c)) & 1 ? br.fg : br.bg;
  return br;
}

// Returns n points, or n + 1 when the far one is added, so callers must take the length from the
// result.
std::vector<Pt> RandomPoints(std::mt19937& rng, int n, int spread) {
  std::vector<Pt> pts;
  for (int i = 0; i < n; ++i) pts.push_back({In(rng, -spread, kW + spread), In(rng, -spread, kH + spread)});
  if (rng() % 8 == 0) pts.push_back({In(rng, -3000, 3000), In(rng, -3000, 3000)});  // far outside
  return pts;
}

// Word layout: a leading x, the line's y, then one to four pairs of x, so 4 to 10 words.
std::vector<int16_t> ScanPoints(std::mt19937& rng, int y) {
  std::vector<int16_t> w{int16_t(rng() % 100), int16_t(y)};
  for (int i = 0, n = In(rng, 1, 4); i < n; ++i) {
    const int x0 = In(rng, -10, kW + 10);
    w.push_back(int16_t(x0));
    // The second x may equal or precede the first, which brings in empty and reversed spans.
    w.push_back(int16_t(x0 + In(rng, -4, 30)));
  }
  return w;
}

// The calls of one round: one shape, or a scan batch.
std::vector<OutCall> RandomCalls(std::mt19937& rng, OutCall c) {
  std::vector<OutCall> calls;
  const int kind = In(rng, 0, 11);
  // Replaces w with left, top, right, bottom. The extents start at -2, so empty and reversed boxes
  // occur as well.
  auto box = [&](std::vector<int16_t>& w) {
    const int x0 = In(rng, -10, kW), y0 = In(rng, -10, kH);
    w = {int16_t(x0), int16_t(y0), int16_t(x0 + In(rng, -2, 60)), int16_t(y0 + In(rng, -2, 50))};
  };
  switch (kind) {
    case 0:
    case 1: c.style = sh::kPolyline, c.words = Words(RandomPoints(rng, In(rng, 2, 9), 30)); break;
    case 2: c.style = sh::kScanlines, c.words = ScanPoints(rng, In(rng, -5, kH + 5)); break;
    case 3: {
      // Begin and end are copies of c without words, so the whole batch shares one pen, ROP2,
      // background and clip.
      OutCall begin = c;
      begin.style = sh::kBeginScan, begin.words.clear(), begin.count = 0;
      calls.push_back(begin);
      // Three times in four y advances by one; otherwise it moves by -2 to 2, so a batch also
      // meets repeated, skipped and backward lines.
      for (int i = 0, y = In(rng, 0, kH), n = In(rng, 1, 10); i < n; ++i, y += rng() % 4 ? 1 : In(rng, -2, 2)) {
        c.style = sh::kScanlines, c.words = ScanPoints(rng, y);
        calls.push_back(c);
      }
      OutCall end = begin;
      end.style = sh::kEndScan;
      calls.push_back(end);
      // The batch is complete here; falling through would append its last scan line again after
      // the end call.
      return calls;
    }
    case 4: {
      c.style = sh::kScanRecords;
      c.count = In(rng, 1, 5);
      const int y0 = In(rng, -3, kH);
      for (int r = 0; r < c.count; ++r) {
        const std::vector<int16_t> p = ScanPoints(rng, y0 + r);
        // Each record is the count of x words, y, a zero, the x words, and the count again. Two
        // spans give {4, y, 0, x, x, x, x, 4}, eight words. The first two words from ScanPoints
        // are dropped because the record carries its own y.
        const int16_t xs = int16_t(p.size() - 2);
        c.words.insert(c.words.end(), {xs, int16_t(y0 + r), 0});
        c.words.insert(c.words.end(), p.begin() + 2, p.end());
        c.words.push_back(xs);
      }
      break;
    }
    case 5: c.style = sh::kRectangle, box(c.words); break;
    case 6:
    case 7:
      c.style = rng() % 2 ? sh::kAltPolygon : sh::kWindPolygon;
      c.words = Words(RandomPoints(rng, In(rng, 3, 10), 15));
      // The initializer list copies both words before the insert can reallocate the vector they
      // come from.
      if (rng() % 3 == 0) c.words.insert(c.words.end(), {c.words[0], c.words[1]});  // closed
      break;
    case 8: c.style = rng() % 2 ? sh::kEllipse : sh::kCircle, box(c.words); break;
    case 9:
    case 10: {
      const uint16_t arcs[] = {sh::kArc, sh::kPie, sh::kChord};
      c.style = arcs[rng() % 3];
      box(c.words);
      // Two further points follow the box, making eight words.
      for (int i = 0; i < 2; ++i) c.words.insert(c.words.end(), {int16_t(In(rng, -10, kW + 10)), int16_t(In(rng, -10, kH + 10))});
      break;
    }
    default:
      c.style = sh::kRoundRect;
      box(c.words);
      // The corner sizes may be zero or exceed the box.
      c.words.insert(c.words.end(), {int16_t(In(rng, 0, 40)), int16_t(In(rng, 0, 40))});
      break;
  }
  calls.push_back(c);
  return calls;
}

std::string Describe(const OutCall& c, const RefBrush& br) {
  return "style " + std::to_string(c.style) + " brush " +
         (c.brush.is_null() ? std::string("none") : std::to_string(br.style) + "/" + std::to_string(br.flags)) +
         " rop2 " + std::to_string(c.rop2) + " bk " + std::to_string(c.bk_mode) + " pen " +
         (c.pen ? std::to_string(c.pen_fields.style) : std::string("none")) + (c.clip ? " clipped" : "");
}

// The parameter is the number of bits per pixel.
class Generations : public ::testing::TestWithParam<int> {};

TEST_P(Generations, RandomCallsDrawTheSamePixels) {
  const int bits = GetParam();
  OutputBoard one(bits, kW, kH), two(bits, kW, kH, &LoadSecondGeneration);
  const uint32_t pitch = one.rig().host.pitch();
  // The device bitmaps' offset is computed from the first board's pitch and used on both, so the
  // pitches must agree.
  ASSERT_EQ(pitch, two.rig().host.pitch());
  const Surface screens[2] = {one.screen(), two.screen()};
  const Surface devices[2] = {one.device(37, 29, pitch * (kH + 2)), two.device(37, 29, pitch * (kH + 2))};
  const Timing timings[] = {{sim::ChannelRing::Policy::Random, sim::ChannelRing::Drawing::Random},
                            {sim::ChannelRing::Policy::Stingy, sim::ChannelRing::Drawing::Lazy},
                            {sim::ChannelRing::Policy::Generous, sim::ChannelRing::Drawing::Eager}};
  // The seed is fixed per depth, so a failing round recurs on the next run.
  std::mt19937 rng(uint32_t(40 + bits));
  for (int round = 0; round < 400; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    two.rig().ring.set_policy(timings[round % 3].policy, uint32_t(round));
    two.rig().ring.set_drawing(timings[round % 3].drawing);
    const bool device = round % 3 == 1;
    const Surface& d1 = device ? devices[0] : screens[0];
    const Surface& d2 = device ? devices[1] : screens[1];
    const uint32_t seed = rng();
    // Two generators from one seed give both surfaces the same starting pixels, and rng advances
    // by a single draw however large the surface is.
    std::mt19937 f1(seed), f2(seed);
    one.fill_random(d1, f1);
    two.fill_random(d2, f2);

    const RefBrush br = RandomBrush(rng, bits);
    OutCall c;
    const bool with_brush = rng() % 6 != 0;
    c.rop2 = uint16_t(In(rng, 1, 16));
    c.bk_mode = uint16_t(In(rng, 1, 2));
    // These colours keep random bits above the pixel depth, unlike the brush's, which are masked.
    c.bk = rng();
    c.text = rng();
    c.pen = rng() % 5 != 0;
    c.pen_fields = {uint16_t(In(rng, 0, 6)), uint32_t(rng())};
    c.clip = rng() % 2;
    // Right and bottom are drawn independently of left and top, so the clip can be empty, inverted
    // or larger than the surface.
    c.clip_rect = {In(rng, -5, 40), In(rng, -5, 30), In(rng, 0, kW + 20), In(rng, 0, kH + 20)};
    const std::vector<OutCall> calls = RandomCalls(rng, c);
    SCOPED_TRACE(Describe(calls.back(), with_brush ? br : RefBrush{}));
    // Each board has its own memory, so the brush is built once in each and every call is copied
    // to receive that board's pointer.
    const sim::FarPtr16 b1 = with_brush ? one.brush(br).ptr : sim::FarPtr16{};
    const sim::FarPtr16 b2 = with_brush ? two.brush(br).ptr : sim::FarPtr16{};
    for (size_t i = 0; i < calls.size(); ++i) {
      OutCall k1 = calls[i], k2 = calls[i];
      k1.brush = b1, k2.brush = b2;
      const uint32_t r1 = one.output(d1, k1), r2 = two.output(d2, k2);
      // A differing result ends the test at once, before later rounds build on it.
      ASSERT_EQ(r2, r1) << "call " << i;
    }
    ExpectSamePixels(two.image(d2), one.image(d1), bits);
    // Checked every round, so state left behind is reported in the round that caused it.
    ExpectSecondGenerationDefaults(two);
  }
  EXPECT_EQ(two.rig().host.problems(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Builds, Generations, ::testing::Values(8, 16, 32),
                         [](const auto& i) { return "bpp" + std::to_string(i.param); });

}  // namespace
}  // namespace kz::gen2::test
