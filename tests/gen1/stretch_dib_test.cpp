// StretchDIBits (slot 42): DIBs of every accepted depth, bottom-up and top-down, stretched on
// both paths and all builds against a nearest-sample reference with the stretch's own colour
// rules; unstretched copies handed to SetDIBitsToDevice; the refusals.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

#include "cores/common/records/drawmode.h"
#include "sim/host/host_frame.h"
#include "tests/gen1/blit_fixture.h"
#include "tests/gen1/dib_fixture.h"
#include "tests/gen1/hw_blit_fixture.h"

namespace kz::gen1::test {
namespace {

// Both carry 0xCC in bits 16-23 and differ only in the low word. The tests use the first for the
// cases they call command and the second for those they call buffer.
constexpr uint32_t kMarker = 0x00CC4B5A, kSrcCopy = 0x00CC0020;

// The d fields are the destination rectangle and the s fields the source. sy counts scan lines
// from the DIB's bottom, so the top row of the source is line sy + sh - 1.
struct DibStretch {
  int dx = 0, dy = 0, dw = 0, dh = 0, sx = 0, sy = 0, sw = 0, sh = 0;
  uint32_t rop = kSrcCopy;
};

// A null dest stands for the visible screen. The bits are passed at offset 0 of their selector, so
// a test can swap the selector without touching the rest of the PlacedDib.
uint32_t CallStretchDIBits(BlitBoard& b, const PlacedDib& p, const DibStretch& s,
                           sim::FarPtr16 drawmode, sim::FarPtr16 dest = {}) {
  if (dest.is_null()) dest = b.screen().header;
  sim::FrameArgs a;
  a.ptr(dest).w(0).sw(int16_t(s.dx)).sw(int16_t(s.dy)).sw(int16_t(s.dw)).sw(int16_t(s.dh))
      .sw(int16_t(s.sx)).sw(int16_t(s.sy)).sw(int16_t(s.sw)).sw(int16_t(s.sh))
      .ptr({0, p.bits_sel})
      .ptr(p.info).ptr({}).d(s.rop).ptr({}).ptr(drawmode).ptr({});
  // Cleared just before the call, so that a check for an empty log afterwards covers this call
  // alone and not the setup.
  b.rig().fifo.log().clear();
  return b.rig().host.call(42, a);
}

// Repeats the top three bits of each channel in its low bits, so that 31 becomes 255 and not 248;
// 16 becomes 132.
uint32_t Expand555(uint32_t c) {
  auto e = [](uint32_t v) { return v << 3 | v >> 2; };
  return e(c >> 10 & 31) << 16 | e(c >> 5 & 31) << 8 | e(c & 31);
}
uint32_t Trunc555(uint32_t q) {
  return (q >> 19 & 31) << 10 | (q >> 11 & 31) << 5 | (q >> 3 & 31);
}
// Subtracts 1 before dropping the low bits, so 0x80 gives 15 where Trunc555 gives 16, while 0xFF
// still gives 31. Zero is kept apart because the unsigned subtraction would wrap.
uint32_t Mono555(uint32_t q) {
  auto c = [](uint32_t v) { return v ? (v - 1) >> 3 : 0; };
  return c(q >> 16 & 0xFF) << 10 | c(q >> 8 & 0xFF) << 5 | c(q & 0xFF);
}

// The colour a DIB value takes on the screen after the stretch: the converters' format, then the
// scaling object's conversion to the screen's.
uint32_t StretchColour(int bits, const TestDib& d, uint32_t v) {
  const uint32_t count = d.bpp <= 8 ? 1u << d.bpp : 0;
  // A colour count of 0, or one larger than the depth allows, means the full table: 20 at 4 bpp
  // counts as 16. Values past a shorter table read as black.
  const uint32_t n = d.clr_used == 0 || d.clr_used > count ? count : d.clr_used;
  auto entry = [&](uint32_t i) { return i < n ? d.table[i] : 0u; };
  uint32_t c555 = 0;
  switch (d.bpp) {
    case 1: c555 = Mono555(entry(v)); break;
    case 4: c555 = Trunc555(entry(v)); break;
    case 8:
      // The 32-bit build keeps the full table colour at 8 bpp. At 1 and 4 bpp it goes through 555
      // and back, so a 4 bpp channel of 0x80 ends as 0x84.
      if (bits == 32) return entry(v) & 0xFFFFFF;
      c555 = Trunc555(entry(v));
      break;
    case 16:
      // Green loses its lowest bit on the way from six bits to five: 0x07E0 becomes 0x03E0.
      c555 = d.rgb565 ? (v >> 11) << 10 | ((v >> 5 & 63) >> 1) << 5 | (v & 31) : v & 0x7FFF;
      break;
    default:
      if (bits == 32) return v & 0xFFFFFF;
      return Trunc555(v);
  }
  return bits == 32 ? Expand555(c555) : c555;
}

// The source position for destination pixel i, rounded down. For 33 pixels stretched to 60, the
// last one, i = 59, gives 1947 / 60 = 32, still inside the source. The product is 64-bit so it
// can't overflow an int.
int Ideal(int i, int s, int d) { return int(int64_t(i) * s / d); }

struct DibCase {
  int bits;
  uint16_t bpp;
  bool top_down, rgb565;
  int sw, sh, dw, dh;
  bool marker;
  const char* name;
};

class StretchDib : public ::testing::TestWithParam<DibCase> {};

// Fills the screen with one colour, stretches a random DIB into part of it, then searches the
// source near the ideal position of each destination pixel for the colour found there. Exact
// sample positions are not demanded, only closeness.
TEST_P(StretchDib, EveryPixelShowsANearbySourcePixel) {
  const DibCase c = GetParam();
  BlitBoard b(c.bits, 160, 120);
  Surface scr = b.screen();
  const uint32_t back = c.bits == 8 ? 0xEE : 0x1234;
  for (int y = 0; y < scr.h; ++y)
    for (int x = 0; x < scr.w; ++x) b.put(scr, x, y, back);
  std::mt19937 rng(uint32_t(c.bpp * 31 + c.dw + c.bits));
  const int w = c.sw + 5, h = c.sh + 3;
  TestDib d = RandomDib(rng, c.bits, c.bpp, w, c.top_down ? -h : h, c.rgb565);
  // A 1 bpp DIB with one colour is refused, as the Refusals test checks, and would fail the call
  // below.
  if (c.bpp == 1 && d.clr_used == 1) d.clr_used = 2;
  const PlacedDib p = Place(b, d);
  DibStretch s;
  s.sx = 2;
  s.sy = 1;
  s.sw = c.sw;
  s.sh = c.sh;
  s.dx = 6;
  s.dy = 5;
  s.dw = c.dw;
  s.dh = c.dh;
  s.rop = c.marker ? kMarker : kSrcCopy;
  ASSERT_EQ(CallStretchDIBits(b, p, s, b.drawmode(2, 0, 0)), 1u);
  ExpectChipDefaults(b);
  // Null for the other builds; the lambda returns before using it there.
  Core<8>* core8 = c.bits == 8 ? &b.core<8>() : nullptr;
  // The 8-bit build needs its own rule: up to 8 bpp the low byte of the table entry is the screen
  // value, while deeper DIBs go through the core's palette lookup. The 16 bpp channels are widened
  // with zero low bits, so a full 565 red is 0xF8.
  auto shown = [&](uint32_t v) -> uint32_t {
    if (c.bits != 8) return StretchColour(c.bits, d, v);
    const uint32_t count = d.bpp <= 8 ? 1u << d.bpp : 0;
    const uint32_t n = d.clr_used == 0 || d.clr_used > count ? count : d.clr_used;
    if (d.bpp <= 8) return v < n ? d.table[v] & 0xFF : 0;
    if (d.bpp == 16) {
      const uint32_t r = d.rgb565 ? (v >> 8) & 0xF8 : (v >> 7) & 0xF8;
      const uint32_t g = d.rgb565 ? (v >> 3) & 0xFC : (v >> 2) & 0xF8;
      return core8->RgbToPaletteIndex(r << 16 | g << 8 | ((v << 3) & 0xF8));
    }
    return core8->RgbToPaletteIndex(v & 0xFFFFFF);
  };
  // The search distance is 1 when enlarging and grows with the shrink ratio: 40 to 23 gives 1 + 62
  // / 23 = 3.
  const int su = 1 + (c.dw < c.sw ? (c.sw + c.dw - 1) / c.dw : 0);
  const int sv = 1 + (c.dh < c.sh ? (c.sh + c.dh - 1) / c.dh : 0);
  for (int y = 0; y < scr.h; ++y)
    for (int x = 0; x < scr.w; ++x) {
      const uint32_t got = b.get(scr, x, y);
      // The rectangle is half open, and a pixel beyond its edges must still have the fill colour,
      // which catches a stretch that draws too far.
      if (x < s.dx || x >= s.dx + s.dw || y < s.dy || y >= s.dy + s.dh) {
        ASSERT_EQ(got, back) << "outside at " << x << "," << y;
        continue;
      }
      const int i = x - s.dx, j = y - s.dy;
      bool found = false;
      for (int dv = -sv; dv <= sv && !found; ++dv)
        for (int du = -su; du <= su && !found; ++du) {
          const int u = Ideal(i, c.sw, c.dw) + du, v = Ideal(j, c.sh, c.dh) + dv;
          // Samples outside the source rectangle are not accepted as candidates, even though the
          // DIB has pixels there.
          if (u < 0 || v < 0 || u >= c.sw || v >= c.sh) continue;
          // Row v of the rectangle, from its top: scan line sy + sh - 1 - v from the bottom.
          found = got == shown(d.value(s.sx + u, s.sy + c.sh - 1 - v));
        }
      ASSERT_TRUE(found) << "at " << x << "," << y << " got 0x" << std::hex << got;
    }
}

// The last field becomes the test's name, so it must be unique and made of letters, digits or
// underscores, as googletest requires.
INSTANTIATE_TEST_SUITE_P(
    Depths, StretchDib,
    ::testing::Values(
        DibCase{16, 1, false, false, 33, 20, 60, 41, false, "Sixteen1"},
        DibCase{16, 4, false, false, 33, 20, 60, 41, false, "Sixteen4"},
        DibCase{16, 8, true, false, 33, 20, 60, 41, false, "Sixteen8TopDown"},
        DibCase{16, 8, false, false, 40, 30, 23, 17, true, "Sixteen8ShrinkCommand"},
        DibCase{16, 16, false, true, 21, 17, 47, 35, false, "Sixteen565"},
        DibCase{16, 24, false, false, 21, 17, 40, 30, false, "Sixteen24"},
        DibCase{16, 32, true, false, 21, 17, 40, 30, true, "Sixteen32TopDownCommand"},
        DibCase{32, 1, true, false, 33, 20, 60, 41, true, "Wide1"},
        DibCase{32, 8, false, false, 33, 20, 60, 41, false, "Wide8"},
        DibCase{32, 16, false, false, 21, 17, 40, 30, false, "Wide16"},
        DibCase{32, 24, false, false, 21, 17, 47, 35, false, "Wide24"},
        DibCase{32, 32, false, false, 40, 30, 23, 17, false, "Wide32Shrink"},
        DibCase{8, 4, false, false, 21, 17, 40, 30, false, "Eight4"},
        DibCase{8, 8, true, false, 21, 17, 40, 30, false, "Eight8"},
        DibCase{8, 24, false, false, 21, 17, 30, 40, false, "Eight24"}),
    [](const ::testing::TestParamInfo<DibCase>& i) { return std::string(i.param.name); });

// Equal extents with the source at column 0 and SRCCOPY go to SetDIBitsToDevice: the same pixels
// and result as slot 36 given the same lines.
TEST(StretchDib, UnstretchedCopiesAreSetDIBitsToDevice) {
  for (int bits : {8, 16, 32})
    for (bool top_down : {false, true}) {
      SCOPED_TRACE(testing::Message() << bits << (top_down ? " top-down" : " bottom-up"));
      // Two boards of the same build get the same DIB, one through each slot, so their screens can
      // be compared whole.
      BlitBoard a(bits, 100, 80), c(bits, 100, 80);
      std::mt19937 rng(uint32_t(bits + top_down));
      const TestDib d = RandomDib(rng, bits, 8, 30, top_down ? -24 : 24);
      const PlacedDib pa = Place(a, d), pc = Place(c, d);
      DibStretch s;
      s.sy = 3;
      s.sw = s.dw = 30;
      s.sh = s.dh = 12;
      s.dx = 7;
      s.dy = 9;
      const uint32_t r = CallStretchDIBits(a, pa, s, a.drawmode(2, 0, 0));
      // Slot 36 with the lines the stretch names: its topmost line drawn at DestY.
      DibCall k;
      k.dest = c.screen().header;
      k.x = s.dx;
      // A bottom-up DIB is placed by its full height: the 24 - 15 = 9 lines above the rectangle
      // put its top at row 0, so that the first line drawn lands on row 9, which is s.dy. Top-down
      // needs no shift.
      k.y = top_down ? s.dy : s.dy - (24 - (s.sy + s.sh));
      k.start = s.sy;
      k.lines = s.sh;
      k.bits_offset = 0;
      // The second call is made inside this check, so it has to come before the images are
      // compared.
      EXPECT_EQ(r, SetDIBits(c, d, pc, k));
      EXPECT_EQ(a.image(a.screen()), c.image(c.screen()));
    }
}

// Bits whose selector's limit ends before the DIB does are read through their flat address: the
// same pixels as through a selector that covers them, on both paths.
TEST(StretchDib, BitsBeyondTheirSelectorsLimit) {
  for (int bits : {16, 32})
    for (bool marker : {false, true})
      for (bool top_down : {false, true}) {
        SCOPED_TRACE(testing::Message() << bits << (marker ? " command" : " buffer")
                                        << (top_down ? " top-down" : " bottom-up"));
        BlitBoard a(bits, 100, 80), c(bits, 100, 80);
        std::mt19937 rng(uint32_t(bits + 2 * marker + top_down));
        const TestDib d = RandomDib(rng, bits, 16, 30, top_down ? -24 : 24);
        PlacedDib pa = Place(a, d);
        const PlacedDib pc = Place(c, d);
        // A limit is the last valid offset, hence the - 1: 1440 bytes of bits would give 479,
        // covering the first 480. Only board a gets the short selector; c keeps the one from
        // Place.
        pa.bits_sel = a.m().desc.allocate({.base = pa.bits_lin, .limit = pa.bits_size / 3 - 1});
        DibStretch s;
        s.sx = 1;
        s.sy = 2;
        s.sw = 25;
        s.sh = 20;
        s.dx = 4;
        s.dy = 3;
        s.dw = 50;
        s.dh = 41;
        s.rop = marker ? kMarker : kSrcCopy;
        ASSERT_EQ(CallStretchDIBits(a, pa, s, a.drawmode(2, 0, 0)), 1u);
        ASSERT_EQ(CallStretchDIBits(c, pc, s, c.drawmode(2, 0, 0)), 1u);
        EXPECT_EQ(a.image(a.screen()), c.image(c.screen()));
        ExpectChipDefaults(a);
      }
}

// What StretchDIBits refuses writes nothing.
TEST(StretchDib, Refusals) {
  BlitBoard b(16, 100, 80);
  std::mt19937 rng(3);
  TestDib mono = RandomDib(rng, 16, 1, 20, 10);
  // Changed before Place, as is the compression below, so that the placed DIB carries the altered
  // value.
  mono.clr_used = 1;
  const PlacedDib pm = Place(b, mono);
  TestDib rle = RandomDib(rng, 16, 8, 20, 10);
  rle.compression = 1;
  const PlacedDib pr = Place(b, rle);
  DibStretch s;
  s.sw = 20;
  s.sh = 10;
  s.dw = 33;
  s.dh = 21;
  const sim::FarPtr16 dm = b.drawmode(2, 0, 0);
  EXPECT_EQ(CallStretchDIBits(b, pm, s, dm), 0xFFFFFFFFu);  // 1 bpp with one colour
  EXPECT_TRUE(b.rig().fifo.log().writes().empty());
  EXPECT_EQ(CallStretchDIBits(b, pr, s, dm), 0xFFFFFFFFu);  // compressed
  EXPECT_TRUE(b.rig().fifo.log().writes().empty());
  // This DIB is compressed too, yet the result is 0 and not 0xFFFFFFFF: a missing DRAWMODE decides
  // the answer ahead of the compression. The missing header below likewise gives 0.
  EXPECT_EQ(CallStretchDIBits(b, pr, s, {}), 0u);  // no DRAWMODE
  PlacedDib none = pr;
  none.info = {};
  EXPECT_EQ(CallStretchDIBits(b, none, s, dm), 0u);
  ExpectChipDefaults(b);
}

}  // namespace
}  // namespace kz::gen1::test
