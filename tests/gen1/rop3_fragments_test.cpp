#include "cores/gen1/rop/rop3_fragments.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

#include "cores/gen1/rop/rop3_definition.h"
#include "rop_reference.h"

using namespace kz::gen1;
using kz::gen1::test::ReferenceRop3;

namespace {

// The codes that read the pattern but not the source, each with the source code that computes
// the same function once the pattern arrives in the source operand.
const std::map<uint8_t, uint8_t> kPatternInSource = {
    {0x05, 0x11}, {0x0A, 0x22}, {0x0F, 0x33}, {0x50, 0x44}, {0x5A, 0x66}, {0x5F, 0x77},
    {0xA0, 0x88}, {0xA5, 0x99}, {0xAF, 0xBB}, {0xF0, 0xCC}, {0xF5, 0xDD}, {0xFA, 0xEE},
};

struct Operands {
  uint32_t d, p, s;
};

std::vector<Operands> SampleOperands() {
  std::vector<Operands> v = {{0, 0, 0},
                             {~0u, ~0u, ~0u},
                             {0xAAAAAAAA, 0xF0F0F0F0, 0xCCCCCCCC},
                             {0x12345678, 0x9ABCDEF0, 0x0F1E2D3C}};
  std::mt19937 rng(1234);
  for (int i = 0; i < 200; ++i) v.push_back({uint32_t(rng()), uint32_t(rng()), uint32_t(rng())});
  return v;
}

constexpr uint32_t kD = 0xAAAAAAAA, kP = 0xF0F0F0F0, kS = 0xCCCCCCCC;

// Evaluable at compile time: the fragments are pure bitwise functions.
static_assert(Rop3FragmentTable[0xE2](kD, kP, kS) == 0xE2E2E2E2);
static_assert(Rop3FragmentTable[0xF0](kD, 0, kP) == 0xF0F0F0F0);

}  // namespace

TEST(Rop3Fragments, EveryCodeComputesItsDefinition) {
  const auto samples = SampleOperands();
  for (unsigned c = 0; c < 256; ++c) {
    const uint8_t code = uint8_t(c);
    const auto twin = kPatternInSource.find(code);
    for (const auto& o : samples) {
      const uint32_t got = Rop3FragmentTable[code](o.d, o.p, o.s);
      if (twin == kPatternInSource.end()) {
        ASSERT_EQ(got, ReferenceRop3(code, o.d, o.p, o.s)) << std::hex << "code 0x" << c;
      } else {
        // The pattern comes from the source operand; the pattern operand is ignored.
        ASSERT_EQ(got, ReferenceRop3(code, o.d, o.s, o.s)) << std::hex << "code 0x" << c;
        ASSERT_EQ(got, ReferenceRop3(twin->second, o.d, o.p, o.s)) << std::hex << "code 0x" << c;
      }
    }
  }
}

TEST(Rop3Fragments, CanonicalOperandsGiveTheCodeInEveryByte) {
  for (unsigned c = 0; c < 256; ++c) {
    const uint32_t expected = c * 0x01010101u;
    if (kPatternInSource.count(uint8_t(c))) {
      // The pattern passed as the source; whatever lies in the pattern operand does not matter.
      EXPECT_EQ(Rop3FragmentTable[c](kD, 0, kP), expected) << std::hex << "code 0x" << c;
      EXPECT_EQ(Rop3FragmentTable[c](kD, kS, kP), expected) << std::hex << "code 0x" << c;
    } else {
      EXPECT_EQ(Rop3FragmentTable[c](kD, kP, kS), expected) << std::hex << "code 0x" << c;
    }
  }
}

TEST(Rop3Fragments, CodesWithoutPatternOrSource) {
  for (uint32_t d : {0u, 0x5A5A0FF0u, ~0u}) {
    EXPECT_EQ(Rop3FragmentTable[0x00](d, 0x1234, 0x5678), 0u);
    EXPECT_EQ(Rop3FragmentTable[0xFF](d, 0x1234, 0x5678), 0xFFFFFFFFu);
    EXPECT_EQ(Rop3FragmentTable[0xAA](d, 0x1234, 0x5678), d);
    EXPECT_EQ(Rop3FragmentTable[0x55](d, 0x1234, 0x5678), ~d);
  }
}

TEST(Rop3OperandUsage, MatchesTheOperandsEachCodeDependsOn) {
  for (unsigned c = 0; c < 256; ++c) {
    // A code ignores an operand when its truth table is the same for both values of it.
    uint8_t expected = 0;
    if (((c >> 2) ^ c) & 0x33) expected |= 1;  // source: bits with s = 0 against s = 1
    if (((c >> 4) ^ c) & 0x0F) expected |= 2;  // pattern
    if (((c >> 1) ^ c) & 0x55) expected |= 4;  // destination
    EXPECT_EQ(Rop3OperandUsage[c], expected) << std::hex << "code 0x" << c;
  }
  const std::map<uint8_t, uint8_t> listed = {{0x00, 0}, {0xFF, 0}, {0xAA, 4}, {0x55, 4},
                                             {0xCC, 1}, {0xF0, 2}, {0x5A, 6}, {0x03, 3}};
  for (auto [code, usage] : listed) EXPECT_EQ(Rop3OperandUsage[code], usage) << int(code);
}
