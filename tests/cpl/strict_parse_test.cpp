/*
 * Checks that the strict parsers accept a number only in the exact spelling its printf format
 * would write, and only within the limits given. Decimal, capital hexadecimal and two-digit
 * lower-case hexadecimal are tried with good and bad texts, then round-tripped through snprintf.
 * The field parser applies the same rules to separated lists and leaves its output alone when it
 * fails.
 */
#include "cpl/driver/strict_parse.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <limits>

namespace kz::cpl {
namespace {

TEST(StrictParse, Decimal) {
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  // The two ends of int32_t must be readable, while the bad list holds the values one step beyond
  // each.
  EXPECT_EQ(ParseDecimal("72", kMin, kMax), 72);
  EXPECT_EQ(ParseDecimal("-64", -64, 64), -64);
  EXPECT_EQ(ParseDecimal("2147483647", kMin, kMax), kMax);
  EXPECT_EQ(ParseDecimal("-2147483648", kMin, kMax), kMin);
  EXPECT_EQ(ParseDecimal("0", kMin, kMax), 0);
  // Only what "%d" writes: no leading zero, no "-0", no sign but '-'.
  for (const char* bad : {"", "-", " 7", "7 ", "7x", "+7", "0x10", "2147483648", "99999999999",
                          "65", "-0", "00", "0007", "-07", "-2147483649"}) {
    // "65" is well formed, so it is tried against a maximum of 64 and fails by range alone. The
    // other texts get the full range and must fail by spelling or overflow.
    SCOPED_TRACE(bad);
    EXPECT_FALSE(ParseDecimal(bad, kMin, std::string_view(bad) == "65" ? 64 : kMax));
  }
}

TEST(StrictParse, HexadecimalForms) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  // "%X": capitals, no leading zero.
  EXPECT_EQ(ParseNumber("0", NumberForm::UpperHex, 0, kMax), 0);
  EXPECT_EQ(ParseNumber("3D", NumberForm::UpperHex, 0, kMax), 0x3D);
  EXPECT_EQ(ParseNumber("7FFFFFFF", NumberForm::UpperHex, 0, kMax), kMax);
  // 80000000 is one more than kMax, so it must be refused and not wrap to a negative number.
  for (const char* bad : {"", "3d", "03D", "00", "-1", "80000000", "G", "0x3D", "FFFFFFFFFFF"})
    EXPECT_FALSE(ParseNumber(bad, NumberForm::UpperHex, 0, kMax)) << bad;
  // "%02x" of a byte: two lower-case digits.
  EXPECT_EQ(ParseNumber("00", NumberForm::LowerHex2, 0, 0xFF), 0);
  EXPECT_EQ(ParseNumber("0a", NumberForm::LowerHex2, 0, 0xFF), 0x0A);
  EXPECT_EQ(ParseNumber("ff", NumberForm::LowerHex2, 0, 0xFF), 0xFF);
  for (const char* bad : {"", "0", "a", "0A", "FF", "100", "-1", "0g"})
    EXPECT_FALSE(ParseNumber(bad, NumberForm::LowerHex2, 0, 0xFF)) << bad;

  // Every value reads back from what its writer makes, and from nothing else of that length.
  for (int32_t v = 0; v <= 0xFF; ++v) {
    char upper[16], lower[16];
    std::snprintf(upper, sizeof upper, "%X", static_cast<unsigned>(v));
    std::snprintf(lower, sizeof lower, "%02x", static_cast<unsigned>(v));
    EXPECT_EQ(ParseNumber(upper, NumberForm::UpperHex, 0, kMax), v);
    EXPECT_EQ(ParseNumber(lower, NumberForm::LowerHex2, 0, 0xFF), v);
    char decimal[16];
    // Subtracting 128 makes the same loop cover -128 to 127, so signs and both limits of the range
    // are exercised.
    std::snprintf(decimal, sizeof decimal, "%d", v - 128);
    EXPECT_EQ(ParseDecimal(decimal, -128, 127), v - 128);
  }
}

TEST(StrictParse, Fields) {
  std::array<int32_t, 4> four{};
  // The size of the output array sets how many fields the text must have; one fewer or one more is
  // a failure.
  EXPECT_TRUE(ParseFields("2,0,1,0", ',', NumberForm::UpperHex, 0, 0x7FFFFFFF, four));
  EXPECT_EQ(four, (std::array<int32_t, 4>{2, 0, 1, 0}));
  EXPECT_TRUE(ParseFields("0a,ff,1f,00", ',', NumberForm::LowerHex2, 0, 0xFF, four));
  EXPECT_EQ(four, (std::array<int32_t, 4>{10, 255, 31, 0}));
  std::array<int32_t, 3> three{7, 7, 7};
  EXPECT_TRUE(ParseFields("1 -2 64", ' ', NumberForm::Decimal, -64, 64, three));
  EXPECT_EQ(three, (std::array<int32_t, 3>{1, -2, 64}));

  struct Bad {
    const char* text;
    char separator;
    NumberForm form;
  };
  constexpr NumberForm D = NumberForm::Decimal, X = NumberForm::UpperHex;
  // The two hexadecimal cases with letters fail for different reasons: g is no digit at all, while
  // a is one but must be a capital in this form.
  for (const Bad& b : {Bad{"1 2", ' ', D}, Bad{"1 2 3 4", ' ', D}, Bad{"1  2 3", ' ', D},
                       Bad{"1 2 65", ' ', D}, Bad{"1,2,3", ' ', D}, Bad{"1 2 3 ", ' ', D},
                       Bad{"", ' ', D}, Bad{"-1 2 3", ' ', X}, Bad{"1 g 3", ' ', X},
                       Bad{"1 02 3", ' ', D}, Bad{"1 -0 3", ' ', D}, Bad{"1 a 3", ' ', X}}) {
    SCOPED_TRACE(b.text);
    // Refilled for each text so that a partial result shows. "1 2 65" has two good fields before
    // the one out of range, and neither may reach the array.
    three = {7, 7, 7};
    EXPECT_FALSE(ParseFields(b.text, b.separator, b.form, -64, 64, three));
    EXPECT_EQ(three, (std::array<int32_t, 3>{7, 7, 7}));  // untouched
  }
}

}  // namespace
}  // namespace kz::cpl
