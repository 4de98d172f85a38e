// The chip entries against the processor entries: the same BitBlt drawn on the screen or a device
// bitmap in video memory by the chip model (slots 4 to 7) and on a memory DIB of the same pixels
// by the processor (slots 8 to 11) leaves the same colour bits, over raster operations, source
// kinds (the destination onto itself in every overlap direction, the other surface in video
// memory, memory sources at any x, 1-bit sources), brush kinds, opaque and transparent calls,
// Output's span lists for slot 6, the 8-bit build's translation in slot 5, and rectangles that
// cross every edge of the destination: nothing outside the destination changes in video memory.
// After every chip call the chip is back in its default state. What the two paths decide
// differently on purpose (transparent hatches, style 1, the colour-brush flag combinations, a
// transparent blit that the chip leaves to the host) is tested apart or checked as such.
#include <gtest/gtest.h>

#include <random>

#include "cores/common/host_shared_block.h"
#include "cores/gen1/rop/rop3_definition.h"
#include "tests/gen1/hw_blit_fixture.h"

namespace kz::gen1::test {
namespace {

// Self: the destination itself (on the chip: the screen or the device bitmap); Other: the other
// surface in video memory (the device bitmap for the screen, the screen for the device bitmap).
enum class Src { None, Self, Other, Memory, Mono };

struct Case {
  int slot = 4;  // the chip's; the processor's is 4 more
  uint8_t rop = 0;
  Src src = Src::None;
  Kind mem_kind = Kind::Bitmap;
  int dx = 0, dy = 0, sx = 0, sy = 0, w = 0, h = 0;
  int src_w = 0, src_h = 0;
  bool device = false;  // the destination a device bitmap in video memory, not the screen
  sim::ChannelFifo::Policy policy = sim::ChannelFifo::Policy::Generous;
  sim::ChannelFifo::Drawing drawing = sim::ChannelFifo::Drawing::Lazy;
  RefBrush brush;
  uint32_t bk = 0, text = 0;
  uint16_t bk_mode = 2;
  bool translate = false;  // 8-bit slot 5: the host's translate tables active
  bool spans = false;      // slot 6: a span list from Output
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
    // Its slot 10 draws the hatch from the colour pattern that the host realized from it.
    for (int r = 0; r < 8; ++r)
      for (int c = 0; c < 8; ++c) br.colour[r][c] = (br.mask_rows[r] >> (7 - c)) & 1 ? br.fg : br.bg;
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
// The device bitmap: narrower than its pitch, in the lines below the screen.
constexpr int kDevWidth = kWidth - 5, kDevHeight = kHeight - 3;
constexpr uint32_t kDevOffset = 0x20000, kWatched = 0x30000;

void RunCase(int bits, const Case& k) {
  BlitBoard b(bits, kWidth, kHeight);
  std::mt19937 rng{uint32_t(k.dx * 131 + k.dy * 17 + k.w + k.rop)};
  // Device bitmaps live in the lines that the offscreen heap adds to the visible ones.
  b.mem().write16(b.rig().host.hw_info_block() + hwinfo::kVramLines,
                  uint16_t(std::min(b.rig().host.config().vram_size / b.rig().host.pitch(), 0xFFFFu)));
  const Surface screen = b.screen(), device = b.device(kDevWidth, kDevHeight, kDevOffset);
  const Surface& chip_dest = k.device ? device : screen;
  const Surface& other = k.device ? screen : device;
  // Every byte of the video memory around: what the chip must leave as it is.
  const uint32_t vram = b.rig().host.vram_base();
  b.rig().chip_idle();
  for (uint32_t i = 0; i < kWatched; ++i) b.mem().write8(vram + i, uint8_t(rng()));
  const Surface dib = b.make(Kind::DibTop, chip_dest.w, chip_dest.h, bits);
  b.load(dib, b.image(chip_dest));

  Surface src;
  if (k.src == Src::Memory || k.src == Src::Mono) {
    src = b.make(k.mem_kind, k.src_w, k.src_h, k.src == Src::Mono ? 1 : bits,
                 k.mem_kind == Kind::Huge ? 5 : 0);
    b.fill_random(src, rng);
  }
  // The 8-bit build's translate tables: the first for colours, memory pixels and device bitmaps,
  // the second for the screen.
  const uint32_t hsb = b.rig().host.host_shared();
  const uint32_t table1 = b.mem().read32(hsb + core::hsb::kTranslateTable),
                 table2 = b.mem().read32(hsb + core::hsb::kSecondTable);
  if (k.translate) {
    for (uint32_t i = 0; i < 256; ++i) {
      b.mem().write16(table1 + 2 * i, uint16_t(rng()));
      b.mem().write16(table2 + 2 * i, uint16_t(rng()));
    }
    b.mem().write8(hsb + core::hsb::kTranslateActive, 1);
  }
  auto tr = [&](uint32_t table, uint32_t v) { return k.translate ? b.mem().read16(table + 2 * (v & 0xFF)) & 0xFFu : v; };

  SpanListWords list;
  if (k.spans) list = RandomSpanList(rng, chip_dest.w, chip_dest.h);
  const Brush brush = b.brush(k.brush);
  BlitBoard::Call c;
  c.drawmode = b.drawmode(uint16_t(k.bk_mode | (k.spans ? 8 : 0)), k.bk, k.text);
  c.brush = k.slot >= 6 ? brush.ptr : sim::FarPtr16{};
  c.rop = k.rop;
  c.dx = k.dx, c.dy = k.dy, c.sx = k.sx, c.sy = k.sy, c.w = k.w, c.h = k.h;
  if (k.spans) c.dx = 0, c.dy = 0, c.w = 1, c.h = 1;  // Output's span frame

  b.rig().fifo.set_policy(k.policy, uint32_t(k.w));
  b.rig().fifo.set_drawing(k.drawing);
  b.rig().fifo.log().clear();
  c.dest = chip_dest.header;
  switch (k.src) {
    case Src::None: c.src = k.spans ? sim::FarPtr16::from_dword(b.span_list(list.words)) : sim::FarPtr16{}; break;
    case Src::Self: c.src = chip_dest.header; break;
    case Src::Other: c.src = other.header; break;
    default: c.src = src.header; break;
  }
  std::vector<uint8_t> before(kWatched);
  b.mem().read_block(vram, before.data(), kWatched);
  const RefImage dest_before = b.image(chip_dest);
  const uint32_t chip = b.blt(k.slot, c);
  ExpectChipDefaults(b, "after the chip");
  b.rig().chip_idle();
  // Nothing outside the destination's pixels changed.
  const uint32_t bytes = uint32_t(bits / 8);
  std::vector<uint8_t> after(kWatched);
  b.mem().read_block(vram, after.data(), kWatched);
  for (int y = 0; y < chip_dest.h; ++y)
    for (uint32_t i = 0; i < uint32_t(chip_dest.w) * bytes; ++i) {
      const uint32_t at = chip_dest.line(y) - vram + i;
      before[at] = after[at];
    }
  for (uint32_t i = 0; i < kWatched; ++i) ASSERT_EQ(after[i], before[i]) << "video memory +0x" << std::hex << i;

  // A transparent blit that the chip cannot draw is the host's (or, cut to nothing, done):
  // nothing written, nothing drawn.
  const bool colour_src = k.src != Src::None && k.src != Src::Mono;
  if ((k.bk_mode & 4) && (k.slot == 5 || k.slot == 7) &&
      (colour_src || (k.slot == 7 && k.src == Src::Mono && chip == 0xFFFFFFFF))) {
    const Surface& s = k.src == Src::Self ? chip_dest : k.src == Src::Other ? other : src;
    int dx = k.dx, dy = k.dy, sx = k.sx, sy = k.sy, w = k.w, h = k.h;
    if (sx < 0) w += sx, dx -= sx, sx = 0;
    if (sy < 0) h += sy, dy -= sy, sy = 0;
    w = std::min(w, s.w - sx), h = std::min(h, s.h - sy);
    if (dx < 0) w += dx, dx = 0;
    if (dy < 0) h += dy, dy = 0;
    w = std::min(w, chip_dest.w - dx), h = std::min(h, chip_dest.h - dy);
    EXPECT_EQ(chip, w > 0 && h > 0 ? 0xFFFFFFFF : 1u);
    EXPECT_TRUE(b.rig().fifo.log().writes().empty());
    EXPECT_EQ(b.image(chip_dest), dest_before);
    return;
  }

  // The 8-bit build's slot 9 reads only video memory and translates only the screen: it draws
  // from the chip's source surface as it was before the chip drew, or from a device bitmap that
  // holds a memory source's pixels. What it leaves to the host (1-bit sources) or maps otherwise
  // (device bitmaps and memory sources under the host's translation) is drawn by the test's
  // reference blitter of the processor's rules.
  const bool byte_source = bits == 8 && k.slot == 5;
  const bool screen_source = (k.src == Src::Self && !k.device) || (k.src == Src::Other && k.device);
  const bool by_reference = byte_source && (k.src == Src::Mono || (k.translate && !screen_source));
  RefImage chip_img = b.image(chip_dest);
  uint32_t cpu;
  if (by_reference) {
    RefImage want = b.image(dib);
    RefImage src_img;
    if (k.src == Src::Self || k.src == Src::Other) {
      const Surface& s = k.src == Src::Self ? chip_dest : other;
      src_img = k.src == Src::Self ? dest_before : b.image(s);
      for (uint32_t& v : src_img.px) v = tr(&s == &screen ? table2 : table1, v);
    } else if (k.src == Src::Memory) {
      src_img = b.image(src);
      for (uint32_t& v : src_img.px) v = tr(table1, v);
    } else if (k.src == Src::Mono) {
      src_img = b.image(src);
    }
    RefCall rc;
    rc.slot = 9;
    rc.rop = k.rop;
    rc.dx = c.dx, rc.dy = c.dy, rc.sx = k.sx, rc.sy = k.sy, rc.w = c.w, rc.h = c.h;
    rc.src = &src_img;
    rc.src_in_vram = true;  // as the chip reads it
    rc.bk_mode = k.bk_mode;
    rc.bk = tr(table1, k.bk);
    rc.text = tr(table1, k.text);
    cpu = RefBlit(bits, want, rc);
    b.load(dib, want);
  } else {
    c.dest = dib.header;
    if (k.src == Src::Self) c.src = byte_source ? chip_dest.header : dib.header;
    if (byte_source && k.src == Src::Self) b.load(chip_dest, dest_before);
    if (byte_source && k.src == Src::Memory) {
      const Surface copy = b.device(src.w, src.h, kWatched);
      b.load(copy, b.image(src));
      c.src = copy.header;
    }
    cpu = b.blt(k.slot + 4, c);
  }
  EXPECT_EQ(chip, cpu);
  ExpectSamePixels(chip_img, b.image(dib), bits);
}

class ChipAgainstProcessor : public ::testing::TestWithParam<int> {};

TEST_P(ChipAgainstProcessor, RandomCalls) {
  const int bits = GetParam();
  std::mt19937 rng{uint32_t(bits)};
  for (int iter = 0; iter < 500; ++iter) {
    Case k;
    k.slot = 4 + int(rng() % 4);
    k.rop = RopFor(rng, k.slot);
    k.device = rng() % 3 == 0;
    const int dw = k.device ? kDevWidth : kWidth, dh = k.device ? kDevHeight : kHeight;
    // Most inside the destination, the rest across its edges (or wholly outside).
    k.w = 1 + int(rng() % 40);
    k.h = 1 + int(rng() % 30);
    if (rng() % 3) {
      k.dx = int(rng() % uint32_t(std::max(dw - k.w + 1, 1)));
      k.dy = int(rng() % uint32_t(std::max(dh - k.h + 1, 1)));
    } else {
      k.dx = int(rng() % uint32_t(dw + 24)) - 16;
      k.dy = int(rng() % uint32_t(dh + 24)) - 16;
    }
    const sim::ChannelFifo::Policy policies[] = {sim::ChannelFifo::Policy::Generous,
                                                 sim::ChannelFifo::Policy::Stingy,
                                                 sim::ChannelFifo::Policy::Random};
    k.policy = policies[rng() % 3];
    const sim::ChannelFifo::Drawing drawings[] = {sim::ChannelFifo::Drawing::Lazy,
                                                  sim::ChannelFifo::Drawing::Eager,
                                                  sim::ChannelFifo::Drawing::Random};
    k.drawing = drawings[rng() % 3];
    k.bk = rng();
    k.text = rng();
    k.brush = ComparableBrush(rng, bits);
    // Opaque or transparent, with TransparentBltFlag now and then.
    k.bk_mode = uint16_t((rng() % 2 ? 2 : 1) | (rng() % 4 == 0 ? 4 : 0));
    // A hatched brush drawn transparent is one of the things the paths decide apart.
    if (k.brush.style == 2 && !(k.brush.flags & 1)) k.bk_mode = uint16_t((k.bk_mode & 4) | 2);
    if (k.slot == 6 && rng() % 3 == 0) {
      k.spans = true;
      k.bk_mode &= 3;  // Output clears TransparentBltFlag
    }
    if (k.slot == 5 || k.slot == 7) {
      const int pick = int(rng() % 4);
      k.src = pick == 0 ? Src::Self : pick == 1 ? Src::Memory : pick == 2 ? Src::Mono : Src::Other;
      if (k.src == Src::Self) {
        // Within a few pixels of the destination: every overlap direction.
        k.sx = std::clamp(k.dx + int(rng() % 7) - 3, -4, dw - 1);
        k.sy = std::clamp(k.dy + int(rng() % 7) - 3, -4, dh - 1);
      } else if (k.src == Src::Other) {
        k.sx = int(rng() % 70) - 4;
        k.sy = int(rng() % 50) - 4;
      } else {
        const Kind kinds[] = {Kind::Bitmap, Kind::Huge, Kind::DibTop, Kind::DibBottom};
        k.mem_kind = kinds[rng() % 4];
        k.src_w = 1 + int(rng() % 70);
        k.src_h = 1 + int(rng() % 30);
        k.sx = int(rng() % uint32_t(k.src_w + 4)) - 4;
        k.sy = int(rng() % uint32_t(k.src_h + 4)) - 4;
      }
      k.translate = bits == 8 && k.slot == 5 && rng() % 3 == 0;
    }
    SCOPED_TRACE(testing::Message() << "iteration " << iter << " slot " << k.slot << " rop 0x"
                                    << std::hex << int(k.rop) << std::dec << " src " << int(k.src)
                                    << " kind " << int(k.mem_kind) << (k.device ? " device " : " screen ") << k.src_w << "x"
                                    << k.src_h << " rect " << k.dx << "," << k.dy << " " << k.w
                                    << "x" << k.h << " from " << k.sx << "," << k.sy << " policy " << int(k.policy)
                                    << " drawing " << int(k.drawing) << " style " << k.brush.style << " flags "
                                    << int(k.brush.flags) << " bkmode " << k.bk_mode
                                    << (k.translate ? " translated" : "") << (k.spans ? " spans" : ""));
    RunCase(bits, k);
    if (HasFatalFailure() || HasNonfatalFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(Depths, ChipAgainstProcessor, ::testing::Values(8, 16, 32),
                         [](const auto& info) { return "kz" + std::to_string(info.param); });

}  // namespace
}  // namespace kz::gen1::test
