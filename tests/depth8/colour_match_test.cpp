/*
 * Checks how RGB colours are matched to the 20 static palette entries, comparing the matcher with
 * a plain search written separately here. Palette supplies the colours both as numbers and as the
 * bytes the matcher reads. CellOf rounds a colour to one of 1024 grid cells, CellColourOf gives
 * that cell's colour, and BruteNearest finds the entry the inverse table should hold for it. The
 * table has to be built before colours are looked up, which the fixture does. The matcher also
 * remembers its last answer, so the order of lookups matters in the translation and cache tests.
 */
#include "cores/depth8/colour_match.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <random>
#include <span>
#include <utility>

#include "cores/depth8/static_colours.h"

using namespace kz::depth8;

namespace {

// The static colours (index, 0x00RRGGBB) in the order they are tried.
constexpr std::array<std::pair<uint8_t, uint32_t>, 20> kStatic = {{
    {0, 0x000000},   {1, 0x800000},   {2, 0x008000},   {3, 0x808000},   {4, 0x000080},
    {5, 0x800080},   {6, 0x008080},   {7, 0xC0C0C0},   {8, 0xC0DCC0},   {9, 0xA4C8F0},
    {246, 0xFFFBF0}, {247, 0xA0A0A4}, {248, 0x808080}, {249, 0xFF0000}, {250, 0x00FF00},
    {251, 0xFFFF00}, {252, 0x0000FF}, {253, 0xFF00FF}, {254, 0x00FFFF}, {255, 0xFFFFFF},
}};

// The same palette in two forms. After a change to colours, Encode has to be called again, or
// view() still shows the old bytes.
struct Palette {
  std::array<uint32_t, 256> colours{};
  std::array<uint8_t, 1024> bytes{};

  static Palette Static() {
    Palette p;
    for (auto [index, colour] : kStatic) p.colours[index] = colour;
    p.Encode();
    return p;
  }
  // The top byte of each colour is random as well, so a match that took it into account would
  // differ from Distance, which leaves it out.
  static Palette Random(unsigned seed) {
    Palette p;
    std::mt19937 rng(seed);
    for (auto& c : p.colours) c = rng();
    p.Encode();
    return p;
  }
  // Each entry takes four bytes, lowest byte first: entry 9, 0xA4C8F0, fills bytes 36 to 39 with
  // F0 C8 A4 00.
  void Encode() {
    for (unsigned i = 0; i < 256; ++i)
      for (unsigned b = 0; b < 4; ++b) bytes[4 * i + b] = uint8_t(colours[i] >> (8 * b));
  }
  PaletteBytes view() const { return PaletteBytes(bytes); }
};

// The sum of the three channel differences, from 0 to 765, without the top byte. From 0x49AA92 to
// 0xA0A0A4 it is 87 + 10 + 18 = 115.
int Distance(uint32_t a, uint32_t b) {
  int d = 0;
  for (int shift : {16, 8, 0}) d += std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF));
  return d;
}

// The static entry nearest to colour; at equal distance the later candidate.
uint8_t BruteNearest(const Palette& p, uint32_t colour) {
  uint8_t best = 0;
  int best_distance = Distance(colour, p.colours[0]);
  // Only the indices come from kStatic. The colours are read from p, so the search also serves
  // palettes whose static entries hold other colours.
  for (auto [index, unused] : kStatic) {
    const int d = Distance(colour, p.colours[index]);
    // The <= lets a later candidate replace an equal one. As kStatic is in ascending order, a tie
    // goes to the higher index.
    if (d <= best_distance) best = index, best_distance = d;
  }
  return best;
}

// Repeats three bits to fill eight, so that 0 stays 0 and 7 becomes 255. For 5 it gives 160 + 20 +
// 2 = 182.
uint32_t Widen3(uint32_t v) { return v << 5 | v << 2 | v >> 1; }

// A cell number holds three bits of red, four of green and three of blue. Cell 0x154 splits into
// 2, 10 and 4, which widen to 0x49, 0xAA and 0x92.
uint32_t CellColourOf(unsigned i) {
  return Widen3((i >> 7) & 7) << 16 | ((i >> 3) & 15) * 0x11 << 8 | Widen3(i & 7);
}

// The cell that RGB rounds to.
unsigned CellOf(uint32_t rgb) {
  // The sum is held at 255 before masking. Without that, red 0xF8 + 16 = 0x108 would mask to 0 and
  // a bright channel would land in the darkest cell.
  auto round = [](uint32_t v, uint32_t half, uint32_t keep) {
    return (v + half > 255 ? 255 : v + half) & keep;
  };
  const uint32_t r = round((rgb >> 16) & 0xFF, 16, 0xE0);
  const uint32_t g = round((rgb >> 8) & 0xFF, 8, 0xF0);
  const uint32_t b = round(rgb & 0xFF, 16, 0xE0);
  return (r >> 5) << 7 | (g >> 4) << 3 | (b >> 5);
}

const IndexTranslation kNoTranslation{};

// Each test gets a new matcher, so neither the cache nor the conversion colours pass from one test
// to another.
struct ColourMatch : ::testing::Test {
  Palette palette = Palette::Static();
  ColourMatcher matcher;
  void SetUp() override { matcher.BuildInverseColorTable(palette.view()); }
};

}  // namespace

TEST(StaticColours, AreWrittenIntoAClearedPalette) {
  std::array<uint8_t, 1024> bytes;
  // The filler shows that the entries between the static ones are really cleared and not just left
  // as they were.
  bytes.fill(0x5C);
  WriteStaticColours(bytes);
  EXPECT_EQ(bytes, Palette::Static().bytes);
}

TEST(NearerPaletteEntry, TiesGoToTheSecond) {
  const Palette p = Palette::Static();
  // 0x101010 lies 48 from black and 717 from white. Both argument orders are tried, so that the
  // position of an entry cannot decide a clear case.
  EXPECT_EQ(NearerPaletteEntry(p.view(), 0x101010, 0, 255), 0);
  EXPECT_EQ(NearerPaletteEntry(p.view(), 0x101010, 255, 0), 0);
  EXPECT_EQ(NearerPaletteEntry(p.view(), 0x808080, 0, 255), 255);    // 384 against 381
  EXPECT_EQ(NearerPaletteEntry(p.view(), 0x7F7F7F, 0, 255), 0);      // 381 against 384
  EXPECT_EQ(NearerPaletteEntry(p.view(), 0x7F8080, 0, 255), 255);    // 383 against 382
  EXPECT_EQ(NearerPaletteEntry(p.view(), 0xFF808080, 0, 255), 255);  // top byte ignored
  // Equal distance: 0x49AA92 lies 115 from both 0xA0A0A4 (247) and 0x808080 (248).
  EXPECT_EQ(NearerPaletteEntry(p.view(), 0x49AA92, 247, 248), 248);
  EXPECT_EQ(NearerPaletteEntry(p.view(), 0x49AA92, 248, 247), 247);
}

TEST_F(ColourMatch, EveryCellHoldsTheNearestStaticColour) {
  const auto& table = matcher.inverse_color_table();
  for (unsigned i = 0; i < 1024; ++i) {
    ASSERT_EQ(ColourMatcher::CellColour(i), CellColourOf(i)) << i;
    ASSERT_EQ(table[i], BruteNearest(palette, CellColourOf(i))) << std::hex << "cell 0x" << i;
  }
  EXPECT_EQ(table[0], 0);
  EXPECT_EQ(table[0x3FF], 255);
}

TEST_F(ColourMatch, ALaterCandidateAtEqualDistanceWins) {
  // Cell 0x154 (0x49AA92) is 115 from both 247 and 248; cell 0x16C (0x49DD92) 166 from 8 and 248.
  ASSERT_EQ(Distance(CellColourOf(0x154), 0xA0A0A4), Distance(CellColourOf(0x154), 0x808080));
  ASSERT_EQ(Distance(CellColourOf(0x16C), 0xC0DCC0), Distance(CellColourOf(0x16C), 0x808080));
  EXPECT_EQ(matcher.inverse_color_table()[0x154], 248);
  EXPECT_EQ(matcher.inverse_color_table()[0x16C], 248);
}

// The static entries hold random colours here, so fixed built-in colours would give wrong cells.
// The other 236 entries are filled too and would often be nearer if they were searched.
TEST(InverseColorTable, OnlyStaticEntriesAreCandidatesAndTheirColoursAreRead) {
  const Palette p = Palette::Random(5);
  ColourMatcher m;
  m.BuildInverseColorTable(p.view());
  for (unsigned i = 0; i < 1024; ++i)
    ASSERT_EQ(m.inverse_color_table()[i], BruteNearest(p, CellColourOf(i))) << i;
}

// The answer is the entry nearest to the colour of the rounded cell, which need not be the entry
// nearest to rgb itself.
TEST_F(ColourMatch, RgbToPaletteIndexRoundsToTheGrid) {
  std::mt19937 rng(99);
  for (int n = 0; n < 20000; ++n) {
    const uint32_t rgb = rng();  // the top byte is random too and must not matter
    ASSERT_EQ(matcher.RgbToPaletteIndex(rgb, kNoTranslation),
              BruteNearest(palette, CellColourOf(CellOf(rgb))))
        << std::hex << rgb;
  }
}

TEST_F(ColourMatch, ListedColours) {
  EXPECT_EQ(matcher.RgbToPaletteIndex(0x00FFFFFF, kNoTranslation), 255);
  EXPECT_EQ(matcher.RgbToPaletteIndex(0, kNoTranslation), 0);
  EXPECT_EQ(matcher.RgbToPaletteIndex(0x00800000, kNoTranslation), 1);
  // 0xC0C0C0 rounds to R = 6, G = 12, B = 6, the cell of colour 0xDBCCDB.
  EXPECT_EQ(CellOf(0xC0C0C0), (6u << 7 | 12u << 3 | 6u));
  EXPECT_EQ(ColourMatcher::CellColour(6 << 7 | 12 << 3 | 6), 0xDBCCDBu);
  // The cell colour 0xDBCCDB is 27 + 12 + 27 = 66 from entry 7 and 27 + 16 + 27 = 70 from entry 8,
  // so 7 wins.
  EXPECT_EQ(matcher.RgbToPaletteIndex(0x00C0C0C0, kNoTranslation), 7);
}

TEST_F(ColourMatch, ThreeStaticColoursRoundAwayFromThemselves) {
  // Rounding to the grid moves 0xC0DCC0, 0xFFFBF0 and 0xA0A0A4 into cells of other entries.
  const std::array<std::pair<uint8_t, uint8_t>, 3> moved = {{{8, 246}, {246, 255}, {247, 7}}};
  // For 0xC0DCC0 the cell colour is 0xDBEEDB, 72 from entry 8 itself but only 70 from entry 246.
  // Entry 246 in turn rounds up to pure white and so gives 255.
  for (auto [index, colour] : kStatic) {
    const uint8_t got = matcher.RgbToPaletteIndex(colour, kNoTranslation);
    EXPECT_EQ(got, BruteNearest(palette, CellColourOf(CellOf(colour)))) << int(index);
    uint8_t expected = index;
    for (auto [from, to] : moved)
      if (from == index) expected = to;
    EXPECT_EQ(got, expected) << int(index);
  }
}

// A table of 256 two-byte entries, each with the new index in its low byte. The 0xEE in the high
// byte must not reach a result.
struct Translation {
  std::array<uint8_t, 512> words{};
  explicit Translation(uint8_t xor_with) {
    for (unsigned i = 0; i < 256; ++i)
      words[2 * i] = uint8_t(i ^ xor_with), words[2 * i + 1] = 0xEE;
  }
  IndexTranslation active(uint32_t mask = 0xFF) const { return {true, words, mask}; }
};

TEST_F(ColourMatch, ActiveTranslationMapsTheMaskedIndex) {
  const Translation invert(0xFF);
  EXPECT_EQ(matcher.RgbToPaletteIndex(0x800000, invert.active()), 254);       // 1 -> 254
  // The mask is applied before the lookup: 249 becomes 9, and entry 9 holds 9 ^ 0xFF = 0xF6.
  EXPECT_EQ(matcher.RgbToPaletteIndex(0xFF0000, invert.active(0x0F)), 0xF6);  // 249 & 0x0F = 9
  IndexTranslation inactive = invert.active();
  inactive.active = false;
  EXPECT_EQ(matcher.RgbToPaletteIndex(0x0000FF, inactive), 252);
}

// The cache compares the colour without its top byte and whether translation is active, but not
// which table is given. The second lookup therefore still answers 2, where the second table would
// give 253. Only another colour, or switching translation on or off, leads to a new lookup.
TEST_F(ColourMatch, CacheKeepsTheLastAnswer) {
  const Translation first(0x00), second(0xFF);
  EXPECT_EQ(matcher.RgbToPaletteIndex(0x008000, first.active()), 2);
  EXPECT_EQ(matcher.RgbToPaletteIndex(0x008000, second.active()), 2);    // not invalidated
  EXPECT_EQ(matcher.RgbToPaletteIndex(0xAB008000, second.active()), 2);  // same colour
  EXPECT_EQ(matcher.RgbToPaletteIndex(0x000080, second.active()), 251);  // 4 ^ 0xFF
  // The cache starts as colour 0 with index 0, untranslated: with translation active the first
  // answer is translated all the same; switching translation off or on is no cache hit.
  ColourMatcher fresh;
  // No inverse table was built for this matcher; cell 0 still gives index 0, which the table turns
  // into 0xFF.
  EXPECT_EQ(fresh.RgbToPaletteIndex(0, second.active()), 0xFF);
  IndexTranslation off = second.active();
  off.active = false;
  EXPECT_EQ(fresh.RgbToPaletteIndex(0, off), 0);
  EXPECT_EQ(fresh.RgbToPaletteIndex(0, second.active()), 0xFF);
}

TEST_F(ColourMatch, ATranslationTableTooShortLeavesTheIndex) {
  IndexTranslation none{true, {}, 0xFF};
  EXPECT_EQ(matcher.RgbToPaletteIndex(0xFFFFFF, none), 255);
  const Translation invert(0xFF);
  // Half the table is 256 bytes, or entries 0 to 127. Entry 252 would start at byte 504, so that
  // index comes back untranslated.
  IndexTranslation half{true, std::span<const uint8_t>(invert.words).first(256), 0xFF};
  EXPECT_EQ(matcher.RgbToPaletteIndex(0x800000, half), 254);  // entry 1 lies inside
  EXPECT_EQ(matcher.RgbToPaletteIndex(0x0000FF, half), 252);  // entry 252 does not
}

// The result is 1 when the entry is nearer to the first conversion colour or equally far from
// both, and 0 when it is nearer to the second. Entry 100 is the tie: 127 from 0x000000 and 127
// from 0x0000FE.
TEST_F(ColourMatch, NearerToBackground) {
  palette.colours[100] = 0x00007F;  // 127 from both colours below
  palette.Encode();
  matcher.SetConversionColours(0x000000, 0x0000FE);
  EXPECT_EQ(matcher.NearerToBackground(palette.view(), 100), 1);
  matcher.SetConversionColours(0x000000, 0xFFFFFF);
  EXPECT_EQ(matcher.NearerToBackground(palette.view(), 0), 1);
  EXPECT_EQ(matcher.NearerToBackground(palette.view(), 255), 0);
  EXPECT_EQ(matcher.NearerToBackground(palette.view(), 0x1FF), 0);  // index masked to 0xFF
  EXPECT_EQ(matcher.NearerToBackground(palette.view(), 248), 0);  // 381 from white, 384 from black
  EXPECT_EQ(matcher.NearerToBackground(palette.view(), 3), 1);    // 0x808000: 509 against 256
  matcher.SetConversionColours(0xFFFFFF, 0x000000);
  EXPECT_EQ(matcher.NearerToBackground(palette.view(), 248), 1);
}

TEST(NearerToBackground, EqualColoursCountEveryIndexAsBackground) {
  const Palette p = Palette::Random(3);
  ColourMatcher m;
  // The two colours differ only in the top byte, which does not count, so each entry is a tie and
  // gives 1.
  m.SetConversionColours(0x00123456, 0xFF123456);
  for (unsigned i = 0; i < 256; ++i) EXPECT_EQ(m.NearerToBackground(p.view(), i), 1) << i;
}
