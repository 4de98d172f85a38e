// OS_POLYLINE on the chip (the screen and device bitmaps) and by the processor (memory bitmaps of
// the build's depth and of 1 bit) against the line reference: random polylines in every octant,
// clipped, with every pen style, ROP2 and background mode; and the edge cases of the rule.
#include <gtest/gtest.h>

#include <random>

#include "tests/gen1/hw_blit_fixture.h"
#include "tests/gen1/output_fixture.h"

namespace kz::gen1::test {
namespace {

uint32_t MaskOf(int bpp) { return bpp == 1 ? 1 : PixelMaskOf(bpp); }

// The clip a call draws in: the host's, its left and top raised to 0, cut to the destination.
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

void ExpectImage(const RefImage& got, const RefImage& want, const std::string& what) {
  const uint32_t m = MaskOf(got.bpp);
  for (int y = 0; y < got.h; ++y)
    for (int x = 0; x < got.w; ++x)
      ASSERT_EQ(got.at(x, y) & m, want.at(x, y) & m) << what << ": pixel " << x << "," << y;
}

Pt RandomPoint(std::mt19937& rng, int w, int h) {
  switch (rng() % 6) {
    case 0: return {int(rng() % 4000) - 2000, int(rng() % 4000) - 2000};  // far outside
    case 1: return {int(rng() % uint32_t(w)), int(rng() % uint32_t(h))};
    default: return {int(rng() % uint32_t(w + 60)) - 30, int(rng() % uint32_t(h + 60)) - 30};
  }
}

std::vector<Pt> RandomPolyline(std::mt19937& rng, int w, int h) {
  std::vector<Pt> pts{RandomPoint(rng, w, h)};
  const int n = 2 + int(rng() % 7);
  while (int(pts.size()) < n) {
    const Pt last = pts.back();
    switch (rng() % 6) {
      case 0: pts.push_back({last.x + int(rng() % 41) - 20, last.y}); break;  // horizontal
      case 1: pts.push_back({last.x, last.y + int(rng() % 41) - 20}); break;  // vertical
      case 2: {                                                               // diagonal
        const int d = int(rng() % 41) - 20;
        pts.push_back({last.x + d, last.y + (rng() % 2 ? d : -d)});
        break;
      }
      case 3: pts.push_back(last); break;  // a zero-length segment
      default: pts.push_back(RandomPoint(rng, w, h)); break;
    }
  }
  return pts;
}

class Polylines : public ::testing::TestWithParam<int> {};

TEST_P(Polylines, RandomPolylinesAgreeWithTheLineReference) {
  const int bits = GetParam();
  std::mt19937 rng(uint32_t(17 + bits));
  OutputBoard b(bits);
  const Surface screen = b.screen();
  const Surface device = b.device(40, 30, 0x40000);
  const Surface bitmap = b.make(Kind::Bitmap, 50, 33, bits);
  const Surface huge = b.make(Kind::Huge, 37, 40, bits, 9);
  const Surface dib = b.make(Kind::DibBottom, 45, 20, bits);
  const Surface mono = b.make(Kind::Bitmap, 43, 29, 1);
  const Surface* dests[] = {&screen, &device, &bitmap, &huge, &dib, &mono};
  for (int iter = 0; iter < 600; ++iter) {
    const Surface& s = *dests[rng() % 6];
    b.fill_random(s, rng);
    OutCall c;
    const std::vector<Pt> pts = RandomPolyline(rng, s.w, s.h);
    c.words = Words(pts);
    c.pen_fields.style = uint16_t(rng() % 8);
    c.pen_fields.colour = rng() % 4 ? uint32_t(rng()) : 0;
    c.rop2 = uint16_t(1 + rng() % 16);
    c.bk_mode = uint16_t(1 + rng() % 2);
    c.bk = rng() % 4 ? uint32_t(rng()) : c.pen_fields.colour;
    c.clip = rng() % 2;
    c.clip_rect = {int(rng() % 30) - 10, int(rng() % 30) - 10, int(rng() % 70), int(rng() % 60)};
    const RefClip clip = Effective(c, s);

    RefImage want = b.image(s);
    const uint32_t result = b.output(s, c);
    SCOPED_TRACE("iteration " + std::to_string(iter));
    ASSERT_EQ(result, 1u);
    if (c.rop2 != 11 && (!c.clip || (c.clip_rect.right > std::max(c.clip_rect.left, 0) &&
                                      c.clip_rect.bottom > std::max(c.clip_rect.top, 0)))) {
      RefPen pen{c.pen_fields.style, c.pen_fields.colour, c.rop2, c.bk_mode, c.bk};
      if (pen.style > 6) pen.style = 0;
      RefDrawLine(want, RefPolyline(pts, pen.style, clip), pen);
    }
    ExpectImage(b.image(s), want, "polyline");
    if (s.kind == Kind::Screen || s.kind == Kind::Device) ExpectChipDefaults(b);
  }
}

INSTANTIATE_TEST_SUITE_P(Depths, Polylines, ::testing::Values(8, 16, 32));

// A closed outline lights each joint once: drawn with R2_XORPEN onto black it lights exactly the
// pixels that R2_COPYPEN lights, with every pen style, and drawn twice it leaves black.
TEST(Polylines, XorLightsEveryJointOnce) {
  for (int bits : {8, 16, 32}) {
    OutputBoard b(bits);
    for (const Surface& s : {b.screen(), b.make(Kind::DibTop, 64, 48, bits)}) {
      for (uint16_t style : {0, 1, 2, 3, 4}) {
        OutCall c;
        c.words = Words({{5, 5}, {40, 9}, {58, 30}, {33, 44}, {20, 27}, {3, 40}, {5, 5}});
        c.pen_fields = {style, PixelMaskOf(bits)};
        c.bk_mode = 1;
        const RefImage black(s.w, s.h, bits);
        b.load(s, black);
        b.output(s, c);
        const RefImage copy = b.image(s);
        b.load(s, black);
        c.rop2 = 7;
        b.output(s, c);
        ExpectSamePixels(b.image(s), copy, bits);
        b.output(s, c);
        ExpectSamePixels(b.image(s), black, bits);
      }
    }
  }
}

}  // namespace
}  // namespace kz::gen1::test
