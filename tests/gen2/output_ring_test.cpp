// The second generation's lines and polygons against the first generation's independent
// references (tests/gen1/output_fixture.h: the pixels a polyline lights with its style, the pixels
// a polygon's interior covers), and the ring discipline of the longest calls: 32767-point
// polylines, solid and styled, and a convex polygon of 511 vertices whose strip is mostly whole
// triangles, written into a ring that the chip, a lap behind, reads stingily or at random: every
// burst waits for its room, so no unread command is overwritten (the ring model fails the test
// if one is).
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

#include "cores/common/shape/output_state.h"
#include "cores/gen2/ring.h"
#include "tests/gen1/hw_blit_fixture.h"
#include "tests/gen1/output_fixture.h"
#include "tests/gen2/output2_fixture.h"
#include "tests/gen2/second_generation_board.h"

namespace kz::gen2::test {
namespace {

using namespace gen1::test;
namespace sh = core::shape;

int In(std::mt19937& rng, int lo, int hi) { return lo + int(rng() % uint32_t(hi - lo + 1)); }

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

std::vector<Pt> Points(const OutCall& c) {
  std::vector<Pt> p;
  for (size_t i = 0; i + 1 < c.words.size(); i += 2) p.push_back({c.words[i], c.words[i + 1]});
  return p;
}

// What a polyline call must leave: the reference's pixels drawn with the call's pen.
RefImage ExpectedLine(RefImage img, const OutCall& c, const Surface& s) {
  if (!c.pen) return img;
  RefPen pen{c.pen_fields.style, c.pen_fields.colour & PixelMaskOf(s.bpp), c.rop2, c.bk_mode, c.bk & PixelMaskOf(s.bpp)};
  RefDrawLine(img, RefPolyline(Points(c), c.pen_fields.style, Effective(c, s)), pen);
  return img;
}

class References : public ::testing::TestWithParam<int> {};

TEST_P(References, PolylinesLightTheReferencesPixels) {
  const int bits = GetParam();
  constexpr int kW = 90, kH = 70;
  OutputBoard b(bits, kW, kH, &LoadSecondGeneration);
  const Surface screen = b.screen(), device = b.device(41, 33, b.rig().host.pitch() * (kH + 1));
  std::mt19937 rng(uint32_t(7 * bits));
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const Surface& s = round % 3 == 2 ? device : screen;
    b.fill_random(s, rng);
    OutCall c;
    c.style = sh::kPolyline;
    std::vector<Pt> pts{{In(rng, -20, s.w + 20), In(rng, -20, s.h + 20)}};
    for (int i = 0, n = In(rng, 1, 8); i < n; ++i) {
      const Pt l = pts.back();
      const int d = In(rng, -25, 25);
      switch (rng() % 5) {
        case 0: pts.push_back({l.x + d, l.y}); break;
        case 1: pts.push_back({l.x, l.y + d}); break;
        case 2: pts.push_back({l.x + d, l.y + (rng() % 2 ? d : -d)}); break;
        case 3: pts.push_back(l); break;
        default: pts.push_back({In(rng, -30, s.w + 30), In(rng, -30, s.h + 30)}); break;
      }
    }
    c.words = Words(pts);
    c.rop2 = uint16_t(In(rng, 1, 16));
    c.bk_mode = uint16_t(In(rng, 1, 2));
    c.bk = rng();
    c.pen_fields = {uint16_t(In(rng, 0, 6)), uint32_t(rng())};
    c.clip = rng() % 2;
    c.clip_rect = {In(rng, -5, 30), In(rng, -5, 30), In(rng, 10, kW + 10), In(rng, 10, kH + 10)};
    if (c.rop2 == sh::kR2Nop) continue;
    const RefImage want = ExpectedLine(b.image(s), c, s);
    ASSERT_EQ(b.output(s, c), 1u);
    ExpectSamePixels(b.image(s), want, bits);
  }
  ExpectSecondGenerationDefaults(b);
}

TEST_P(References, PolygonInteriorsCoverTheReferencesPixels) {
  const int bits = GetParam();
  constexpr int kW = 80, kH = 64;
  OutputBoard b(bits, kW, kH, &LoadSecondGeneration);
  const Surface screen = b.screen();
  const uint32_t all = PixelMaskOf(bits);
  const sim::FarPtr16 brush = b.brush(RefBrush{.flags = 1, .style = 0, .colour = {{all}}}).ptr;
  std::mt19937 rng(uint32_t(11 * bits));
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    b.fill_random(screen, rng);
    std::vector<Pt> pts;
    const int n = In(rng, 3, 12);
    if (rng() % 2) {
      // Convex: points on an ellipse, in order (the chip's triangles).
      const double cx = In(rng, 0, kW), cy = In(rng, 0, kH), rx = In(rng, 2, 50), ry = In(rng, 2, 40);
      for (int i = 0; i < n; ++i)
        pts.push_back({int(cx + rx * std::cos(6.2831853 * i / n)), int(cy + ry * std::sin(6.2831853 * i / n))});
    } else {
      for (int i = 0; i < n; ++i) pts.push_back({In(rng, -15, kW + 15), In(rng, -15, kH + 15)});
    }
    OutCall c;
    c.style = rng() % 2 ? sh::kWindPolygon : sh::kAltPolygon;
    c.words = Words(pts);
    c.pen = false;
    c.brush = brush;
    c.rop2 = rng() % 2 ? sh::kR2XorPen : sh::kR2CopyPen;
    c.clip = rng() % 2;
    c.clip_rect = {In(rng, -5, 30), In(rng, -5, 30), In(rng, 10, kW + 10), In(rng, 10, kH + 10)};
    RefImage want = b.image(screen);
    for (const Pt& p : RefPolygonFill(pts, c.style == sh::kWindPolygon, Effective(c, screen)))
      want.at(p.x, p.y) = Rop2Bits(c.rop2, all, want.at(p.x, p.y)) & all;
    ASSERT_EQ(b.output(screen, c), 1u);
    ExpectSamePixels(b.image(screen), want, bits);
  }
  ExpectSecondGenerationDefaults(b);
}

INSTANTIATE_TEST_SUITE_P(Builds, References, ::testing::Values(8, 16, 32),
                         [](const auto& i) { return "bpp" + std::to_string(i.param); });

// A ring the chip is a lap behind in: from `at` to the end and from the start up to `room`
// dwords before `at`, bursts that the chip has not read (data for the clip object's ports, which
// draw nothing), the host's variables left by the writer.
void LapBehind(OutputBoard& b, uint32_t at, uint32_t room) {
  b.rig().chip_idle();
  sim::ChannelRing& ring = b.rig().ring;
  ring.idle_at(at);
  b.mem().write32(b.rig().host.write_pos_var(), b.rig().host.command_buffer() + at);
  b.mem().write32(b.rig().host.free_count_var(), 0);
  ring.stall(1u << 30);
  ring.log().enabled = false;
  {
    Ring w(b.rig().m, b.rig().host.hw_info_block());
    // Short bursts: the chip frees little room at each read.
    std::vector<uint32_t> d(16, 0x12345678);
    bool wrapped = false;
    for (;;) {
      const uint32_t off = w.offset();
      if (wrapped && off + 4 * (room + 18) >= at) break;
      w.wait_for_room(17);
      if (w.offset() < off) wrapped = true;
      w.burst(0, 0x400, d.data(), 16);
    }
  }
  ring.log().enabled = true;
  ring.stall(0);
}

const Timing kSlowChips[] = {{sim::ChannelRing::Policy::Stingy, sim::ChannelRing::Drawing::Lazy},
                             {sim::ChannelRing::Policy::Random, sim::ChannelRing::Drawing::Random}};

TEST(RingDiscipline, PolylinesOf32767PointsWaitForEveryBurst) {
  constexpr int kW = 64, kH = 48;
  for (const int pen_style : {0, 2}) {
    for (const Timing& t : kSlowChips) {
      SCOPED_TRACE("pen style " + std::to_string(pen_style));
      OutputBoard b(16, kW, kH, &LoadSecondGeneration);
      const Surface screen = b.screen();
      b.load(screen, RefImage(kW, kH, 16));
      std::mt19937 rng(uint32_t(pen_style + 1));
      OutCall c;
      c.style = sh::kPolyline;
      std::vector<Pt> pts;
      for (int i = 0; i < 32767; ++i) pts.push_back({In(rng, -10, kW + 10), In(rng, -10, kH + 10)});
      c.words = Words(pts);
      c.rop2 = sh::kR2XorPen;
      c.bk_mode = 1;
      c.pen_fields = {uint16_t(pen_style), 0x1234};
      const RefImage want = ExpectedLine(b.image(screen), c, screen);
      LapBehind(b, 0x100000, 1000);
      b.rig().ring.set_policy(t.policy, 5);
      b.rig().ring.set_drawing(t.drawing);
      ASSERT_EQ(b.output(screen, c), 1u);
      ExpectSamePixels(b.image(screen), want, 16);
      EXPECT_GT(b.rig().ring.jumps(), 0u);
      ExpectSecondGenerationDefaults(b);
    }
  }
}

TEST(RingDiscipline, ALongScanBatchWaitsForEverySpanBurst) {
  constexpr int kW = 64, kH = 480;
  for (const Timing& t : kSlowChips) {
    OutputBoard b(16, kW, kH, &LoadSecondGeneration);
    const Surface screen = b.screen();
    b.load(screen, RefImage(kW, kH, 16));
    const sim::FarPtr16 brush = b.brush(RefBrush{.flags = 1, .style = 0, .colour = {{0x7FFF}}}).ptr;
    OutCall c;
    c.brush = brush;
    c.rop2 = sh::kR2XorPen;
    c.pen = false;
    RefImage want = b.image(screen);
    LapBehind(b, 0x100000, 1000);
    b.rig().ring.set_policy(t.policy, 3);
    b.rig().ring.set_drawing(t.drawing);
    OutCall begin = c;
    begin.style = sh::kBeginScan, begin.count = 0;
    ASSERT_EQ(b.output(screen, begin), 1u);
    // Every line its first span and two more: one run of 479 lines and 958 one-line runs.
    for (int y = 0; y < kH - 1; ++y) {
      c.style = sh::kScanlines;
      const int x = y % 50;
      c.words = {0, int16_t(y), int16_t(x), int16_t(x + 3), int16_t(x + 5), int16_t(x + 6), int16_t(x + 9), int16_t(x + 13)};
      for (int i : {x, x + 1, x + 2, x + 5, x + 9, x + 10, x + 11, x + 12}) want.at(i, y) ^= 0x7FFF;
      ASSERT_EQ(b.output(screen, c), 1u);
    }
    OutCall end = begin;
    end.style = sh::kEndScan;
    ASSERT_EQ(b.output(screen, end), 1u);

    ExpectSamePixels(b.image(screen), want, 16);
    ExpectSecondGenerationDefaults(b);
  }
}

// A convex polygon from 510 edge directions sorted by angle (every primitive step with
// max(|dx|, dy) <= 21 and dy > 0) and the edge that closes it: one long chain down, so the strip
// is mostly whole triangles, more than one wait of 2000 dwords holds.
std::vector<Pt> LongChainPolygon(Pt top) {
  std::vector<Pt> steps;
  for (int dy = 1; dy <= 21; ++dy)
    for (int dx = -21; dx <= 21; ++dx)
      if (std::gcd(dx, dy) == 1) steps.push_back({dx, dy});
  std::sort(steps.begin(), steps.end(), [](Pt a, Pt b) { return std::atan2(a.y, a.x) < std::atan2(b.y, b.x); });
  steps.resize(510);
  std::vector<Pt> pts{top};
  for (const Pt& s : steps) pts.push_back({pts.back().x + s.x, pts.back().y + s.y});
  return pts;
}

TEST(RingDiscipline, LargePolygonsWaitForEveryTriangle) {
  constexpr int kW = 400, kH = 300;
  const std::vector<Pt> pts = LongChainPolygon({-800, -2500});
  for (const Timing& t : kSlowChips) {
    OutputBoard b(16, kW, kH, &LoadSecondGeneration);
    const Surface screen = b.screen();
    b.load(screen, RefImage(kW, kH, 16));
    OutCall c;
    c.style = sh::kAltPolygon;
    c.words = Words(pts);
    c.pen = false;
    c.brush = b.brush(RefBrush{.flags = 1, .style = 0, .colour = {{0x7FFF}}}).ptr;
    c.rop2 = sh::kR2CopyPen;
    RefImage want = b.image(screen);
    const std::vector<Pt> inside = RefPolygonFill(pts, false, {0, 0, kW, kH});
    ASSERT_GT(inside.size(), size_t(kW * kH / 4));
    for (const Pt& p : inside) want.at(p.x, p.y) = 0x7FFF;
    LapBehind(b, 0x100000, 1000);
    b.rig().ring.set_policy(t.policy, 9);
    b.rig().ring.set_drawing(t.drawing);
    const uint32_t from = b.rig().ring.put();
    ASSERT_EQ(b.output(screen, c), 1u);
    size_t whole = 0;
    for (const Burst& burst : BurstsSince(b, from)) whole += burst[0] == 0x000CE310;
    EXPECT_GT(whole, 500u);
    ExpectSamePixels(b.image(screen), want, 16);
    ExpectSecondGenerationDefaults(b);
  }
}

}  // namespace
}  // namespace kz::gen2::test
