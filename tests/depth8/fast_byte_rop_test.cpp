// The fast byte raster-operation spans against the definition of the ternary raster operations:
// every code that folds onto a routine, on random bytes at every alignment and every length from
// 0 to 64, with the bytes each routine leaves and the bytes around the run untouched.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "cores/depth8/fast_byte_rop.h"

namespace kz::depth8 {
namespace {

// Bit (4p + 2s + d) of the code, for each bit of the operands.
uint8_t Ternary(uint8_t code, uint8_t d, uint8_t p, uint8_t s) {
  uint8_t r = 0;
  for (int i = 0; i < 8; ++i) {
    const unsigned idx = ((p >> i) & 1) << 2 | ((s >> i) & 1) << 1 | ((d >> i) & 1);
    r = uint8_t(r | ((code >> idx) & 1) << i);
  }
  return r;
}

// The routines' indices, and whether each stops with fewer than 8 bytes left (the pattern ones)
// instead of finishing the run.
struct Routine {
  uint8_t index;
  bool stops_short;
};
constexpr Routine kRoutines[] = {
    {0x00, false}, {0x03, true}, {0x05, true},  {0x0F, true},  {0x11, false}, {0x33, false},
    {0x3F, true},  {0x44, false}, {0x55, false}, {0x5A, true}, {0x66, false}, {0x77, false},
};

TEST(FastByteRop, EveryRoutineComputesItsCodesAtEveryAlignmentAndLength) {
  std::mt19937 rng(2110);
  constexpr int kGuard = 8;
  for (const Routine& r : kRoutines) {
    for (const uint8_t code : {r.index, uint8_t(0xFF - r.index)}) {
      if (code == 0xAA) continue;  // folds onto 0x55 but gets no routine (below)
      const FastByteRopChoice choice = SelectFastByteRop(code);
      ASSERT_NE(choice.routine, &FastByteRopNone) << int(code);
      for (int align = 0; align < 8; ++align) {
        for (int len = 0; len <= 64; ++len) {
          std::vector<uint8_t> d(size_t(2 * kGuard + 72)), s(d.size());
          for (auto& v : d) v = uint8_t(rng());
          for (auto& v : s) v = uint8_t(rng());
          uint8_t pat[8];
          for (auto& v : pat) v = uint8_t(rng());
          const std::vector<uint8_t> before = d;
          FastByteRopState st;
          st.p0 = uint32_t(pat[0]) | pat[1] << 8 | pat[2] << 16 | uint32_t(pat[3]) << 24;
          st.p1 = uint32_t(pat[4]) | pat[5] << 8 | pat[6] << 16 | uint32_t(pat[7]) << 24;
          st.x = choice.x;
          st.n = len;
          uint8_t* d0 = d.data() + kGuard + align;
          const uint8_t* s0 = s.data() + kGuard + align;
          st.d = d0;
          st.s = s0;
          choice.routine(st);
          const int left = r.stops_short ? len % 8 : 0;
          SCOPED_TRACE(testing::Message() << "code 0x" << std::hex << int(code) << std::dec
                                          << " align " << align << " length " << len);
          ASSERT_EQ(st.n, left);
          ASSERT_EQ(st.d, d0 + (len - left));
          ASSERT_EQ(st.s, s0 + (len - left));
          for (size_t i = 0; i < d.size(); ++i) {
            const long k = long(i) - kGuard - align;
            const uint8_t want =
                k >= 0 && k < len - left ? Ternary(code, before[i], pat[k & 7], s[i]) : before[i];
            ASSERT_EQ(d[i], want) << "byte " << k;
          }
        }
      }
    }
  }
}

TEST(FastByteRop, FoldingAndMasks) {
  struct Case {
    uint8_t code, index;
    uint32_t x;
  };
  const Case cases[] = {
      {0xF0, 0x0F, 0},          // PATCOPY: the routine writes P
      {0x0F, 0x0F, 0xFFFFFFFF}, // NOT pattern
      {0x88, 0x77, 0},          // SRCAND: D AND S
      {0xBB, 0x44, 0xFFFFFFFF}, // NOT((NOT D) AND S) = D OR NOT S
      {0x00, 0x00, 0},
      {0xFF, 0x00, 0xFFFFFFFF},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FastByteRopIndex(c.code), c.index) << int(c.code);
    const FastByteRopChoice choice = SelectFastByteRop(c.code);
    EXPECT_EQ(choice.routine, FastByteRopTable[c.index]) << int(c.code);
    EXPECT_EQ(choice.x, c.x) << int(c.code);
  }
}

TEST(FastByteRop, RunsOfTwentyBytesAndCodesWithoutARoutine) {
  uint8_t d[24] = {}, s[24] = {};
  auto run = [&](uint8_t code) {
    FastByteRopState st;
    st.x = SelectFastByteRop(code).x;
    st.n = 20;
    st.d = d;
    st.s = s;
    SelectFastByteRop(code).routine(st);
    return st.n;
  };
  EXPECT_EQ(run(0x5A), 4);  // PATINVERT does 16 and leaves 4
  EXPECT_EQ(run(0xEE), 0);  // SRCPAINT does all 20
  // Without a routine nothing is done and nothing is written.
  for (auto& v : d) v = 0x3C;
  EXPECT_EQ(run(0x1A), 20);
  EXPECT_EQ(run(0xAA), 20);
  for (uint8_t v : d) EXPECT_EQ(v, 0x3C);
}

}  // namespace
}  // namespace kz::depth8
