// The chip entries against the processor entries: the same BitBlt drawn on the screen or a device
// bitmap in video memory by the chip model (slots 4 to 7) and on a memory DIB of the same pixels
// by the processor (slots 8 to 11) leaves the same colour bits, over raster operations, source
// kinds (the destination onto itself in every overlap direction, memory sources at any x, 1-bit sources) and brush kinds. After
// every chip call the chip is back in its default state. What the two paths decide differently
// on purpose (transparent hatches, style 1, the colour-brush flag combinations) is tested apart.
#include <gtest/gtest.h>

#include <random>

#include "cores/gen1/rop/rop3_definition.h"
#include "tests/gen1/hw_blit_fixture.h"

namespace kz::gen1::test {
namespace {

// Self: the destination itself (on the chip: the screen or the device bitmap).
enum class Src { None, Self, Memory, Mono };

struct Case {
  int slot = 4;  // the chip's; the processor's is 4 more
  uint8_t rop = 0;
  Src src = Src::None;
  Kind mem_kind = Kind::Bitmap;
  int dx = 0, dy = 0, sx = 0, sy = 0, w = 0, h = 0;
  int src_w = 0, src_h = 0;
  bool device = false;  // the destination a device bitmap in video memory, not the screen
  sim::ChannelFifo::Policy policy = sim::ChannelFifo::Policy::Generous;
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
  switch (rng() % 6) {
    case 0: br.flags = 0x01, br.style = rng() % 2 ? 0 : 2; break;
    case 1: br.style = 2; break;
    case 2: br.flags = 0x04, br.style = uint16_t(3 + rng() % 6); break;
    case 3: br.style = 0; break;
    default: br.style = uint16_t(3 + rng() % 6); break;
  }
  // The 8-bit processor rules take every monochrome pattern's rows from +0x0E, the chip only a
  // style-3 brush's.
  if (bits == 8 && (br.flags & 4)) br.style = 3;
  // The 8-bit processor rules draw style 0 as solid whatever its flags.
  if (bits == 8 && br.style == 0) br.flags = 0x01;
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

constexpr int kWidth = 64, kHeight = 48;

void RunCase(int bits, const Case& k) {
  BlitBoard b(bits, kWidth, kHeight);
  std::mt19937 rng{uint32_t(k.dx * 131 + k.dy * 17 + k.w + k.rop)};
  const Surface chip_dest = k.device ? b.device(kWidth, kHeight, 0x20000) : b.screen();
  // Device bitmaps live in the lines that the offscreen heap adds to the visible ones.
  b.mem().write16(b.rig().host.hw_info_block() + hwinfo::kVramLines,
                  uint16_t(b.rig().host.config().vram_size / b.rig().host.pitch()));
  b.fill_random(chip_dest, rng);
  const Surface dib = b.make(Kind::DibTop, chip_dest.w, chip_dest.h, bits);
  b.load(dib, b.image(chip_dest));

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

  b.rig().fifo.set_policy(k.policy, uint32_t(k.w));
  b.rig().fifo.log().clear();
  c.dest = chip_dest.header;
  c.src = k.src == Src::Self ? chip_dest.header : k.src == Src::None ? sim::FarPtr16{} : src.header;
  const uint32_t chip = b.blt(k.slot, c);
  ExpectChipDefaults(b, "after the chip");

  // The 8-bit build's processor slots 8 to 10 are its byte-pixel entries, which are not here: the
  // test's reference blitter of the processor's rules stands in for them.
  uint32_t cpu;
  if (bits == 8 && k.slot < 7) {
    RefImage want = b.image(dib);
    const RefImage src_img = k.src == Src::Self ? want : k.src == Src::None ? RefImage{} : b.image(src);
    RefCall rc;
    rc.slot = k.slot + 4;
    rc.rop = k.rop;
    rc.dx = k.dx, rc.dy = k.dy, rc.sx = k.sx, rc.sy = k.sy, rc.w = k.w, rc.h = k.h;
    rc.src = k.src == Src::None ? nullptr : &src_img;
    rc.src_is_dest = k.src == Src::Self;
    rc.brush = k.slot >= 6 ? &k.brush : nullptr;
    rc.bk = k.bk;
    rc.text = k.text;
    cpu = RefBlit(bits, want, rc);
    b.load(dib, want);
  } else {
    c.dest = dib.header;
    if (k.src == Src::Self) c.src = dib.header;
    cpu = b.blt(k.slot + 4, c);
  }
  EXPECT_EQ(chip, cpu);
  ExpectSamePixels(b.image(chip_dest), b.image(dib), bits);
}

class ChipAgainstProcessor : public ::testing::TestWithParam<int> {};

TEST_P(ChipAgainstProcessor, RandomCalls) {
  const int bits = GetParam();
  std::mt19937 rng{uint32_t(bits)};
  for (int iter = 0; iter < 400; ++iter) {
    Case k;
    k.slot = 4 + int(rng() % 4);
    k.rop = RopFor(rng, k.slot);
    k.w = 1 + int(rng() % 40);
    k.h = 1 + int(rng() % 30);
    k.dx = int(rng() % uint32_t(kWidth - k.w + 1));
    k.dy = int(rng() % uint32_t(kHeight - k.h + 1));
    k.device = rng() % 3 == 0;
    const sim::ChannelFifo::Policy policies[] = {sim::ChannelFifo::Policy::Generous,
                                                 sim::ChannelFifo::Policy::Stingy,
                                                 sim::ChannelFifo::Policy::Random};
    k.policy = policies[rng() % 3];
    k.bk = rng();
    k.text = rng();
    k.brush = ComparableBrush(rng, bits);
    if (k.slot == 5 || k.slot == 7) {
      const int pick = int(rng() % 3);
      k.src = pick == 0 ? Src::Self : pick == 1 ? Src::Memory : Src::Mono;
      if (k.src == Src::Self) {
        // Within a few pixels of the destination: every overlap direction.
        k.sx = std::clamp(k.dx + int(rng() % 7) - 3, -4, kWidth - 1);
        k.sy = std::clamp(k.dy + int(rng() % 7) - 3, -4, kHeight - 1);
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
                                    << " kind " << int(k.mem_kind) << (k.device ? " device " : " screen ") << k.src_w << "x"
                                    << k.src_h << " rect " << k.dx << "," << k.dy << " " << k.w
                                    << "x" << k.h << " from " << k.sx << "," << k.sy << " policy " << int(k.policy) << " style "
                                    << k.brush.style << " flags " << int(k.brush.flags));
    RunCase(bits, k);
    if (HasFatalFailure() || HasNonfatalFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(Depths, ChipAgainstProcessor, ::testing::Values(8, 16, 32),
                         [](const auto& info) { return "kz" + std::to_string(info.param); });

}  // namespace
}  // namespace kz::gen1::test
