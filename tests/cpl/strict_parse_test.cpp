#include "cpl/driver/strict_parse.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>

namespace kz::cpl {
namespace {

TEST(StrictParse, Decimal) {
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  EXPECT_EQ(ParseDecimal("72", kMin, kMax), 72);
  EXPECT_EQ(ParseDecimal("-64", -64, 64), -64);
  EXPECT_EQ(ParseDecimal("2147483647", kMin, kMax), kMax);
  EXPECT_EQ(ParseDecimal("-2147483648", kMin, kMax), kMin);
  for (const char* bad : {"", "-", " 7", "7 ", "7x", "+7", "0x10", "2147483648", "99999999999",
                          "65"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(ParseDecimal(bad, kMin, std::string_view(bad) == "65" ? 64 : kMax));
  }
}

TEST(StrictParse, Fields) {
  std::array<int32_t, 4> four{};
  EXPECT_TRUE(ParseFields("2,0,1,0", ',', 16, 0, 0x7FFFFFFF, four));
  EXPECT_EQ(four, (std::array<int32_t, 4>{2, 0, 1, 0}));
  EXPECT_TRUE(ParseFields("A,ff,1F,0", ',', 16, 0, 0xFF, four));
  EXPECT_EQ(four, (std::array<int32_t, 4>{10, 255, 31, 0}));
  std::array<int32_t, 3> three{7, 7, 7};
  EXPECT_TRUE(ParseFields("1 -2 64", ' ', 10, -64, 64, three));
  EXPECT_EQ(three, (std::array<int32_t, 3>{1, -2, 64}));

  struct Bad {
    const char* text;
    char separator;
    int base;
  };
  for (const Bad& b : {Bad{"1 2", ' ', 10}, Bad{"1 2 3 4", ' ', 10}, Bad{"1  2 3", ' ', 10},
                       Bad{"1 2 65", ' ', 10}, Bad{"1,2,3", ' ', 10}, Bad{"1 2 3 ", ' ', 10},
                       Bad{"", ' ', 10}, Bad{"-1 2 3", ' ', 16}, Bad{"1 g 3", ' ', 16}}) {
    SCOPED_TRACE(b.text);
    three = {7, 7, 7};
    EXPECT_FALSE(ParseFields(b.text, b.separator, b.base, -64, 64, three));
    EXPECT_EQ(three, (std::array<int32_t, 3>{7, 7, 7}));  // untouched
  }
}

}  // namespace
}  // namespace kz::cpl
