// The 8-bit build's byte-pixel entries (slots 8 to 10) against the naive reference blitter:
// every code on small cases, both ends of a line at every alignment, the last line of bitmaps
// whose bytes end where the line ends, whole lines of the screen, and the span lists under a transparent hatch, which the
// reference does not draw.
#include <gtest/gtest.h>

#include <random>

#include "sim/host/host_layout.h"
#include "tests/gen1/blit_fixture.h"

namespace kz::gen1::test {
namespace {

// Writes the host's second translate table (the new index of i: its low byte) and switches the
// translation on or off; the new indices, for the reference.
std::vector<uint8_t> Translation(BlitBoard& b, std::mt19937& rng, bool on) {
  const uint32_t hsb = b.rig().host.host_shared();
  const uint32_t table = b.mem().read32(hsb + 0x54);
  std::vector<uint8_t> t(256);
  for (uint32_t i = 0; i < 256; ++i) {
    t[i] = uint8_t(rng());
    b.mem().write16(table + 2 * i, uint16_t(t[i] | (rng() & 0xFF00)));
  }
  b.mem().write8(hsb + 0x58, on ? 1 : 0);
  return t;
}

// A brush as the reference reads it and as the host placed it.
struct PlacedBrush {
  RefBrush fields;
  sim::FarPtr16 ptr;
};

PlacedBrush Brush8(BlitBoard& b, std::mt19937& rng, int kind) {
  RefBrush br;
  for (int r = 0; r < 8; ++r) {
    br.mono_rows[r] = br.mask_rows[r] = uint8_t(rng());
    for (int c = 0; c < 8; ++c) br.colour[r][c] = rng() & 0xFF;
  }
  br.fg = rng() & 0xFF;
  br.bg = rng() & 0xFF;
  br.dither = uint8_t(rng());
  switch (kind) {
    case 0: br.flags = 1; break;                    // solid
    case 1: br.style = 3; break;                    // colour pattern
    case 2: br.style = 2; break;                    // hatched: drawn from the realized pattern
    case 3: br.flags = 0x20, br.priv = 0x20; break; // two-colour dither: likewise
    default: br.style = 3, br.flags = 4; break;     // monochrome pattern in the drawing's colours
  }
  return {br, b.brush(br).ptr};
}

struct Blit {
  int slot;
  uint8_t code;
  Surface dst;
  const Surface* src = nullptr;  // video memory for slot 9
  bool screen = false;
  const PlacedBrush* brush = nullptr;
  int dx, dy, sx = 0, sy = 0, w, h;
  const uint8_t* translate = nullptr;
};

constexpr uint32_t kBk = 0x37, kText = 0xC4;

// Draws the blit with the core and with the reference and compares every pixel; no call may
// reach past a bitmap's bytes (the host's regions end there).
void Compare(BlitBoard& b, sim::FarPtr16 drawmode, const Blit& k) {
  RefImage want = b.image(k.dst);
  const RefImage src_img = k.src ? b.image(*k.src) : RefImage{};
  RefCall rc;
  rc.slot = k.slot;
  rc.rop = k.code;
  rc.dx = k.dx, rc.dy = k.dy, rc.sx = k.sx, rc.sy = k.sy, rc.w = k.w, rc.h = k.h;
  rc.src = k.src ? &src_img : nullptr;
  rc.src_in_vram = k.src != nullptr;
  rc.brush = k.brush ? &k.brush->fields : nullptr;
  rc.bk = kBk;
  rc.text = kText;
  rc.translate = k.screen ? k.translate : nullptr;
  const uint32_t result = RefBlit(8, want, rc);
  BlitBoard::Call c;
  c.dest = k.dst.header;
  c.src = k.src ? k.src->header : sim::FarPtr16{};
  c.brush = k.brush ? k.brush->ptr : sim::FarPtr16{};
  c.drawmode = drawmode;
  c.rop = k.code;
  c.dx = k.dx, c.dy = k.dy, c.sx = k.sx, c.sy = k.sy, c.w = k.w, c.h = k.h;
  ASSERT_EQ(b.blt(k.slot, c), result);
  ASSERT_EQ(b.image(k.dst), want);
  EXPECT_TRUE(b.rig().host.problems().empty());
}

class ByteEntries : public ::testing::TestWithParam<KernelMode> {};

// Every code through slots 8, 9 (from the screen with and without translation, and from a
// device bitmap) and 10 (five brush kinds), on a line long enough for a routine's middle.
TEST_P(ByteEntries, EveryCodeOnSmallCases) {
  BlitBoard b(8, 64, 16);
  b.set_kernels(GetParam());
  std::mt19937 rng(2111);
  Surface dst = b.make(Kind::DibTop, 40, 5, 8);
  Surface screen = b.screen();
  Surface dev = b.device(40, 6, 0x8000);
  const sim::FarPtr16 dm = b.drawmode(2, kBk, kText);
  std::vector<PlacedBrush> brushes;
  for (int kind = 0; kind < 5; ++kind) brushes.push_back(Brush8(b, rng, kind));
  for (int code = 0; code < 256; ++code) {
    for (int variant = 0; variant < 6; ++variant) {
      b.fill_random(dst, rng);
      b.fill_random(screen, rng);
      b.fill_random(dev, rng);
      const std::vector<uint8_t> t = Translation(b, rng, variant % 2);
      const PlacedBrush& br = brushes[size_t(variant % 5)];
      SCOPED_TRACE(testing::Message() << "code " << code << " variant " << variant);
      Compare(b, dm, {8, uint8_t(code), dst, nullptr, false, nullptr, 3 + variant, 1, 0, 0, 29, 3});
      const bool from_screen = variant < 4;
      Compare(b, dm, {9, uint8_t(code), dst, from_screen ? &screen : &dev, from_screen, nullptr,
                      1 + variant, 0, 5, 2, 33, 4, variant % 2 ? t.data() : nullptr});
      Compare(b, dm, {10, uint8_t(code), dst, nullptr, false, &br, variant, 1, 0, 0, 37 - variant, 4});
      if (HasFatalFailure()) return;
    }
  }
}

// Both ends of a line at every alignment, over bitmaps whose bytes end where their lines end: a
// GDI bitmap of even width whose last line ends the host's block and a DIB of odd width (its last line
// holds only its row), top-down and bottom-up, and a huge bitmap from the first line of its
// second segment.
TEST_P(ByteEntries, EveryAlignmentOfBothEnds) {
  BlitBoard b(8, 64, 16);
  b.set_kernels(GetParam());
  std::mt19937 rng(3);
  // 30 x 8 bytes: the host's block ends with the bitmap's last line. The lines of the first,
  // the last and a bottom-up DIB of 32 bytes a line lie end to end (fills of whole lines are
  // one run).
  const Surface dsts[] = {b.make(Kind::Bitmap, 30, 8, 8), b.make(Kind::DibTop, 29, 3, 8),
                          b.make(Kind::DibBottom, 29, 3, 8), b.make(Kind::Huge, 30, 9, 8, 4),
                          b.make(Kind::DibBottom, 32, 3, 8)};
  Surface screen = b.screen();
  const PlacedBrush solid = Brush8(b, rng, 0), colour = Brush8(b, rng, 1);
  const sim::FarPtr16 dm = b.drawmode(2, kBk, kText);
  for (const Surface& dst : dsts) {
    const int y = dst.kind == Kind::Huge ? 4 : dst.kind == Kind::Bitmap ? 5 : 0;
    for (int dx = 0; dx < 8; ++dx) {
      for (int w = 1; dx + w <= dst.w; ++w) {
        SCOPED_TRACE(testing::Message() << "kind " << int(dst.kind) << " x " << dx << " width " << w);
        for (const uint8_t code : {0x55, 0x00, 0xFF, 0x5A}) {
          b.fill_random(dst, rng);
          Compare(b, dm, {8, code, dst, nullptr, false, nullptr, dx, y, 0, 0, w, 3});
        }
        for (const uint8_t code : {0xCC, 0xEE, 0x66, 0x88, 0x1A, 0x22, 0xDD}) {
          b.fill_random(dst, rng);
          b.fill_random(screen, rng);
          Compare(b, dm, {9, code, dst, &screen, true, nullptr, dx, y, 7 - dx, 1, w, 3});
        }
        for (const PlacedBrush* br : {&solid, &colour})
          for (const uint8_t code : {0xF0, 0x5A, 0xA5, 0x0F, 0x55, 0x00, 0x0A, 0xAF}) {
            b.fill_random(dst, rng);
            Compare(b, dm, {10, code, dst, nullptr, false, br, dx, y, 0, 0, w, 3});
          }
        if (HasFatalFailure()) return;
      }
    }
  }
}

// Whole lines of the screen onto bitmaps as wide as its pitch: top-down lines lie end to end on
// both sides (copied as one run), bottom-up ones and a huge bitmap's segments do not, and a
// translated copy or another code goes line by line.
TEST_P(ByteEntries, WholeLinesFromTheScreen) {
  BlitBoard b(8, 64, 16);
  b.set_kernels(GetParam());
  std::mt19937 rng(64);
  const Surface dsts[] = {b.make(Kind::DibTop, 64, 12, 8), b.make(Kind::Bitmap, 64, 12, 8),
                          b.make(Kind::DibBottom, 64, 12, 8), b.make(Kind::Huge, 64, 12, 8, 5)};
  Surface screen = b.screen();
  const sim::FarPtr16 dm = b.drawmode(2, kBk, kText);
  for (const Surface& dst : dsts)
    for (const uint8_t code : {0xCC, 0x66})
      for (const bool translated : {false, true})
        for (const int sy : {0, 3}) {
          SCOPED_TRACE(testing::Message() << "kind " << int(dst.kind) << " code " << int(code) << " translated "
                                          << translated << " sy " << sy);
          b.fill_random(dst, rng);
          b.fill_random(screen, rng);
          const std::vector<uint8_t> t = Translation(b, rng, translated);
          Compare(b, dm, {9, code, dst, &screen, true, nullptr, 0, 1, 0, sy, 64, 11 - sy,
                          translated ? t.data() : nullptr});
          if (HasFatalFailure()) return;
        }
}

INSTANTIATE_TEST_SUITE_P(Modes, ByteEntries,
                         ::testing::Values(KernelMode::Fast, KernelMode::General),
                         [](const auto& info) {
                           return info.param == KernelMode::Fast ? "fast" : "general";
                         });

TEST(ByteEntries, MemorySourcesAreLeftToTheHost) {
  BlitBoard b(8);
  Surface dst = b.make(Kind::Bitmap, 8, 4, 8);
  for (const Surface& src : {b.make(Kind::Bitmap, 8, 4, 8), b.make(Kind::Bitmap, 8, 4, 1), dst}) {
    BlitBoard::Call c{dst.header, src.header, {}, b.drawmode(2, 0, 0)};
    c.w = 4, c.h = 2, c.rop = 0xCC;
    EXPECT_EQ(b.blt(9, c), 0xFFFFFFFFu);
    c.w = 0;  // the empty test comes first
    EXPECT_EQ(b.blt(9, c), 1u);
  }
}

// A span list drawn under a transparent hatch: PATCOPY gives the 1 bits the hatch's colour and
// leaves the 0 bits; any other code stores its result unless it is the background colour. Drawn
// opaque, the hatch comes from the colour pattern the host realized.
TEST(ByteEntries, SpanListsUnderAHatch) {
  for (const KernelMode mode : {KernelMode::Fast, KernelMode::General}) {
    BlitBoard b(8);
    b.set_kernels(mode);
    Surface s = b.make(Kind::Bitmap, 24, 3, 8);
    RefBrush hatch;
    hatch.style = 2;
    hatch.fg = 0x41;
    hatch.bg = 0x92;
    for (int r = 0; r < 8; ++r) {
      hatch.mask_rows[r] = uint8_t(0xA5 >> (r & 1));
      for (int c = 0; c < 8; ++c) hatch.colour[r][c] = uint32_t(0x10 * r + c);
    }
    const uint32_t list = sim::layout::kScratchBuffer + 0x5388;
    const int16_t words[] = {0, 0, 24, 3, 1, 2, 3, 20, 5, 17, int16_t(0x8000)};
    for (size_t i = 0; i < std::size(words); ++i) b.mem().write16(list + 2 * uint32_t(i), uint16_t(words[i]));
    const uint8_t bk = 0x41 ^ 0x66;
    for (const uint16_t mode_word : {uint16_t(1 | 8), uint16_t(2 | 8)}) {
      for (const uint8_t code : {0xF0, 0x5A}) {
        for (int y = 0; y < 3; ++y)
          for (int x = 0; x < 24; ++x) b.put(s, x, y, x & 1 ? 0x66 : 0x27);
        BlitBoard::Call c{s.header, sim::FarPtr16::from_dword(list), b.brush(hatch).ptr,
                          b.drawmode(mode_word, bk, 0)};
        c.w = 1, c.h = 1, c.rop = code;
        ASSERT_EQ(b.blt(10, c), 1u);
        for (int y = 0; y < 3; ++y)
          for (int x = 0; x < 24; ++x) {
            const uint32_t d = x & 1 ? 0x66 : 0x27;
            const bool in = (y == 1 && x >= 3 && x < 20) || (y == 2 && x >= 5 && x < 17);
            const bool bit = (hatch.mask_rows[y] >> (7 - (x & 7))) & 1;
            uint32_t want = d;
            if (in && mode_word == (1 | 8)) {
              if (code == 0xF0) want = bit ? 0x41 : d;
              else if ((d ^ (bit ? 0x41u : 0x92u)) != bk) want = d ^ (bit ? 0x41 : 0x92);
            } else if (in) {
              const uint32_t p = hatch.colour[y & 7][x & 7];
              want = code == 0xF0 ? p : d ^ p;
            }
            ASSERT_EQ(b.get(s, x, y), want)
                << "mode " << mode_word << " code " << int(code) << " at " << x << "," << y;
          }
      }
    }
  }
}

}  // namespace
}  // namespace kz::gen1::test
