// The fast paths (whole-row kernels in every version this machine runs, fills, copies, the 1-bit
// expansion tables, the mask and compare merges of the transparent modes) against the general
// per-pixel path on the same random input, on rectangles large enough for every fast path to be
// taken; and the 8-bit build's byte entries, whose codes without a routine take a row kernel.
#include <gtest/gtest.h>

#include <random>

#include "cores/gen1/blit/row_kernels.h"
#include "cores/gen1/rop/rop3_fragments.h"
#include "tests/gen1/blit_fixture.h"

namespace kz::gen1::test {
namespace {

// Lengths around every vector width and its ends.
constexpr size_t kLengths[] = {1, 2, 6, 15, 16, 17, 37, 63, 64, 65, 100, 129, 200};

TEST(RowKernels, EveryVersionComputesEachCodesFragmentOnEveryByte) {
  for (const RowKernels* k : UsableRowKernels()) {
    std::mt19937 rng(1);
    for (int code = 0; code < 256; ++code) {
      for (size_t bytes : kLengths) {
        // One byte more on each side: a kernel stores nothing outside its row.
        std::vector<uint8_t> d(bytes + 2), p(bytes + 2), s(bytes + 2);
        for (size_t i = 0; i < bytes + 2; ++i) d[i] = uint8_t(rng()), p[i] = uint8_t(rng()), s[i] = uint8_t(rng());
        std::vector<uint8_t> want = d;
        for (size_t i = 1; i <= bytes; ++i) want[i] = uint8_t(Rop3FragmentTable[code](want[i], p[i], s[i]));
        k->rop[size_t(code)](d.data() + 1, p.data() + 1, s.data() + 1, bytes);
        ASSERT_EQ(d, want) << k->name << " code " << code << " bytes " << bytes;
      }
    }
  }
}

TEST(RowKernels, EveryVersionFillsInPhaseFromAnyAlignment) {
  std::vector<uint8_t> buf(300);
  for (const RowKernels* k : UsableRowKernels())
    for (size_t start = 0; start < 64; start += 3)
      for (size_t bytes : {size_t(0), size_t(3), size_t(16), size_t(33), size_t(70), size_t(150), size_t(230)}) {
        std::fill(buf.begin(), buf.end(), 0xEE);
        k->fill(buf.data() + start, bytes, 0x1122334455667788ull);
        for (size_t i = 0; i < buf.size(); ++i) {
          const bool in = i >= start && i < start + bytes;
          ASSERT_EQ(buf[i], in ? uint8_t(0x1122334455667788ull >> (8 * ((i - start) % 8))) : 0xEE)
              << k->name << " " << start << " " << bytes << " " << i;
        }
      }
}

TEST(RowKernels, EveryVersionFillsLongRunsWithTheStringStore) {
  const size_t bytes = kStringFillBytes + 77;
  std::vector<uint8_t> buf(bytes + 128);
  for (const RowKernels* k : UsableRowKernels())
    for (size_t start : {size_t(0), size_t(5), size_t(64)}) {
      std::fill(buf.begin(), buf.end(), 0xEE);
      k->fill(buf.data() + start, bytes, 0x1122334455667788ull);
      for (size_t i = 0; i < buf.size(); ++i) {
        const bool in = i >= start && i < start + bytes;
        ASSERT_EQ(buf[i], in ? uint8_t(0x1122334455667788ull >> (8 * ((i - start) % 8))) : 0xEE)
            << k->name << " " << start << " " << i;
      }
    }
}

TEST(RowKernels, EveryVersionCopiesManyRowsAsMemmoveCopiesEach) {
  // Rows of every length up to beyond two of the widest vectors, stepping down and up, from
  // another buffer and from the row's own bytes shifted either way (as a copy within a line).
  constexpr ptrdiff_t kPitch = 160;
  constexpr size_t kRows = 4;
  for (const RowKernels* k : UsableRowKernels())
    for (size_t bytes = 0; bytes <= 140; ++bytes)
      for (ptrdiff_t shift : {ptrdiff_t(0), ptrdiff_t(-3), ptrdiff_t(5)})
        for (bool up : {false, true}) {
          std::mt19937 rng(uint32_t(bytes * 7 + size_t(shift + 3)));
          std::vector<uint8_t> d(size_t(kPitch) * (kRows + 2)), other(d.size());
          for (uint8_t& v : d) v = uint8_t(rng());
          for (uint8_t& v : other) v = uint8_t(rng());
          const ptrdiff_t step = up ? -kPitch : kPitch;
          uint8_t* first = d.data() + kPitch * (up ? ptrdiff_t(kRows) : 1) + 8;
          const uint8_t* from = shift ? first + shift : other.data() + (first - d.data()) + 1;
          std::vector<uint8_t> want = d;
          for (size_t r = 0; r < kRows; ++r) {
            const ptrdiff_t at = (first - d.data()) + ptrdiff_t(r) * step;
            const uint8_t* src = shift ? want.data() + at + shift : from + ptrdiff_t(r) * step;
            std::memmove(want.data() + at, src, bytes);
          }
          k->copy_rows(first, step, from, step, bytes, kRows);
          ASSERT_EQ(d, want) << k->name << " bytes " << bytes << " shift " << shift << " up " << up;
        }
}

TEST(RowKernels, EveryVersionSelectsPixelsByTheirKey) {
  for (const RowKernels* k : UsableRowKernels())
    for (size_t b : {size_t(1), size_t(2), size_t(4)}) {
      std::mt19937 rng{uint32_t(b)};
      const uint32_t all = b == 4 ? 0xFFFFFFFF : (1u << (8 * b)) - 1;
      const uint32_t mask = all >> 1, match = rng() & mask;
      for (size_t n : kLengths) {
        std::vector<uint8_t> a(n * b), o(n * b), key(n * b);
        for (size_t i = 0; i < n * b; ++i) a[i] = uint8_t(rng()), o[i] = uint8_t(rng()), key[i] = uint8_t(rng());
        for (size_t i = 0; i < n; ++i)
          if (rng() % 2) {
            const uint32_t v = match | (rng() % 2 ? ~mask & all : 0);
            std::memcpy(&key[i * b], &v, b);
          }
        std::vector<uint8_t> want(n * b);
        for (size_t i = 0; i < n; ++i) {
          uint32_t v = 0;
          std::memcpy(&v, &key[i * b], b);
          std::memcpy(&want[i * b], (v & mask) == match ? &a[i * b] : &o[i * b], b);
        }
        std::vector<uint8_t> out(n * b);
        k->select_for(b)(out.data(), a.data(), o.data(), key.data(), mask, match, n);
        ASSERT_EQ(out, want) << k->name << " pixel bytes " << b << " pixels " << n;
        // In place over the second operand, as the transparent merges use it.
        k->select_for(b)(o.data(), a.data(), o.data(), key.data(), mask, match, n);
        ASSERT_EQ(o, want) << k->name << " in place, pixel bytes " << b << " pixels " << n;
      }
    }
}

// Pixels from a few values, so that compares with the background hit; some carry bits above
// the pixel mask.
void FewColours(BlitBoard& b, const Surface& s, std::mt19937& rng, uint32_t bk) {
  for (int y = 0; y < s.h; ++y)
    for (int x = 0; x < s.w; ++x) {
      const uint32_t v = rng() % 3 == 0 ? bk : rng() % 2 ? bk ^ 0xFF000000u ^ (b.bits() == 16 ? 0x8000 : 0) : rng();
      b.put(s, x, y, v);
    }
}

TEST(FastPaths, AgreeWithTheGeneralPathInEveryKernelVersion) {
  enum Src { kNone, kColour, kMono, kSame };
  enum BrushColours { kRandom, kFgIsBk, kBgIsBk };
  struct Case {
    int slot;
    uint8_t code;
    Src src;
    bool mono_dst;
    uint16_t bk_mode = 2;
    uint16_t style = 3;
    BrushColours colours = kRandom;
    bool text_is_bk = false;  // a 1-bit source's two colours the same
  };
  const Case cases[] = {
      {9, 0xCC, kColour, false},  {9, 0x66, kColour, false}, {9, 0xCC, kMono, false},
      {9, 0x1B, kMono, false},    {10, 0xF0, kNone, false},  {10, 0x5A, kNone, false},
      {11, 0xB8, kColour, false}, {11, 0xE2, kMono, false},  {8, 0x55, kNone, false},
      {12, 0xCC, kMono, true},    {12, 0xB8, kMono, true},   {12, 0x5A, kNone, true},
      {12, 0x96, kColour, true},  {9, 0xCC, kSame, false},   {9, 0x66, kSame, false},
      // A transparent monochrome brush: PATCOPY leaving the pixels of one kind of bit, and
      // codes that leave the pixels whose result is the background.
      {10, 0xF0, kNone, false, 1, 2, kFgIsBk}, {10, 0xF0, kNone, false, 1, 2, kBgIsBk},
      {10, 0x5A, kNone, false, 1, 2, kFgIsBk}, {11, 0xB8, kColour, false, 1, 2, kBgIsBk},
      // The transparent blit: colour sources by compare, 1-bit sources by their bits, also
      // within one bitmap and with a transparent brush at once.
      {9, 0xCC, kColour, false, 6},  {9, 0x66, kColour, false, 6}, {9, 0xCC, kMono, false, 6},
      {9, 0x1B, kMono, false, 6},    {9, 0xCC, kSame, false, 6},   {9, 0x99, kSame, false, 6},
      {11, 0xE2, kMono, false, 5, 2, kFgIsBk}, {11, 0xB8, kColour, false, 5, 2, kBgIsBk},
      {9, 0xCC, kMono, false, 6, 3, kRandom, true}, {9, 0x1B, kMono, false, 6, 3, kRandom, true},
  };
  // Where the calls draw: a rectangle inside a bitmap; whole lines of bitmaps whose lines lie end
  // to end (one run), also bottom-up and with the source within the same bitmap above or below;
  // a small and a narrow rectangle (the call that copies many short rows); a huge bitmap whose
  // segments start within the rectangle. `same_*`: the source's origin within the destination's
  // own bitmap.
  struct Geometry {
    Kind kind;
    uint32_t segment;
    int dst_w, dst_h, dx, dy, sx, sy, w, h, same_sx, same_sy;
  };
  const Geometry geometries[] = {
      {Kind::DibTop, 0, 150, 40, 3, 2, 5, 1, 140, 35, 1, 1},
      {Kind::DibTop, 0, 150, 40, 0, 2, 0, 1, 150, 35, 0, 0},
      {Kind::DibBottom, 0, 150, 40, 0, 0, 0, 3, 150, 37, 0, 3},
      {Kind::Bitmap, 0, 150, 40, 0, 3, 0, 0, 150, 30, 0, 5},
      {Kind::DibTop, 0, 150, 40, 5, 3, 2, 4, 8, 8, 6, 5},
      {Kind::Bitmap, 0, 150, 40, 7, 1, 9, 2, 3, 30, 8, 0},
      {Kind::Huge, 16, 150, 40, 2, 3, 4, 1, 120, 34, 3, 2},
  };
  for (const RowKernels* isa : UsableRowKernels())
    for (int bits : {16, 32})
    for (const Geometry& g : geometries) {
      for (const Case& k : cases) {
        std::mt19937 rng(uint32_t(k.code + bits + 7 * k.bk_mode));
        RefImage out[2];
        for (int m = 0; m < 2; ++m) {
          std::mt19937 r2 = rng;  // the same input for both modes
          BlitBoard b(bits);
          b.set_kernels(m ? KernelMode::General : KernelMode::Fast);
          b.set_row_kernels(*isa);
          const uint32_t bk = r2(), text = k.text_is_bk ? bk : r2();
          Surface dst = b.make(g.kind, g.dst_w, g.dst_h, k.mono_dst ? 1 : bits, g.segment);
          b.fill_random(dst, r2);
          if (!k.mono_dst) FewColours(b, dst, r2, bk);
          Surface src = dst;
          if (k.src == kColour || k.src == kMono) {
            // As wide as the destination where whole lines are drawn: rows end to end in both.
            src = b.make(Kind::Bitmap, g.w == g.dst_w ? g.dst_w : 160, 50, k.src == kMono ? 1 : bits);
            b.fill_random(src, r2);
            if (k.src == kColour) FewColours(b, src, r2, bk);
          }
          RefBrush brush;
          brush.style = k.style;
          brush.fg = k.colours == kFgIsBk ? bk : r2();
          brush.bg = k.colours == kBgIsBk ? bk : r2();
          for (int r = 0; r < 8; ++r) {
            brush.mask_rows[r] = brush.mono_rows[r] = uint8_t(r2());
            for (int c = 0; c < 8; ++c) brush.colour[r][c] = r2();
          }
          BlitBoard::Call c{dst.header, k.src != kNone ? src.header : sim::FarPtr16{}, b.brush(brush).ptr,
                            b.drawmode(k.bk_mode, bk, text)};
          c.dx = g.dx;
          c.dy = g.dy;
          c.sx = k.src == kSame ? g.same_sx : g.sx;
          c.sy = k.src == kSame ? g.same_sy : g.sy;
          c.w = g.w;
          c.h = g.h;
          c.rop = k.code;
          ASSERT_EQ(b.blt(k.slot, c), 1u) << k.slot << " " << int(k.code);
          out[m] = b.image(dst);
        }
        EXPECT_EQ(out[0], out[1]) << isa->name << " " << bits << " slot " << k.slot << " code "
                                  << int(k.code) << " bkMode " << k.bk_mode << " geometry "
                                  << &g - geometries;
      }
    }
}

// The 8-bit build's byte entries, whose codes without a FastByteRop routine take the row kernel of
// the version chosen, and whose solid fills take that version's fill: slot 8, slot 9 from the
// screen and slot 10 with a solid and a colour brush, against the general path on the same random
// input.
TEST(FastPaths, ByteEntriesAgreeWithTheGeneralPathInEveryKernelVersion) {
  struct Case {
    int slot;
    uint8_t code;
    uint16_t style = 3;
  };
  const Case cases[] = {{9, 0x22}, {9, 0xDD}, {9, 0x66}, {9, 0xCC}, {10, 0x0A}, {10, 0xF5},
                        {10, 0x50}, {10, 0xAF}, {10, 0x5F}, {10, 0xA0}, {10, 0xA0, 0},
                        {10, 0x0A, 0}, {10, 0x05}, {10, 0xF0}, {10, 0xF0, 0},
                        {8, 0x00},   {8, 0xFF},   {8, 0x55}};
  for (const RowKernels* isa : UsableRowKernels())
    for (const Case& k : cases) {
      std::mt19937 rng(uint32_t(k.code * 3 + k.slot + k.style));
      RefImage out[2];
      for (int m = 0; m < 2; ++m) {
        std::mt19937 r2 = rng;  // the same input for both modes
        BlitBoard b(8, 256, 64);
        b.set_kernels(m ? KernelMode::General : KernelMode::Fast);
        b.set_row_kernels(*isa);
        Surface dst = b.make(Kind::DibTop, 150, 40, 8);
        b.fill_random(dst, r2);
        Surface screen = b.screen();
        b.fill_random(screen, r2);
        RefBrush brush;
        brush.style = k.style;
        brush.flags = k.style == 0 ? 1 : 0;
        for (int r = 0; r < 8; ++r)
          for (int c = 0; c < 8; ++c) brush.colour[r][c] = r2() & 0xFF;
        BlitBoard::Call c{dst.header, k.slot == 9 ? screen.header : sim::FarPtr16{}, b.brush(brush).ptr,
                          b.drawmode(2, r2() & 0xFF, r2() & 0xFF)};
        c.dx = 3;
        c.dy = 2;
        c.sx = 5;
        c.sy = 1;
        c.w = 140;
        c.h = 35;
        c.rop = k.code;
        ASSERT_EQ(b.blt(k.slot, c), 1u) << k.slot << " " << int(k.code);
        out[m] = b.image(dst);
      }
      EXPECT_EQ(out[0], out[1]) << isa->name << " slot " << k.slot << " code " << int(k.code) << " style "
                                << k.style;
    }
}

}  // namespace
}  // namespace kz::gen1::test
