// The chip entries against the processor entries: the same BitBlt drawn on the screen by the
// chip model (slots 4 to 7) and on a memory DIB of the same pixels by the processor (slots 8 to
// 11) leaves the same colour bits, over raster operations, source kinds (the screen onto itself
// in every overlap direction, memory sources at any x, 1-bit sources) and brush kinds. After
// every chip call the chip is back in its default state. What the two paths decide differently
// on purpose (transparent hatches, style 1, the colour-brush flag combinations) is tested apart.
#include <gtest/gtest.h>

#include <random>

#include "cores/gen1/rop/rop3_definition.h"
#include "tests/gen1/hw_blit_fixture.h"

namespace kz::gen1::test {
namespace {

enum class Src { None, Screen, Memory, Mono };

struct Case {
  int slot = 4;  // the chip's; the processor's is 4 more
  uint8_t rop = 0;
  Src src = Src::None;
  Kind mem_kind = Kind::Bitmap;
  int dx = 0, dy = 0, sx = 0, sy = 0, w = 0, h = 0;
  int src_w = 0, src_h = 0;
  RefBrush brush;
  uint32_t bk = 0, text = 0;
};

// Brushes that both paths read alike: solid (flag 0 with style 0 or 2), hatched, monochrome
// patterns with the DRAWMODE's colours, colour patterns.
RefBrush ComparableBrush(std::mt19937& rng, int bits) {
  RefBrush br;
  const uint32_t all = bits == 32 ? 0xFFFFFFFF : (1u << bits) - 1;
  for (int r = 0; r < 8; ++r) {
    br.mono_rows[r] = uint8_t(rng());
    br.mask_rows[r] = uint8_t(rng());
    for (int c = 0; c < 8; ++c) br.colour[r][c] = rng() & all;
  }
  br.fg = rng() & all;
  br.bg = rng() & all;
  switch (rng() % 4) {
    case 0: br.flags = 0x01, br.style = rng() % 2 ? 0 : 2; break;
    case 1: br.style = 2; break;
    case 2: br.flags = 0x04, br.style = uint16_t(3 + rng() % 6); break;
    default: br.style = uint16_t(3 + rng() % 6); break;
  }
  // The 8-bit processor rules take every monochrome pattern's rows from +0x0E, the chip only a
  // style-3 brush's.
  if (bits == 8 && (br.flags & 4)) br.style = 3;
  if (bits == 8 && br.style == 2 && !(br.flags & 1)) {
    // The 8-bit processor path compares hatch colours as bytes, the chip sends them whole.
    br.fg &= 0xFF;
    br.bg &= 0xFF;
  }
  return br;
}

uint8_t RopFor(std::mt19937& rng, int slot) {
  for (;;) {
    const uint8_t code = uint8_t(rng());
    const uint8_t u = Rop3OperandUsage[code];
    const bool s = u & kRopReadsSource, p = u & kRopReadsPattern;
    if (slot == 4 && !s && !p) return code;
    if (slot == 5 && s && !p) return rng() % 4 ? code : 0xCC;
    if (slot == 6 && !s && p) return rng() % 4 ? code : 0xF0;
    if (slot == 7 && s && p) return code;
  }
}

void RunCase(int bits, const Case& k) {
  BlitBoard b(bits, 64, 48);
  std::mt19937 rng{uint32_t(k.dx * 131 + k.dy * 17 + k.w + k.rop)};
  const Surface screen = b.screen();
  b.fill_random(screen, rng);
  const Surface dib = b.make(Kind::DibTop, screen.w, screen.h, bits);
  b.load(dib, b.image(screen));

  Surface src;
  if (k.src == Src::Memory || k.src == Src::Mono) {
    src = b.make(k.mem_kind, k.src_w, k.src_h, k.src == Src::Mono ? 1 : bits,
                 k.mem_kind == Kind::Huge ? 5 : 0);
    b.fill_random(src, rng);
  }
  const Brush brush = b.brush(k.brush);
  BlitBoard::Call c;
  c.drawmode = b.drawmode(2, k.bk, k.text);
  c.brush = k.slot >= 6 ? brush.ptr : sim::FarPtr16{};
  c.rop = k.rop;
  c.dx = k.dx, c.dy = k.dy, c.sx = k.sx, c.sy = k.sy, c.w = k.w, c.h = k.h;

  b.rig().fifo.log().clear();
  c.dest = screen.header;
  c.src = k.src == Src::Screen ? screen.header : k.src == Src::None ? sim::FarPtr16{} : src.header;
  const uint32_t chip = b.blt(k.slot, c);
  ExpectChipDefaults(b, "after the chip");

  // The 8-bit build's processor slots 8 to 10 are its byte-pixel entries, which are not here: the
  // test's reference blitter of the processor's rules stands in for them.
  uint32_t cpu;
  if (bits == 8 && k.slot < 7) {
    RefImage want = b.image(dib);
    const RefImage src_img = k.src == Src::Screen ? want : k.src == Src::None ? RefImage{} : b.image(src);
    RefCall rc;
    rc.slot = k.slot + 4;
    rc.rop = k.rop;
    rc.dx = k.dx, rc.dy = k.dy, rc.sx = k.sx, rc.sy = k.sy, rc.w = k.w, rc.h = k.h;
    rc.src = k.src == Src::None ? nullptr : &src_img;
    rc.src_is_dest = k.src == Src::Screen;
    rc.brush = k.slot >= 6 ? &k.brush : nullptr;
    rc.bk = k.bk;
    rc.text = k.text;
    cpu = RefBlit(bits, want, rc);
    b.load(dib, want);
  } else {
    c.dest = dib.header;
    if (k.src == Src::Screen) c.src = dib.header;
    cpu = b.blt(k.slot + 4, c);
  }
  EXPECT_EQ(chip, cpu);
  ExpectSamePixels(b.image(screen), b.image(dib), bits);
}

class ChipAgainstProcessor : public ::testing::TestWithParam<int> {};

TEST_P(ChipAgainstProcessor, RandomCalls) {
  const int bits = GetParam();
  std::mt19937 rng{uint32_t(bits)};
  for (int iter = 0; iter < 300; ++iter) {
    Case k;
    k.slot = 4 + int(rng() % 3);
    k.rop = RopFor(rng, k.slot);
    k.w = 1 + int(rng() % 40);
    k.h = 1 + int(rng() % 30);
    k.dx = int(rng() % uint32_t(64 - k.w + 1));
    k.dy = int(rng() % uint32_t(48 - k.h + 1));
    k.bk = rng();
    k.text = rng();
    k.brush = ComparableBrush(rng, bits);
    if (k.slot == 5 || k.slot == 7) {
      const int pick = int(rng() % 3);
      k.src = pick == 0 ? Src::Screen : pick == 1 ? Src::Memory : Src::Mono;
      if (k.src == Src::Screen) {
        // Within a few pixels of the destination: every overlap direction.
        k.sx = std::clamp(k.dx + int(rng() % 7) - 3, -4, 63);
        k.sy = std::clamp(k.dy + int(rng() % 7) - 3, -4, 47);
      } else {
        const Kind kinds[] = {Kind::Bitmap, Kind::Huge, Kind::DibTop, Kind::DibBottom};
        k.mem_kind = kinds[rng() % 4];
        k.src_w = 1 + int(rng() % 70);
        k.src_h = 1 + int(rng() % 30);
        k.sx = int(rng() % uint32_t(k.src_w + 4)) - 4;
        k.sy = int(rng() % uint32_t(k.src_h + 4)) - 4;
      }
    }
    SCOPED_TRACE(testing::Message() << "iteration " << iter << " slot " << k.slot << " rop 0x"
                                    << std::hex << int(k.rop) << std::dec << " src " << int(k.src)
                                    << " kind " << int(k.mem_kind) << " " << k.src_w << "x"
                                    << k.src_h << " rect " << k.dx << "," << k.dy << " " << k.w
                                    << "x" << k.h << " from " << k.sx << "," << k.sy << " style "
                                    << k.brush.style << " flags " << int(k.brush.flags));
    RunCase(bits, k);
    if (HasFatalFailure() || HasNonfatalFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(Depths, ChipAgainstProcessor, ::testing::Values(8, 16, 32));

}  // namespace
}  // namespace kz::gen1::test
