// Slots 8 to 12 and 32 against the naive reference blitter over random rectangles, codes,
// bitmaps, brushes and background modes (bkMode 0 to 3, with and without TransparentBltFlag),
// Output's span lists for slots 10, 12 and 32, and now and then a large call whose temporary
// 1-bit copy of a colour source takes more than 64 KB and crosses segment ends, in both kernel
// modes (the whole-row fast paths and the per-pixel fragment path).
#include <gtest/gtest.h>

#include <random>

#include "cores/gen1/rop/rop3_definition.h"
#include "tests/gen1/blit_fixture.h"

namespace kz::gen1::test {
namespace {

constexpr uint32_t kDeclined = 0xFFFFFFFF;

uint32_t Mask(int bits) { return bits == 8 ? 0xFF : bits == 16 ? 0x7FFF : 0xFFFFFF; }

// Pixels from a few values, so that background compares hit; at 16 bits some carry bit 15.
uint32_t Colour(std::mt19937& rng, int bits, uint32_t bk) {
  const uint32_t all = bits == 32 ? 0xFFFFFFFF : (1u << bits) - 1;
  switch (rng() % 4) {
    case 0: return bk & Mask(bits);
    case 1: return (bk & Mask(bits)) | (bits == 16 ? 0x8000 : bits == 32 ? 0x5A000000 : 0);
    default: return rng() & all;
  }
}

Kind MemoryKind(std::mt19937& rng) {
  const Kind kinds[] = {Kind::Bitmap, Kind::Huge, Kind::DibTop, Kind::DibBottom};
  return kinds[rng() % 4];
}

Surface MakeRandom(BlitBoard& b, std::mt19937& rng, Kind kind, int bpp, uint32_t bk) {
  const int w = 1 + int(rng() % 40), h = 1 + int(rng() % 24);
  Surface s = b.make(kind, w, h, bpp, kind == Kind::Huge ? 1 + rng() % 7 : 0);
  b.fill_random(s, rng);
  if (bpp != 1)
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) b.put(s, x, y, Colour(rng, bpp, bk));
  return s;
}

RefBrush RandomBrush(std::mt19937& rng, int bits, uint32_t bk) {
  RefBrush br;
  const uint8_t flag_choices[] = {0x00, 0x01, 0x02, 0x04, 0x20};
  br.flags = flag_choices[rng() % 5];
  const uint16_t styles[] = {0, 0, 2, 2, 3, 4, 8};
  br.style = styles[rng() % 7];
  br.fg = rng() % 3 ? Colour(rng, bits, bk) : 0;
  br.bg = rng() % 3 ? Colour(rng, bits, bk) : bk & Mask(bits);
  br.dither = uint8_t(rng());
  br.priv = uint8_t(rng() % 2 ? 0x20 : rng() % 2 ? 0x10 : 0);
  for (int r = 0; r < 8; ++r) {
    br.mono_rows[r] = uint8_t(rng());
    br.mask_rows[r] = uint8_t(rng());
    for (int c = 0; c < 8; ++c) br.colour[r][c] = Colour(rng, bits, bk);
  }
  if (br.flags & 0x02) br.colour[0][0] = rng() % 2 ? 0xFF : 0;  // a solid monochrome byte
  return br;
}

std::vector<uint8_t> Palette(BlitBoard& b) {
  std::vector<uint8_t> p(1024);
  const uint32_t table = b.mem().read32(b.rig().host.host_shared() + 0x4C);
  b.mem().read_block(table, p.data(), p.size());
  return p;
}

class RandomBlits : public ::testing::TestWithParam<std::tuple<int, KernelMode>> {};

TEST_P(RandomBlits, AgreeWithTheReference) {
  const auto [bits, mode] = GetParam();
  std::mt19937 rng(uint32_t(bits * 7 + int(mode)));
  for (int iter = 0; iter < 400; ++iter) {
    // A large call: a 1-bit destination of 1000 x 600 from a colour source as large, through
    // the far entry (row 46), so that the temporary copy needs a host block of its own.
    const bool big = iter % 40 == 39;
    BlitBoard b(bits, big ? 1024 : 64, big ? 640 : 48);
    b.set_kernels(mode);
    if (bits == 8) {
      // A palette for the colour-to-monochrome nearness of 8-bit brushes.
      const uint32_t table = b.rig().host.notifier_area() + 0x7800;
      b.mem().write32(b.rig().host.host_shared() + 0x4C, table);
      for (uint32_t i = 0; i < 256; ++i) b.mem().write32(table + 4 * i, rng() & 0xFFFFFF);
    }
    const uint32_t bk = rng(), text = rng();
    const bool mono_dst = big || rng() % 3 == 0;
    int slot;
    if (big) slot = 32;
    else if (mono_dst) slot = bits == 8 ? (rng() % 2 ? 12 : 32) : int(8 + rng() % 5);
    else slot = int(8 + rng() % 4);
    if (!mono_dst && slot == 12) slot = 9;
    // The 8-bit build's slot 9 reads only video memory; its other sources are left to the host.
    const bool vram_bias = bits == 8 && !mono_dst && slot == 9;
    // 8-bit builds: the host's translation of screen pixels, on in some calls.
    std::vector<uint8_t> translate;
    if (bits == 8 && rng() % 3 == 0) {
      const uint32_t table = b.mem().read32(b.rig().host.host_shared() + 0x54);
      translate.resize(256);
      for (uint32_t i = 0; i < 256; ++i) {
        translate[i] = uint8_t(rng());
        b.mem().write16(table + 2 * i, uint16_t(translate[i] | (rng() & 0xFF00)));
      }
      b.mem().write8(b.rig().host.host_shared() + 0x58, 1);
    }

    // Lines per segment of a large huge bitmap of w pixels: as many as 64 KB hold at most, and at
    // least 10, so that its 600 lines take at most 60 segments (3.75 MB of the host's 16 MB).
    const auto segment = [&](int w, int bpp) {
      return 10 + rng() % (0x10000 / ((w * bpp + 15) / 16 * 2) - 9);
    };
    // Each draw of the generator in a statement of its own, so that every compiler draws the
    // same calls.
    const Kind dst_kind = MemoryKind(rng);
    Surface dst = big ? b.make(dst_kind, 1000, 600, 1, segment(1000, 1))
                      : MakeRandom(b, rng, dst_kind, mono_dst ? 1 : bits, bk);
    if (big) b.fill_random(dst, rng);
    uint8_t code = uint8_t(rng());
    // At 8 bits, half the codes are those of the fast byte routines (an index or its complement).
    if (bits == 8 && rng() % 2) {
      const uint8_t routines[] = {0x00, 0x03, 0x05, 0x0F, 0x11, 0x33, 0x3F, 0x44, 0x55, 0x5A, 0x66, 0x77};
      code = routines[rng() % 12];
      if (rng() % 2) code = uint8_t(0xFF - code);
    }
    // The large calls read a colour source (and, from memory, a pattern with it).
    while (big && !(Rop3OperandUsage[code] & kRopReadsSource)) code = uint8_t(rng());
    const uint8_t usage = Rop3OperandUsage[code];
    // Slot 11 refuses a null source before it looks at the destination: the host always passes one.
    const bool want_src = slot == 11 || (mono_dst ? (usage & kRopReadsSource) : slot == 9);
    const bool want_pat = mono_dst ? (usage & kRopReadsPattern) : (slot == 10 || slot == 11);
    if (!mono_dst && slot == 8 && rng() % 2) {
      const uint8_t d[] = {0x00, 0x55, 0xAA, 0xFF};
      code = d[rng() % 4];
    }

    Surface src;
    bool same = false, vram = false, screen = false;
    if (big) {
      if (rng() % 2) {
        src = b.screen();
        vram = screen = true;
      } else {
        const Kind kind = rng() % 2 ? Kind::Huge : Kind::DibBottom;
        src = b.make(kind, 1000, 600, bits, segment(1000, bits));
        if (!(usage & kRopReadsPattern)) code = 0xB8;  // source and pattern
      }
      b.fill_random(src, rng);
      for (int y = 0; y < src.h; ++y)
        for (int x = 0; x < src.w; ++x)
          if (rng() % 3 == 0) b.put(src, x, y, bk);
    } else if (want_src) {
      const int pick = vram_bias && rng() % 3 ? 1 : int(rng() % 6);
      if (pick == 0) {
        src = dst;
        same = true;
      } else if (pick == 1 && b.bits() != 0) {
        screen = rng() % 2;
        const int w = screen ? 0 : 1 + int(rng() % 30);
        const int h = screen ? 0 : 1 + int(rng() % 20);
        src = screen ? b.screen() : b.device(w, h, 0x10000);
        b.fill_random(src, rng);
        for (int y = 0; y < src.h; ++y)
          for (int x = 0; x < src.w; ++x) b.put(src, x, y, Colour(rng, bits, bk));
        vram = true;
      } else {
        const int bpp = rng() % 2 ? 1 : bits;
        src = MakeRandom(b, rng, MemoryKind(rng), bpp, bk);
      }
    }
    RefBrush rbrush = RandomBrush(rng, bits, bk);
    Brush brush = b.brush(rbrush);
    // TRANSPARENT, OPAQUE and the two values that are neither, with and without
    // TransparentBltFlag.
    uint16_t bk_mode = uint16_t(rng() % 4);
    if (rng() % 3 == 0) bk_mode |= 4;
    // Output's span lists, where the code reads the pattern and not the source: Output clears
    // TransparentBltFlag and sets SpanListFlag.
    const bool spans = !big && !want_src && want_pat && (slot == 10 || mono_dst) &&
                       !(usage & kRopReadsSource) && rng() % 3 == 0;
    SpanListWords list;
    if (spans) {
      bk_mode = uint16_t((bk_mode & 3) | 8);
      list = RandomSpanList(rng, dst.w, dst.h);
    }
    const sim::FarPtr16 dm = b.drawmode(bk_mode, bk, text);

    BlitBoard::Call c;
    c.dest = dst.header;
    c.src = want_src ? src.header : spans ? sim::FarPtr16::from_dword(b.span_list(list.words)) : sim::FarPtr16{};
    c.brush = want_pat ? brush.ptr : sim::FarPtr16{};
    c.drawmode = dm;
    c.rop = code;
    const int span = 48;
    c.dx = int(rng() % span) - 12;
    c.dy = int(rng() % span) - 12;
    c.sx = int(rng() % span) - 12;
    c.sy = int(rng() % span) - 12;
    c.w = int(rng() % 44) - 2;
    c.h = int(rng() % 30) - 2;
    // Output's span frame: a rectangle of one pixel at the origin.
    if (spans) c.dx = 0, c.dy = 0, c.w = 1, c.h = 1;
    if (big) {
      c.dx = int(rng() % 8), c.dy = int(rng() % 8), c.sx = int(rng() % 8), c.sy = int(rng() % 8);
      c.w = 900 + int(rng() % 100), c.h = 500 + int(rng() % 100);
    }

    RefImage want = b.image(dst);
    const RefImage src_img = want_src ? (same ? want : b.image(src)) : RefImage{};
    std::vector<uint8_t> palette = bits == 8 ? Palette(b) : std::vector<uint8_t>{};
    RefCall rc;
    rc.slot = slot;
    rc.rop = code;
    rc.dx = c.dx, rc.dy = c.dy, rc.sx = c.sx, rc.sy = c.sy, rc.w = c.w, rc.h = c.h;
    rc.src = want_src ? &src_img : nullptr;
    rc.src_is_dest = same;
    rc.src_in_vram = vram;
    rc.brush = want_pat ? &rbrush : nullptr;
    rc.bk_mode = bk_mode;
    rc.bk = bk;
    rc.text = text;
    rc.palette = palette.data();
    rc.translate = screen && !translate.empty() ? translate.data() : nullptr;
    if (spans) {
      rc.spans = &list.spans;
      rc.clip_left = list.left, rc.clip_top = list.top, rc.clip_right = list.right,
      rc.clip_bottom = list.bottom;
    }
    const uint32_t want_result = RefBlit(bits, want, rc);

    SCOPED_TRACE(testing::Message() << "iteration " << iter << " slot " << slot << " code 0x"
                                    << std::hex << int(code) << std::dec << " dst " << dst.w << "x"
                                    << dst.h << " bpp " << dst.bpp << " kind " << int(dst.kind)
                                    << " rect " << c.dx << "," << c.dy << " " << c.w << "x" << c.h
                                    << " src " << c.sx << "," << c.sy << " kind " << int(src.kind)
                                    << " bpp " << src.bpp << " style " << rbrush.style << " flags "
                                    << int(rbrush.flags) << " bkmode " << bk_mode
                                    << (spans ? " spans" : "") << (big ? " large" : ""));
    std::string words;
    for (int16_t w : list.words) words += " " + std::to_string(w);
    SCOPED_TRACE("span list" + words);
    const uint32_t got = b.blt(slot, c);
    ASSERT_EQ(got, want_result);
    if (want_result == kDeclined) continue;
    const RefImage have = b.image(dst);
    for (int y = 0; y < dst.h; ++y)
      for (int x = 0; x < dst.w; ++x)
        ASSERT_EQ(have.at(x, y), want.at(x, y)) << "pixel " << x << "," << y;
    EXPECT_TRUE(b.rig().host.problems().empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Depths, RandomBlits,
                         ::testing::Combine(::testing::Values(8, 16, 32),
                                            ::testing::Values(KernelMode::Fast,
                                                              KernelMode::General)),
                         [](const auto& info) {
                           return "kz" + std::to_string(std::get<0>(info.param)) +
                                  (std::get<1>(info.param) == KernelMode::Fast ? "_fast" : "_general");
                         });

}  // namespace
}  // namespace kz::gen1::test

namespace kz::gen1::test {
namespace {

// Every code through the slots that take it, on a small rectangle from a 1-bit and a colour
// source with a colour brush.
TEST(EveryCode, OnASmallCase) {
  BlitBoard b(16);
  std::mt19937 rng(77);
  RefBrush brush;
  brush.style = 3;
  for (int r = 0; r < 8; ++r) {
    brush.mono_rows[r] = brush.mask_rows[r] = uint8_t(rng());
    for (int c = 0; c < 8; ++c) brush.colour[r][c] = rng() & 0xFFFF;
  }
  const sim::FarPtr16 br = b.brush(brush).ptr;
  const uint32_t bk = 0x1234, text = 0x4321;
  const sim::FarPtr16 dm = b.drawmode(2, bk, text);
  Surface colour = b.make(Kind::Bitmap, 9, 5, 16);
  Surface mono = b.make(Kind::Bitmap, 9, 5, 1);
  Surface cdst = b.make(Kind::DibTop, 9, 5, 16);
  Surface mdst = b.make(Kind::DibBottom, 9, 5, 1);
  for (int code = 0; code < 256; ++code) {
    for (int slot : {9, 10, 11, 12}) {
      const bool to_mono = slot == 12;
      Surface& dst = to_mono ? mdst : cdst;
      Surface& src = (code + slot) % 2 ? mono : colour;
      b.fill_random(src, rng);
      b.fill_random(dst, rng);
      RefImage want = b.image(dst);
      const RefImage src_img = b.image(src);
      RefCall rc;
      rc.slot = slot;
      rc.rop = uint8_t(code);
      rc.dx = 1, rc.dy = 1, rc.sx = 3, rc.sy = 0, rc.w = 6, rc.h = 4;
      rc.src = &src_img;
      rc.brush = &brush;
      rc.bk = bk;
      rc.text = text;
      const uint32_t result = RefBlit(16, want, rc);
      BlitBoard::Call c{dst.header, src.header, br, dm, 1, 1, 3, 0, 6, 4, uint8_t(code)};
      ASSERT_EQ(b.blt(slot, c), result) << slot << " " << code;
      ASSERT_EQ(b.image(dst), want) << "slot " << slot << " code " << code;
    }
  }
}

}  // namespace
}  // namespace kz::gen1::test
