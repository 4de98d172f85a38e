// StretchBlt (slot 40) of the 16- and 32-bit builds: pixels against a nearest-sample reference,
// both chip paths, the hand-over of equal extents, the worked batch example, the refusals and
// the temporary copy of a screen source.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

#include "cores/common/records/drawmode.h"
#include "cores/gen1/hw_info_block.h"
#include "sim/chip/gen1_stretch.h"
#include "sim/host/host_frame.h"
#include "tests/gen1/blit_fixture.h"
#include "tests/gen1/hw_blit_fixture.h"

namespace kz::gen1::test {
namespace {

constexpr uint32_t kMarker = 0x00CC4B5A, kSrcCopy = 0x00CC0020;

struct Stretch {
  sim::FarPtr16 dest, src, drawmode, clip;
  int dx = 0, dy = 0, dw = 0, dh = 0, sx = 0, sy = 0, sw = 0, sh = 0;
  uint32_t rop = kSrcCopy;
};

uint32_t CallStretch(BlitBoard& b, const Stretch& s) {
  sim::FrameArgs a;
  a.ptr(s.dest).sw(int16_t(s.dx)).sw(int16_t(s.dy)).sw(int16_t(s.dw)).sw(int16_t(s.dh))
      .ptr(s.src).sw(int16_t(s.sx)).sw(int16_t(s.sy)).sw(int16_t(s.sw)).sw(int16_t(s.sh))
      .d(s.rop).ptr({}).ptr(s.drawmode).ptr(s.clip);
  b.rig().fifo.log().clear();
  return b.rig().host.call(40, a);
}

// A source pixel that names its own position, in the source's depth.
uint32_t Label(int bpp, int x, int y) {
  if (bpp == 1) return uint32_t((x * 7 + y * 3) % 5 < 2);
  if (bpp == 16) return uint32_t(x | y << 7) & 0x7FFF;
  return uint32_t(x | y << 12) & 0xFFFFFF;
}

// A 5-5-5 colour as the 32-bit screen receives it from the 16-bit scaling objects.
uint32_t Expand555(uint32_t c) {
  auto e = [](uint32_t v) { return v << 3 | v >> 2; };
  return e(c >> 10 & 31) << 16 | e(c >> 5 & 31) << 8 | e(c & 31);
}

// The destination pixel a source pixel gives.
uint32_t Shown(int bits, int bpp, uint32_t v, uint32_t c0, uint32_t c1) {
  if (bpp == 1) return bits == 16 ? (v ? c1 : c0) : Expand555(v ? c1 : c0);
  return v;
}

// The 1-bpp rule of the 32-bit build: each channel c becomes (c - 1) >> 3, 0 for 0.
uint32_t Mono555(uint32_t rgb) {
  auto c = [](uint32_t v) { return v ? (v - 1) >> 3 : 0; };
  return c(rgb >> 16 & 0xFF) << 10 | c(rgb >> 8 & 0xFF) << 5 | c(rgb & 0xFF);
}

// Nearest sampling from the left and top edges: destination pixel i of an extent d over a source
// extent s shows source pixel floor(i * s / d). The chip's 12.20 steps and 1/16 phases may land a
// pixel off; the steps the core raises so that the scaled image covers its destination, and the
// rows it leaves out when it decimates, move a sample by at most one destination pixel's worth of
// source, which a reduction makes more than one source pixel.
int Ideal(int i, int s, int d) { return int(int64_t(i) * s / d); }
bool Near(int got, int i, int s, int d) {
  const int slack = 1 + (d < s ? (s + d - 1) / d : 0);
  return std::abs(got - Ideal(i, s, d)) <= slack;
}

struct RatioCase {
  int bits, bpp, sw, sh, dw, dh;
  bool marker;  // the command path
  const char* name;
};

class StretchRatios : public ::testing::TestWithParam<RatioCase> {};

TEST_P(StretchRatios, EveryPixelShowsANearbySourcePixel) {
  const RatioCase c = GetParam();
  BlitBoard b(c.bits, 200, 160);
  Surface scr = b.screen();
  for (int y = 0; y < scr.h; ++y)
    for (int x = 0; x < scr.w; ++x) b.put(scr, x, y, 0x1234);
  Surface src = b.make(Kind::Bitmap, c.sw + 3, c.sh + 2, c.bpp);
  for (int y = 0; y < src.h; ++y)
    for (int x = 0; x < src.w; ++x) b.put(src, x, y, Label(c.bpp, x, y));
  const uint32_t text = c.bits == 16 ? 0x7C1F : 0x00FF8040, bk = c.bits == 16 ? 0x03E0 : 0x000102FF;
  const uint32_t c0 = c.bits == 16 ? text : Mono555(text), c1 = c.bits == 16 ? bk : Mono555(bk);
  Stretch s;
  s.dest = scr.header;
  s.src = src.header;
  s.drawmode = b.drawmode(2, bk, text);
  s.dx = 7;
  s.dy = 5;
  s.dw = c.dw;
  s.dh = c.dh;
  s.sx = 2;
  s.sy = 1;
  s.sw = c.sw;
  s.sh = c.sh;
  s.rop = c.marker ? kMarker : kSrcCopy;
  ASSERT_EQ(CallStretch(b, s), 1u);
  ExpectChipDefaults(b);

  const bool exact = c.marker && c.dw % c.sw == 0 && c.dh % c.sh == 0;
  for (int y = 0; y < scr.h; ++y)
    for (int x = 0; x < scr.w; ++x) {
      const uint32_t got = b.get(scr, x, y);
      const bool inside = x >= s.dx && x < s.dx + s.dw && y >= s.dy && y < s.dy + s.dh;
      if (!inside) {
        ASSERT_EQ(got, 0x1234u) << "outside at " << x << "," << y;
        continue;
      }
      const int i = x - s.dx, j = y - s.dy;
      if (c.bpp == 1) {
        // Two colours: some source pixel in reach of the ideal one shows it.
        bool found = false;
        for (int dj = -1; dj <= 1 && !found; ++dj)
          for (int di = -1; di <= 1 && !found; ++di) {
            const int u = Ideal(i, c.sw, c.dw) + di;
            const int v = Ideal(j, c.sh, c.dh) + dj;
            if (u < 0 || v < 0 || u >= c.sw || v >= c.sh) continue;
            if (exact && (di || dj)) continue;
            found = got == Shown(c.bits, 1, Label(1, s.sx + u, s.sy + v), c0, c1);
          }
        ASSERT_TRUE(found) << "at " << x << "," << y << " got 0x" << std::hex << got;
        continue;
      }
      const int u = int(got & (c.bits == 16 ? 0x7F : 0xFFF)) - s.sx;
      const int v = int(got >> (c.bits == 16 ? 7 : 12)) - s.sy;
      ASSERT_TRUE(u >= 0 && u < c.sw && v >= 0 && v < c.sh)
          << "at " << x << "," << y << " a pixel from outside the source rectangle: 0x" << std::hex << got;
      if (exact) {
        ASSERT_EQ(u, i * c.sw / c.dw) << "at " << x << "," << y;
        ASSERT_EQ(v, j * c.sh / c.dh) << "at " << x << "," << y;
      } else {
        ASSERT_TRUE(Near(u, i, c.sw, c.dw)) << "column " << u << " for " << i << " at " << x << "," << y;
        ASSERT_TRUE(Near(v, j, c.sh, c.dh)) << "row " << v << " for " << j << " at " << x << "," << y;
      }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Builds, StretchRatios,
    ::testing::Values(
        // Processor depth sources of the build; enlargements and reductions of both paths.
        RatioCase{16, 16, 20, 15, 40, 30, false, "Sixteen2xBuffer"},
        RatioCase{16, 16, 20, 15, 40, 30, true, "Sixteen2xCommand"},
        RatioCase{16, 16, 17, 13, 51, 39, true, "Sixteen3xCommand"},
        RatioCase{16, 16, 17, 13, 51, 39, false, "Sixteen3xBuffer"},
        RatioCase{16, 16, 40, 30, 23, 17, false, "SixteenShrinkBuffer"},
        RatioCase{16, 16, 40, 30, 23, 17, true, "SixteenShrinkCommand"},
        RatioCase{16, 16, 21, 19, 33, 29, true, "SixteenOddCommand"},
        RatioCase{16, 16, 10, 9, 120, 100, false, "SixteenLargeFactor"},
        RatioCase{16, 16, 60, 120, 50, 14, false, "SixteenTallShrinkBuffer"},
        RatioCase{16, 16, 60, 120, 50, 14, true, "SixteenDecimatedCommand"},
        RatioCase{32, 32, 40, 700, 30, 20, false, "WideDecimatedBuffer"},
        RatioCase{16, 1, 45, 30, 70, 45, false, "MonoBuffer"},
        RatioCase{16, 1, 45, 30, 70, 45, true, "MonoCommand"},
        RatioCase{32, 32, 20, 15, 40, 30, false, "Wide2xBuffer"},
        RatioCase{32, 32, 20, 15, 40, 30, true, "Wide2xCommand"},
        RatioCase{32, 32, 17, 13, 51, 39, true, "Wide3xCommand"},
        RatioCase{32, 32, 17, 13, 51, 39, false, "Wide3xBuffer"},
        RatioCase{32, 32, 40, 30, 23, 17, false, "WideShrinkBuffer"},
        RatioCase{32, 32, 21, 19, 33, 29, true, "WideOddCommand"},
        RatioCase{32, 1, 45, 30, 70, 45, false, "WideMonoBuffer"},
        RatioCase{32, 1, 45, 30, 70, 45, true, "WideMonoCommand"}),
    [](const ::testing::TestParamInfo<RatioCase>& i) { return std::string(i.param.name); });

// Equal extents go to the processor BitBlt row as they are: the same pixels as slot 9 itself.
TEST(Stretch, EqualExtentsDrawAsTheBitBltRow) {
  for (int bits : {16, 32}) {
    SCOPED_TRACE(bits);
    BlitBoard a(bits), c(bits);
    std::mt19937 rng(5);
    Surface sa = a.make(Kind::Bitmap, 30, 20, bits), sc = c.make(Kind::Bitmap, 30, 20, bits);
    a.fill_random(sa, rng);
    c.load(sc, a.image(sa));
    Stretch s;
    s.dest = a.screen().header;
    s.src = sa.header;
    s.drawmode = a.drawmode(2, 0, 0);
    s.dx = -3;
    s.dy = 4;
    s.dw = s.sw = 25;
    s.dh = s.sh = 14;
    s.sx = 2;
    s.sy = 3;
    s.rop = 0x00660046;  // SRCINVERT
    const uint32_t r = CallStretch(a, s);
    BlitBoard::Call k;
    k.dest = c.screen().header;
    k.src = sc.header;
    k.drawmode = c.drawmode(2, 0, 0);
    k.dx = s.dx;
    k.dy = s.dy;
    k.sx = s.sx;
    k.sy = s.sy;
    k.w = s.sw;
    k.h = s.sh;
    k.rop = 0x66;
    k.rop_low = 0x46;
    EXPECT_EQ(r, c.blt(9, k));
    EXPECT_EQ(a.image(a.screen()), c.image(c.screen()));
  }
}

// The worked example: a 100 x 100 source drawn at 150 x 150 through the buffer path (a 1-bpp
// source keeps the 16-bpp row bytes of 200): four batches of 48, 48, 48 and 6 rows converting
// source rows 0-31, 31-63, 63-95 and 95-98, with vertical phases 0, 12, 9 and 5.
TEST(Stretch, WorkedBufferBatches) {
  BlitBoard b(16, 200, 160);
  Surface src = b.make(Kind::Bitmap, 100, 100, 1);
  Stretch s;
  s.dest = b.screen().header;
  s.src = src.header;
  s.drawmode = b.drawmode(2, 0, 0x7FFF);
  s.dw = s.dh = 150;
  s.sw = s.sh = 100;
  ASSERT_EQ(CallStretch(b, s), 1u);
  const auto& batches = b.rig().engine.model<sim::StretchBufferModel>(0x1800)->batches();
  ASSERT_EQ(batches.size(), 4u);
  const uint32_t step = (100u << 20) / 151;
  const int heights[] = {48, 48, 48, 6}, ys[] = {0, 48, 96, 144};
  const uint32_t rows[] = {32, 33, 33, 4}, phases[] = {0, 12, 9, 5};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(batches[size_t(i)].hstep, step);
    EXPECT_EQ(batches[size_t(i)].vstep, step);
    EXPECT_EQ(batches[size_t(i)].y, ys[i]);
    EXPECT_EQ(batches[size_t(i)].h, heights[i]);
    EXPECT_EQ(batches[size_t(i)].rows, rows[i]);
    EXPECT_EQ(batches[size_t(i)].vphase, phases[i]);
    EXPECT_EQ(batches[size_t(i)].pitch, 200u);
    EXPECT_EQ(batches[size_t(i)].offset, i % 2 ? 0x3E10u : 0x20u);
  }
  // Through the command path the factors are 151/100.
  s.rop = kMarker;
  ASSERT_EQ(CallStretch(b, s), 1u);
  const uint32_t f = (151u << 20) / 100;
  EXPECT_EQ(Values(b, 7, 0x308), std::vector<uint32_t>{f});
  EXPECT_EQ(Values(b, 7, 0x30C), std::vector<uint32_t>{f});
  ExpectChipDefaults(b);
}

// The same example as the whole stream of method writes, written out from the engine's steps: a
// 100 x 100 source from (0, 0) at 150 x 150, no clip rectangle (a 1-bpp source: at 16 bpp a ratio
// of 1 in both directions takes the command path). The clip's right edge is pulled in to 150 (the
// row's pad of 4 pixels), its bottom to 150; row width 100, row bytes 200; every batch's
// horizontal phase is 0.
TEST(Stretch, WorkedBufferStream) {
  BlitBoard b(16, 200, 160);
  Surface src = b.make(Kind::Bitmap, 100, 100, 1);
  Stretch s;
  s.dest = b.screen().header;
  s.src = src.header;
  s.drawmode = b.drawmode(2, 0, 0x7FFF);
  s.dw = s.dh = 150;
  s.sw = s.sh = 100;
  ASSERT_EQ(CallStretch(b, s), 1u);
  const uint32_t step = 0xA9895;  // 100 x 2^20 / 151, truncated
  Stream want = {W(1, 0x300, 0xCC), W(7, 0x000, 0x1800), W(7, 0x308, XYv(0, 0)), W(7, 0x30C, XYv(150, 150)),
                 W(7, 0x318, step), W(7, 0x31C, step)};
  const int ys[] = {0, 48, 96, 144}, hs[] = {48, 48, 48, 6}, rows[] = {32, 33, 33, 4}, vphase[] = {0, 12, 9, 5};
  for (int i = 0; i < 4; ++i)
    Append(want, {W(7, 0x310, XYv(0, ys[i])), W(7, 0x314, XYv(150, hs[i])), W(7, 0x400, XYv(100, rows[i])),
                  W(7, 0x404, 200), W(7, 0x408, i % 2 ? 0x3E10 : 0x20), W(7, 0x104, 0),
                  W(7, 0x40C, XYv(0, vphase[i]))});
  Stream got;
  for (const sim::ChipEvent& e : b.rig().fifo.log().writes()) got.push_back(W(e.subch, e.method, e.value));
  EXPECT_EQ(got, want);
}

// What the engine or the entry refuses: nothing reaches the FIFO.
TEST(Stretch, RefusalsWriteNothing) {
  for (int bits : {16, 32}) {
    BlitBoard b(bits, 200, 160);
    Surface src = b.make(Kind::Bitmap, 40, 30, bits);
    Surface wide = b.make(Kind::Bitmap, 1100, 2, 1);
    Surface mem = b.make(Kind::Bitmap, 60, 60, bits);
    Surface memdib = b.make(Kind::DibTop, 60, 60, bits);
    const sim::FarPtr16 dm = b.drawmode(2, 0, 0);
    auto base = [&] {
      Stretch s;
      s.dest = b.screen().header;
      s.src = src.header;
      s.drawmode = dm;
      s.sw = 20;
      s.sh = 15;
      s.dw = 41;
      s.dh = 31;
      return s;
    };
    struct Refusal {
      const char* what;
      Stretch s;
      uint32_t result;
    };
    std::vector<Refusal> cases;
    auto add = [&](const char* what, uint32_t result, auto change) {
      Stretch s = base();
      change(s);
      cases.push_back({what, s, result});
    };
    add("null source", 0, [](Stretch& s) { s.src = {}; });
    add("null destination", 0, [](Stretch& s) { s.dest = {}; });
    add("null drawing mode", 0, [](Stretch& s) { s.drawmode = {}; });
    add("pattern copy", 0xFFFFFFFF, [](Stretch& s) { s.rop = 0x00F00021; });
    add("empty source width", 0xFFFFFFFF, [](Stretch& s) { s.sw = 0; });
    add("negative source height", 0xFFFFFFFF, [](Stretch& s) { s.sh = -3; });
    add("mirrored", 0xFFFFFFFF, [](Stretch& s) { s.dw = -41; });
    add("1 bpp wider than 1024", 0xFFFFFFFF, [&](Stretch& s) {
      s.src = wide.header;
      s.sw = 1030;
      s.sh = 2;
    });
    add("memory destination", 0xFFFFFFFF, [&](Stretch& s) { s.dest = mem.header; });
    add("memory DIB-engine destination", 0xFFFFFFFF, [&](Stretch& s) { s.dest = memdib.header; });
    add("extent of 2048", 0xFFFFFFFF, [](Stretch& s) { s.dw = 2048; });
    // A clip rectangle with right <= left.
    const sim::HostMemory::Block rect = b.rig().host.heap().alloc_block(8);
    for (uint16_t i = 0, v[] = {10, 10, 10, 50}; i < 4; ++i) b.mem().write16(rect.linear + 2u * i, v[i]);
    add("empty clip rectangle", 0xFFFFFFFF, [&](Stretch& s) { s.clip = {0, rect.selector}; });
    // Steps beyond 1024 source pixels per destination pixel (reductions take the buffer path).
    Surface tall = b.make(Kind::Bitmap, 1100, 1100, 16);
    add("vertical step beyond 1024", 0xFFFFFFFF, [&](Stretch& s) {
      s.src = tall.header;
      s.sw = 20;
      s.sh = 1100;
      s.dw = 10;
      s.dh = 1;
    });
    add("horizontal step beyond 1024", 0xFFFFFFFF, [&](Stretch& s) {
      s.src = tall.header;
      s.sw = 1100;
      s.sh = 20;
      s.dw = 1;
      s.dh = 10;
    });
    // 4096-byte converted rows leave two to a half: a decimated batch needs more.
    Surface broad = b.make(Kind::Bitmap, 1024, 100, 32);
    add("decimated batch that does not fit a half", 0xFFFFFFFF, [&](Stretch& s) {
      s.src = broad.header;
      s.sw = 1024;
      s.sh = 100;
      s.dw = 300;
      s.dh = 30;
    });
    for (const Refusal& r : cases) {
      SCOPED_TRACE(std::string(r.what) + " at " + std::to_string(bits));
      EXPECT_EQ(CallStretch(b, r.s), r.result);
      EXPECT_TRUE(b.rig().fifo.log().writes().empty());
      ExpectChipDefaults(b);
    }
    // The same broad source undecimated is drawn: the refusal above is the decimated batch's.
    Stretch fits = base();
    fits.src = broad.header;
    fits.sw = 1024;
    fits.sh = 100;
    fits.dw = 300;
    fits.dh = 60;
    EXPECT_EQ(CallStretch(b, fits), 1u);
    // A vertical shrink with a stretch mode, when the host's flags ask for it.
    b.set_hw(hwinfo::kFlags, b.hw(hwinfo::kFlags) | 0x10);
    Stretch s = base();
    s.dh = 10;
    b.mem().write16(b.m().desc.linear(dm, core::drawmode::kStretchSize, sim::Access::Read) +
                        core::drawmode::kStretchBltMode, 3);
    EXPECT_EQ(CallStretch(b, s), 0xFFFFFFFFu);
    EXPECT_TRUE(b.rig().fifo.log().writes().empty());
  }
}

// The two paths on the same request (random rectangles within the buffer path's ratios): every
// destination pixel shows source pixels at most one apart, or for a reduction of s over d at most
// ceil(s / d) apart, in both directions. The buffer path samples at (phase + i x step) >> 20 with
// a slightly shortened step, the command path by scaled cells whose factor is raised so that the
// image covers its destination, so neither is exact against the other.
TEST(Stretch, BothPathsAgree) {
  for (int bits : {16, 32}) {
    std::mt19937 rng{uint32_t(bits)};
    for (int n = 0; n < 40; ++n) {
      auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
      const int sw = pick(3, 60), sh = pick(3, 50), sx = pick(0, 5), sy = pick(0, 4);
      int dw = pick(1, 4 * sw), dh = pick(1, 4 * sh);
      if (dw / sw == 1 && dh / sh == 1) dw = 2 * sw;  // a copy at ratio 1 takes the command path
      if (dw >= 5 * sw) dw = 4 * sw;
      if (dh >= 5 * sh) dh = 4 * sh;
      dw = std::min(dw, 190);
      dh = std::min(dh, 150);
      SCOPED_TRACE(std::to_string(bits) + ": " + std::to_string(sw) + "x" + std::to_string(sh) + " to " +
                   std::to_string(dw) + "x" + std::to_string(dh));
      std::vector<uint32_t> shown[2];
      for (int path = 0; path < 2; ++path) {
        BlitBoard b(bits, 200, 160);
        Surface scr = b.screen();
        for (int y = 0; y < scr.h; ++y)
          for (int x = 0; x < scr.w; ++x) b.put(scr, x, y, 0x1234);
        Surface src = b.make(Kind::Bitmap, sw + 5, sh + 4, bits);
        for (int y = 0; y < src.h; ++y)
          for (int x = 0; x < src.w; ++x) b.put(src, x, y, Label(bits, x, y));
        Stretch s;
        s.dest = scr.header;
        s.src = src.header;
        s.drawmode = b.drawmode(2, 0, 0);
        s.dx = 3;
        s.dy = 2;
        s.sx = sx;
        s.sy = sy;
        s.dw = dw;
        s.dh = dh;
        s.sw = sw;
        s.sh = sh;
        s.rop = path ? kMarker : kSrcCopy;
        ASSERT_EQ(CallStretch(b, s), 1u);
        for (int y = 0; y < scr.h; ++y)
          for (int x = 0; x < scr.w; ++x) {
            const uint32_t got = b.get(scr, x, y);
            const bool inside = x >= s.dx && x < s.dx + dw && y >= s.dy && y < s.dy + dh;
            if (!inside) {
              ASSERT_EQ(got, 0x1234u) << "path " << path << " outside at " << x << "," << y;
              continue;
            }
            // Source coordinates relative to the source rectangle, whatever the two origins.
            const int u = int(got & (bits == 16 ? 0x7F : 0xFFF)) - s.sx;
            const int v = int(got >> (bits == 16 ? 7 : 12)) - s.sy;
            ASSERT_TRUE(u >= 0 && u < sw && v >= 0 && v < sh) << "path " << path << " at " << x << "," << y;
            shown[path].push_back(uint32_t(u) | uint32_t(v) << 16);
          }
      }
      ASSERT_EQ(shown[0].size(), shown[1].size());
      const int tx = 1 + (dw < sw ? (sw + dw - 1) / dw : 0), ty = 1 + (dh < sh ? (sh + dh - 1) / dh : 0);
      for (size_t k = 0; k < shown[0].size(); ++k) {
        const int du = std::abs(int(shown[0][k] & 0xFFFF) - int(shown[1][k] & 0xFFFF));
        const int dv = std::abs(int(shown[0][k] >> 16) - int(shown[1][k] >> 16));
        ASSERT_LE(du, tx) << "pixel " << k % size_t(dw) << "," << k / size_t(dw);
        ASSERT_LE(dv, ty) << "pixel " << k % size_t(dw) << "," << k / size_t(dw);
      }
    }
  }
}

// A stretched screen source is first copied into a temporary bitmap, which is given back.
TEST(Stretch, ScreenSourceThroughATemporaryCopy) {
  for (int bits : {16, 32}) {
    SCOPED_TRACE(bits);
    BlitBoard b(bits, 120, 100);
    Surface scr = b.screen();
    for (int y = 0; y < scr.h; ++y)
      for (int x = 0; x < scr.w; ++x) b.put(scr, x, y, Label(bits, x, y));
    Stretch s;
    s.dest = scr.header;
    s.src = scr.header;
    s.drawmode = b.drawmode(2, 0, 0);
    s.sx = 3;
    s.sy = 2;
    s.sw = 20;
    s.sh = 16;
    s.dx = 60;
    s.dy = 40;
    s.dw = 40;
    s.dh = 32;
    const size_t blocks = b.rig().host.heap().live_blocks();
    ASSERT_EQ(CallStretch(b, s), 1u);
    EXPECT_EQ(b.rig().host.heap().live_blocks(), blocks);
    ExpectChipDefaults(b);
    for (int j = 0; j < s.dh; ++j)
      for (int i = 0; i < s.dw; ++i) {
        const uint32_t got = b.get(scr, s.dx + i, s.dy + j);
        const int u = int(got & (bits == 16 ? 0x7F : 0xFFF)) - s.sx;
        const int v = int(got >> (bits == 16 ? 7 : 12)) - s.sy;
        ASSERT_TRUE(Near(u, i, s.sw, s.dw) && Near(v, j, s.sh, s.dh))
            << i << "," << j << " shows " << u << "," << v;
      }
    // A refused allocation answers 0 and leaves nothing behind.
    b.rig().host.heap().refuse_blocks = 1;
    EXPECT_EQ(CallStretch(b, s), 0u);
    EXPECT_EQ(b.rig().host.heap().live_blocks(), blocks);
  }
}

}  // namespace
}  // namespace kz::gen1::test

namespace kz::gen1::test {
namespace {

// A device bitmap in video memory takes the command path with its own surface, as the marker
// makes the screen take it: the same pixels, and the screen's surface again afterwards.
TEST(Stretch, DeviceBitmapDrawsAsTheMarkerOnTheScreen) {
  for (int bits : {16, 32}) {
    SCOPED_TRACE(bits);
    BlitBoard b(bits, 120, 80);
    Surface src = b.make(Kind::Bitmap, 30, 20, bits);
    std::mt19937 rng(9);
    b.fill_random(src, rng);
    // Below the visible screen.
    const uint32_t offset = b.rig().host.pitch() * 100;
    Surface dev = b.device(64, 48, offset);
    Stretch s;
    s.src = src.header;
    s.drawmode = b.drawmode(2, 0, 0);
    s.sw = 30;
    s.sh = 20;
    s.dx = 3;
    s.dy = 2;
    s.dw = 55;
    s.dh = 41;
    s.dest = dev.header;
    ASSERT_EQ(CallStretch(b, s), 1u);
    ExpectChipDefaults(b);
    s.dest = b.screen().header;
    s.rop = kMarker;
    ASSERT_EQ(CallStretch(b, s), 1u);
    ExpectChipDefaults(b);
    Surface scr = b.screen();
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x)
        ASSERT_EQ(b.get(dev, x, y), b.get(scr, x, y)) << x << "," << y;
  }
}

}  // namespace
}  // namespace kz::gen1::test

namespace kz::gen1::test {
namespace {

struct Case8 {
  int bpp, sw, sh, dw, dh;
  const char* name;
};

class Stretch8 : public ::testing::TestWithParam<Case8> {};

// The 8-bit build always takes the command path; every source depth becomes palette indices:
// 8-bpp device bitmaps are copied as they are, 1-bpp sources take the DRAWMODE's two indices,
// true-colour sources the index the core's colour matching gives.
TEST_P(Stretch8, EveryPixelShowsANearbySourcePixel) {
  const Case8 c = GetParam();
  BlitBoard b(8, 160, 120);
  Surface scr = b.screen();
  for (int y = 0; y < scr.h; ++y)
    for (int x = 0; x < scr.w; ++x) b.put(scr, x, y, 0xEE);
  Surface src = b.make(Kind::Bitmap, c.sw + 2, c.sh + 1, c.bpp);
  std::mt19937 rng(uint32_t(c.bpp * 100 + c.dw));
  for (int y = 0; y < src.h; ++y)
    for (int x = 0; x < src.w; ++x) {
      const uint32_t v = c.bpp == 8 ? uint32_t(x | y << 4) & 0xFF : c.bpp == 1 ? (x + 2 * y) % 3 == 0
                       : c.bpp == 16 ? rng() & 0xFFFF : rng() & 0xFFFFFF;
      b.put(src, x, y, v);
    }
  Core<8>& core = b.core<8>();
  auto shown = [&](uint32_t v) -> uint32_t {
    switch (c.bpp) {
      case 1: return v ? 0x21 : 0x12;  // bkColor for 1 bits, TextColor for 0 bits
      case 8: return v;
      case 16: {
        const uint32_t r = (v >> 7) & 0xF8, g = (v >> 2) & 0xF8, bl = (v << 3) & 0xF8;
        return core.RgbToPaletteIndex(r << 16 | g << 8 | bl);
      }
      default: return core.RgbToPaletteIndex(v);
    }
  };
  Stretch s;
  s.dest = scr.header;
  s.src = src.header;
  s.drawmode = b.drawmode(2, 0x21, 0x12);
  s.sx = 1;
  s.sy = 1;
  s.sw = c.sw;
  s.sh = c.sh;
  s.dx = 5;
  s.dy = 4;
  s.dw = c.dw;
  s.dh = c.dh;
  ASSERT_EQ(CallStretch(b, s), 1u);
  ExpectChipDefaults(b);
  const bool exact = c.dw % c.sw == 0 && c.dh % c.sh == 0;
  for (int y = 0; y < scr.h; ++y)
    for (int x = 0; x < scr.w; ++x) {
      const uint32_t got = b.get(scr, x, y);
      if (x < s.dx || x >= s.dx + s.dw || y < s.dy || y >= s.dy + s.dh) {
        ASSERT_EQ(got, 0xEEu) << "outside at " << x << "," << y;
        continue;
      }
      const int i = x - s.dx, j = y - s.dy;
      const int su = exact ? 0 : 1 + (c.dw < c.sw ? (c.sw + c.dw - 1) / c.dw : 0);
      const int sv = exact ? 0 : 1 + (c.dh < c.sh ? (c.sh + c.dh - 1) / c.dh : 0);
      bool found = false;
      for (int dv = -sv; dv <= sv && !found; ++dv)
        for (int du = -su; du <= su && !found; ++du) {
          const int u = Ideal(i, c.sw, c.dw) + du, v = Ideal(j, c.sh, c.dh) + dv;
          if (u < 0 || v < 0 || u >= c.sw || v >= c.sh) continue;
          found = got == shown(b.get(src, s.sx + u, s.sy + v));
        }
      ASSERT_TRUE(found) << "at " << x << "," << y << " got 0x" << std::hex << got;
    }
}

INSTANTIATE_TEST_SUITE_P(
    EightBit, Stretch8,
    ::testing::Values(Case8{8, 12, 10, 24, 20, "Bytes2x"}, Case8{8, 13, 11, 30, 17, "BytesOdd"},
                      Case8{8, 15, 15, 9, 7, "BytesShrink"}, Case8{1, 45, 30, 70, 45, "Mono"},
                      Case8{16, 21, 14, 40, 31, "Sixteen"}, Case8{32, 21, 14, 17, 30, "ThirtyTwo"}),
    [](const ::testing::TestParamInfo<Case8>& i) { return std::string(i.param.name); });

// A two-colour source shrunk vertically is left to the host unless the mode deletes scans.
TEST(Stretch8, MonoShrinkNeedsDeleteScans) {
  BlitBoard b(8, 64, 48);
  Surface src = b.make(Kind::Bitmap, 20, 20, 1);
  Stretch s;
  s.dest = b.screen().header;
  s.src = src.header;
  s.drawmode = b.drawmode(2, 1, 2);
  s.sw = s.sh = 20;
  s.dw = 30;
  s.dh = 10;
  EXPECT_EQ(CallStretch(b, s), 0xFFFFFFFFu);
  EXPECT_TRUE(b.rig().fifo.log().writes().empty());
  b.mem().write16(b.m().desc.linear(s.drawmode, core::drawmode::kStretchSize, sim::Access::Read) +
                      core::drawmode::kStretchBltMode, 3);
  EXPECT_EQ(CallStretch(b, s), 1u);
}

}  // namespace
}  // namespace kz::gen1::test

namespace kz::gen1::test {
namespace {

// A negative destination height of StretchBlt stays inside the rows from DestY down.
TEST(Stretch, NegativeHeightStaysInItsRectangle) {
  for (bool marker : {false, true}) {
    BlitBoard b(16, 100, 80);
    Surface scr = b.screen();
    for (int y = 0; y < scr.h; ++y)
      for (int x = 0; x < scr.w; ++x) b.put(scr, x, y, 0x1234);
    Surface src = b.make(Kind::Bitmap, 20, 15, 16);
    std::mt19937 rng(4);
    b.fill_random(src, rng);
    Stretch s;
    s.dest = scr.header;
    s.src = src.header;
    s.drawmode = b.drawmode(2, 0, 0);
    s.sw = 20;
    s.sh = 15;
    s.dx = 10;
    s.dy = 30;
    s.dw = 41;
    s.dh = -31;
    s.rop = marker ? kMarker : kSrcCopy;
    const uint32_t r = CallStretch(b, s);
    EXPECT_TRUE(r == 1 || r == 0xFFFFFFFF);
    ExpectChipDefaults(b);
    for (int y = 0; y < scr.h; ++y)
      for (int x = 0; x < scr.w; ++x)
        if (x < 10 || x >= 51 || y < 30 || y >= 61) {
          ASSERT_EQ(b.get(scr, x, y), 0x1234u) << x << "," << y;
        }
  }
}

}  // namespace
}  // namespace kz::gen1::test

#include "cores/common/stretch/stretch_engine.h"
#include "cores/gen1/stretch/fifo_channel.h"
#include "sim/machine/fault.h"

namespace kz::gen1::test {
namespace {

// A core that refills a BounceBuffer half without waiting for the batch that reads it: the chip
// model fails it, as the real chip's DMA would read the rows changed under it.
class HastyChannel final : public core::stretch::StretchChannel {
 public:
  HastyChannel(Fifo& f, uint32_t hw) : f_(f), in_(f, hw) {}
  void begin(const core::stretch::StretchRecord& r) override { in_.begin(r); }
  void end(const core::stretch::StretchRecord& r) override { in_.end(r); }
  void strip() override { in_.strip(); }
  uint32_t half_address(int h) const override { return in_.half_address(h); }
  uint32_t half_bytes() const override { return in_.half_bytes(); }
  void buffer_steps(uint32_t a, uint32_t b) override { in_.buffer_steps(a, b); }
  void buffer_batch(const core::stretch::StretchRecord&, const core::stretch::BatchWrite& b) override {
    f_.wait_for_room(0x1C, 7);  // no wait for the notifier
    f_.write(7, 0x310, b.dest_point);
    f_.write(7, 0x314, b.dest_size);
    f_.write(7, 0x400, b.source_size);
    f_.write(7, 0x404, b.row_bytes);
    f_.write(7, 0x408, FifoStretchChannel::kHalfOffset[b.half & 1]);
    f_.write(7, 0x40C, b.phases);
  }
  void command_image(uint32_t a, uint32_t b, uint32_t c, uint32_t d) override { in_.command_image(a, b, c, d); }
  void command_row(const uint32_t* d, size_t n, core::stretch::RowGrouping g) override { in_.command_row(d, n, g); }

 private:
  Fifo& f_;
  FifoStretchChannel in_;
};

TEST(Stretch, AHalfRefilledBeforeItsBatchIsDoneFails) {
  BlitBoard b(16, 200, 160);
  Surface src = b.make(Kind::Bitmap, 60, 150, 16);
  std::mt19937 rng(2);
  b.fill_random(src, rng);
  sim::Machine& m = b.m();
  const uint32_t hw = b.rig().host.hw_info_block();
  core::stretch::StretchRecord rec;
  rec.bpp = 16;
  rec.width = 60;
  rec.height = 150;
  rec.pitch = int32_t(src.width_bytes);
  rec.bits_sel = sim::kFlatDataSelector;
  rec.bits_off = src.base;
  rec.rop3 = 0xCC;
  rec.dest_width = 200;
  rec.dest_height = 160;
  core::stretch::StretchInput in;
  // Twice as wide, 2.5 times lower: the buffer path, in batches of 12 rows.
  in.src = {150, 60, 0, 0};
  in.dst = {60, 150, 0, 0};
  core::stretch::StretchBuild build;
  build.screen_bits = 16;
  build.quad16 = &core::stretch::Quad555;
  build.object = [](const core::stretch::StretchRecord&, bool) -> uint32_t { return 0x1800; };
  auto run = [&](bool hasty) {
    Fifo f(m, hw);
    core::stretch::StretchRecord r = rec;
    if (hasty) {
      HastyChannel ch(f, hw);
      core::stretch::StretchEngine(m, r, in, build, ch);
    } else {
      FifoStretchChannel ch(f, hw);
      core::stretch::StretchEngine(m, r, in, build, ch);
    }
  };
  // Its batches use both halves more than once.
  ASSERT_NO_THROW({
    run(false);
    b.rig().chip_idle();
  });
  try {
    run(true);
    b.rig().chip_idle();
    ADD_FAILURE() << "the refilled half went unnoticed";
  } catch (const sim::Fault& f) {
    EXPECT_NE(std::string(f.what()).find("processor"), std::string::npos) << f.what();
  }
}

}  // namespace
}  // namespace kz::gen1::test

namespace kz::gen1::test {
namespace {

// A huge BITMAP, its lines spread over 64 KB segments with fill bytes between them: every
// destination pixel still shows a nearby source pixel, on both paths.
TEST(Stretch, HugeBitmapAcrossSegments) {
  for (bool marker : {false, true}) {
    SCOPED_TRACE(marker ? "command path" : "buffer path");
    BlitBoard b(32, 200, 160);
    Surface scr = b.screen();
    Surface src = b.make(Kind::Huge, 100, 400, 32, 0x10000 / 400);
    for (int y = 0; y < src.h; ++y)
      for (int x = 0; x < src.w; ++x) b.put(src, x, y, Label(32, x, y));
    Stretch s;
    s.dest = scr.header;
    s.src = src.header;
    s.drawmode = b.drawmode(2, 0, 0);
    s.sx = 10;
    s.sy = 100;
    s.sw = 60;
    s.sh = 290;
    s.dx = 4;
    s.dy = 3;
    s.dw = 90;
    s.dh = 150;
    s.rop = marker ? kMarker : kSrcCopy;
    ASSERT_EQ(CallStretch(b, s), 1u);
    ExpectChipDefaults(b);
    for (int j = 0; j < s.dh; ++j)
      for (int i = 0; i < s.dw; ++i) {
        const uint32_t got = b.get(scr, s.dx + i, s.dy + j);
        const int u = int(got & 0xFFF) - s.sx, v = int(got >> 12) - s.sy;
        ASSERT_TRUE(Near(u, i, s.sw, s.dw) && Near(v, j, s.sh, s.dh)) << i << "," << j << " shows " << u << "," << v;
      }
  }
}

}  // namespace
}  // namespace kz::gen1::test
