/*
 * Checks the ROP conversion tables, the ROP2 fragments, the per-object selection and the edge and
 * brush masks, against listed constants and against values worked out bit by bit. CodeOf builds an
 * expected ROP3 code by evaluating a small truth function for the eight operand combinations, so
 * substituting one operand for another is written as a change of arguments. The codes in
 * kRop2AsPattern, none of which reads the source, are the inputs of both pattern-map tests.
 */
#include "cores/gen1/rop/rop_tables.h"

#include <gtest/gtest.h>

#include <array>
#include <random>

#include "cores/gen1/rop/rop2_fragments.h"
#include "rop_reference.h"

using namespace kz::gen1;
using namespace kz::gen1::test;

namespace {

// ROP2 1..16 as ROP3 codes with the pen as pattern.
constexpr std::array<uint32_t, 16> kRop2AsPattern = {
    0x00, 0x05, 0x0A, 0x0F, 0x50, 0x55, 0x5A, 0x5F, 0xA0, 0xA5, 0xAA, 0xAF, 0xF0, 0xF5, 0xFA, 0xFF};

}  // namespace

TEST(Rop2ToRop3, PatternFormsHoldTheListedCodes) {
  for (unsigned k = 1; k <= 16; ++k) {
    EXPECT_EQ(Rop2ToRop3Pat[k - 1], kRop2AsPattern[k - 1]) << k;
    // This table is indexed by k itself, the one above by k - 1; the extra entries at 0 and 17
    // must hold 0.
    EXPECT_EQ(Rop2ToRop3PatWord[k], kRop2AsPattern[k - 1]) << k;
  }
  EXPECT_EQ(Rop2ToRop3PatWord[0], 0);
  EXPECT_EQ(Rop2ToRop3PatWord[17], 0);
  EXPECT_EQ(Rop2ToRop3Pat[11 - 1], 0xAAu);  // R2_NOP
  EXPECT_EQ(Rop2ToRop3Pat[1 - 1], 0x00u);
  EXPECT_EQ(Rop2ToRop3Pat[16 - 1], 0xFFu);
}

TEST(Rop2ToRop3, CodesComputeTheRop2WithThePenAsPatternOrSource) {
  for (unsigned k = 1; k <= 16; ++k) {
    const unsigned t = k - 1;
    // CodeOf keeps only the low bit of the shifted t, so no mask is needed. For k = 7, t is 6: the
    // pen as pattern gives 0x5A, as source 0x66.
    const uint8_t as_pattern =
        CodeOf([t](unsigned p, unsigned, unsigned d) { return t >> (2 * p + d); });
    const uint8_t as_source =
        CodeOf([t](unsigned, unsigned s, unsigned d) { return t >> (2 * s + d); });
    EXPECT_EQ(Rop2ToRop3Pat[k - 1], as_pattern) << k;
    EXPECT_EQ(Rop2ToRop3Src(k), as_source) << k;
  }
  EXPECT_EQ(Rop2ToRop3Src(13), 0xCCu);  // R2_COPYPEN
  EXPECT_EQ(Rop2ToRop3Src(7), 0x66u);   // R2_XORPEN
}

TEST(Rop2Fragments, ComputeTheRop2WithThePenInTheSourceOperand) {
  std::mt19937 rng(77);
  for (unsigned k = 1; k <= 16; ++k) {
    for (int i = 0; i < 64; ++i) {
      // The junk goes into the pattern operand, so a fragment that read it would differ from the
      // reference.
      const uint32_t d = rng(), pen = rng(), junk = rng();
      ASSERT_EQ(Rop2FragmentTable[k](d, junk, pen), ReferenceRop2(k, d, pen)) << k;
    }
  }
}

TEST(RopSelection, SelectsPerInstance) {
  RopSelection a, b;
  // Both objects are set before either is used, so a selection shared between them would show:
  // 0x88 on a's operands gives 0, not 0xF0.
  a.SelectRop3(0x66);
  b.SelectRop3(0x88);
  EXPECT_EQ(a.rop3(0, 0, 0xF0), 0xF0u);
  EXPECT_EQ(b.rop3(0xFF, 0, 0x3C), 0x3Cu);
  a.SelectRop2(7);   // R2_XORPEN
  b.SelectRop2(13);  // R2_COPYPEN
  EXPECT_EQ(a.rop2(0x0F, 0, 0xFF), 0xF0u);
  EXPECT_EQ(b.rop2(0x0F, 0, 0xFF), 0xFFu);
  EXPECT_EQ(a.rop3(0, 0, 0xF0), 0xF0u);  // the ROP3 selection is separate
}

TEST(RopSelection, Rop2OutsideTheCodesIsRefused) {
  for (uint32_t k : {0u, 17u, 0xFFFFu}) {
    RopSelection sel;
    // A valid code goes in first, so that a refused one can be seen to leave the earlier selection
    // in force.
    EXPECT_TRUE(sel.SelectRop2(7));
    EXPECT_FALSE(sel.SelectRop2(k)) << k;
    EXPECT_EQ(sel.rop2(0x0F, 0, 0xFF), 0xF0u) << k;  // still R2_XORPEN
  }
}

TEST(RopPatToSrcMap, SourceFreeCodesBecomeSourceCodes) {
  for (uint32_t code : kRop2AsPattern) {
    // The same operation with the pattern replaced by the source.
    const uint8_t c = uint8_t(code);
    // The pattern position is fed from s. The source position can be a constant 0 because these
    // codes give the same result for both source values.
    const uint8_t expected =
        CodeOf([c](unsigned, unsigned s, unsigned d) { return Rop3At(c, s, 0, d); });
    EXPECT_EQ(RopPatToSrcMap[code >> 2], expected) << std::hex << code;
  }
  EXPECT_EQ(RopPatToSrcMap[0xF0 >> 2], 0xCCu);
  EXPECT_EQ(RopPatToSrcMap[0x5A >> 2], 0x66u);
  EXPECT_EQ(RopPatToSrcMap[0xA0 >> 2], 0x88u);
  EXPECT_EQ(RopPatToSrcMap[0x55 >> 2], 0x55u);
  // For entries outside the listed codes too, bits 4-5 of the index fill the places where s = 1
  // and bits 0-1 those where s = 0. Index 0x3C gives 3 * 0x44 = 0xCC.
  for (uint32_t i = 0; i < 64; ++i)
    EXPECT_EQ(RopPatToSrcMap[i], ((i >> 4) & 3) * 0x44 + (i & 3) * 0x11) << i;
}

TEST(RopPatXorSrcMap, SourceFreeCodesTakePatternXorSource) {
  constexpr std::array<uint32_t, 16> listed = {0x00, 0x41, 0x82, 0xC3, 0x14, 0x55, 0x96, 0xD7,
                                               0x28, 0x69, 0xAA, 0xEB, 0x3C, 0x7D, 0xBE, 0xFF};
  EXPECT_EQ(RopPatXorSrcMap, listed);
  for (uint32_t code : kRop2AsPattern) {
    const uint8_t c = uint8_t(code);
    const uint8_t expected =
        CodeOf([c](unsigned p, unsigned s, unsigned d) { return Rop3At(c, p ^ s, 0, d); });
    // The index packs bits 4-5 and 0-1 of the code into four bits. For 0x5A that is 4 | 2 = 6, and
    // entry 6 is 0x96, the exclusive or of the three operands.
    EXPECT_EQ(RopPatXorSrcMap[((code >> 2) & 0x0C) | (code & 3)], expected) << std::hex << code;
  }
  EXPECT_EQ(RopPatXorSrcMap[((0xF0 >> 2) & 0x0C) | (0xF0 & 3)], 0x3Cu);
}

TEST(EdgeMasks, SelectThePixelsOfOneByte) {
  constexpr std::array<uint8_t, 8> left = {0xFF, 0x7F, 0x3F, 0x1F, 0x0F, 0x07, 0x03, 0x01};
  constexpr std::array<uint8_t, 8> right = {0x80, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC, 0xFE, 0xFF};
  EXPECT_EQ(LeftEdgeMask, left);
  EXPECT_EQ(RightEdgeMask, right);
  for (unsigned n = 0; n < 8; ++n) {
    for (unsigned x = 0; x < 8; ++x) {
      const bool pixel = (LeftEdgeMask[n] >> (7 - x)) & 1;  // pixel x lies in bit 7 - x
      EXPECT_EQ(pixel, x >= n) << n << " " << x;
      EXPECT_EQ(bool((RightEdgeMask[n] >> (7 - x)) & 1), x <= n) << n << " " << x;
    }
  }
  // Pixel 13 is pixel 5 of its byte: 0x07 & 0xFC leaves the single bit 0x04.
  const unsigned x = 13;
  EXPECT_EQ(LeftEdgeMask[x & 7] & RightEdgeMask[x & 7], 0x04);
  EXPECT_EQ(LeftEdgeMask[5] & RightEdgeMask[(5 + 2 - 1) & 7], 0x06);  // x = 5, width 2
}

TEST(BrushRowMask, HoldsTheLeftmostBitsInEveryByte) {
  constexpr std::array<uint32_t, 8> listed = {0x00000000, 0x80808080, 0xC0C0C0C0, 0xE0E0E0E0,
                                              0xF0F0F0F0, 0xF8F8F8F8, 0xFCFCFCFC, 0xFEFEFEFE};
  EXPECT_EQ(BrushRowMask, listed);
  for (unsigned n = 0; n < 8; ++n) {
    // The shift moves n one bits into the low byte: n = 3 gives 0x1FE0, masked to 0xE0.
    const uint32_t byte = (0xFF00u >> n) & 0xFF;
    EXPECT_EQ(BrushRowMask[n], byte * 0x01010101u) << n;
  }
}
