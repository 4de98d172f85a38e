// The fast paths (whole-row kernels, fills, copies, the 1-bit expansion table) against the
// general per-pixel path on the same random input, on rectangles large enough for every fast
// path to be taken.
#include <gtest/gtest.h>

#include <random>

#include "cores/gen1/blit/row_kernels.h"
#include "cores/gen1/rop/rop3_fragments.h"
#include "tests/gen1/blit_fixture.h"

namespace kz::gen1::test {
namespace {

TEST(RowKernels, EveryCodeComputesItsFragmentOnEveryByte) {
  std::mt19937 rng(1);
  for (int code = 0; code < 256; ++code) {
    for (size_t bytes : {size_t(1), size_t(2), size_t(6), size_t(37)}) {
      std::vector<uint8_t> d(bytes), p(bytes), s(bytes);
      for (size_t i = 0; i < bytes; ++i) d[i] = uint8_t(rng()), p[i] = uint8_t(rng()), s[i] = uint8_t(rng());
      std::vector<uint8_t> want = d;
      for (size_t i = 0; i < bytes; ++i)
        want[i] = uint8_t(Rop3FragmentTable[code](want[i], p[i], s[i]));
      RowKernelTable[code](d.data(), p.data(), s.data(), bytes);
      ASSERT_EQ(d, want) << code << " " << bytes;
    }
  }
}

TEST(RowKernels, FillsInPhaseFromAnyAlignment) {
  std::vector<uint8_t> buf(200);
  for (size_t start = 0; start < 16; ++start)
    for (size_t bytes : {size_t(0), size_t(3), size_t(16), size_t(70), size_t(150)}) {
      std::fill(buf.begin(), buf.end(), 0xEE);
      FillRow(buf.data() + start, bytes, 0x1122334455667788ull);
      for (size_t i = 0; i < buf.size(); ++i) {
        const bool in = i >= start && i < start + bytes;
        ASSERT_EQ(buf[i], in ? uint8_t(0x1122334455667788ull >> (8 * ((i - start) % 8))) : 0xEE)
            << start << " " << bytes << " " << i;
      }
    }
}

TEST(FastPaths, AgreeWithTheGeneralPath) {
  struct Case {
    int slot;
    uint8_t code;
    int src_bpp;  // 0: none
    bool mono_dst;
  };
  const Case cases[] = {{9, 0xCC, 16, false}, {9, 0x66, 16, false}, {9, 0xCC, 1, false},
                        {9, 0x1B, 1, false},  {10, 0xF0, 0, false}, {10, 0x5A, 0, false},
                        {11, 0xB8, 16, false}, {11, 0xE2, 1, false}, {8, 0x55, 0, false},
                        {12, 0xCC, 1, true},  {12, 0xB8, 1, true},  {12, 0x5A, 0, true},
                        {12, 0x96, 16, true}};
  for (int bits : {16, 32}) {
    for (const Case& k : cases) {
      std::mt19937 rng(uint32_t(k.code + bits));
      RefImage out[2];
      for (int m = 0; m < 2; ++m) {
        std::mt19937 r2 = rng;  // the same input for both modes
        BlitBoard b(bits);
        b.set_kernels(m ? KernelMode::General : KernelMode::Fast);
        const int bpp = k.src_bpp == 16 ? bits : k.src_bpp;
        Surface dst = b.make(Kind::DibTop, 150, 40, k.mono_dst ? 1 : bits);
        b.fill_random(dst, r2);
        Surface src;
        if (bpp) {
          src = b.make(Kind::Bitmap, 160, 50, bpp);
          b.fill_random(src, r2);
        }
        RefBrush brush;
        brush.style = uint16_t(r2() % 2 ? 3 : 2);
        for (int r = 0; r < 8; ++r) {
          brush.mask_rows[r] = brush.mono_rows[r] = uint8_t(r2());
          for (int c = 0; c < 8; ++c) brush.colour[r][c] = r2();
        }
        BlitBoard::Call c{dst.header, bpp ? src.header : sim::FarPtr16{}, b.brush(brush).ptr,
                          b.drawmode(2, r2(), r2())};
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
      EXPECT_EQ(out[0], out[1]) << bits << " slot " << k.slot << " code " << int(k.code);
    }
  }
}

}  // namespace
}  // namespace kz::gen1::test
