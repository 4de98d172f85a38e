// The string tables: the English texts under their ids, byte for byte; the Chinese table under
// the same ids less those that exist in English only (which it holds in English where their
// block has translations), each a valid code-page-950 text; and the loader's blocks of 16 ids.
#include "cpl/strings/string_table.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <set>
#include <string>

#include "cpl/strings/table_strings.h"

namespace kz::cpl {
namespace {

// Converts between encodings with the system's converter; none when the input is invalid.
std::optional<std::string> Convert(const char* to, const char* from, std::string_view text) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string in(text), out(text.size() * 4 + 4, '\0');
  char* inp = in.data();
  char* outp = out.data();
  size_t inLeft = in.size(), outLeft = out.size();
  const size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
  iconv_close(cd);
  if (r == static_cast<size_t>(-1) || inLeft != 0) return std::nullopt;
  out.resize(out.size() - outLeft);
  return out;
}

std::set<uint16_t> Ids(std::span<const StringEntry> table) {
  std::set<uint16_t> ids;
  for (const auto& e : table) ids.insert(e.id);
  return ids;
}

bool EnglishOnly(uint16_t id) {
  return id == 24 || id == 25 || id == 575 || id == 600 || id == 605 || id == 607 ||
         (id >= 609 && id <= 619) || (id >= 626 && id <= 683) || id == 1268 || id == 1269;
}

TEST(StringTable, EnglishIds) {
  const std::set<uint16_t> expected = {
      1,   3,   4,   5,   6,   7,   8,   9,   10,  16,  17,  18,  19,  20,  21,  22,  23,  24,
      510, 511, 514, 515, 516, 517, 518, 520, 521, 522, 523, 524, 525, 526, 527, 528, 532, 533,
      534, 537, 539, 540, 541, 547, 561, 562, 563, 564, 565, 566, 567, 568, 569, 570, 571, 572,
      573, 574, 576, 577, 578, 583, 584, 585, 586, 587, 588, 589, 590, 591, 592, 593, 597, 604,
      607, 608, 609, 610, 611, 612, 613, 614, 618, 626, 627, 633, 637, 642, 643, 644, 645, 646,
      647, 650, 651, 653, 654, 655, 658, 659, 662, 663, 665, 666, 668, 669, 670, 671, 672, 673,
      674, 675};
  EXPECT_EQ(Ids(EnglishStrings()), expected);
  EXPECT_EQ(EnglishStrings().size(), expected.size());  // no id twice
}

TEST(StringTable, EnglishTexts) {
  const std::pair<uint16_t, const char*> samples[] = {
      {1, "I have encountered problems in getting Desktop information.  Please be aware that "
          "information shown maybe incorrect."},
      {20, "1.5 meg (Better Half)."},
      {510, "The new refresh rates will now be used, if your\nscreen becomes distorted after the "
            "new refresh\nrates are set, press 'ESC' to revert back to the\nprevious DISPLAY "
            "type."},
      {514, "16.7M colors (24 bpp)"},
      {533, "Zephron Dash + Solvek"},
      {563, "Video Chroma  Control"},
      {604, "This refresh rate is not recomended by  the monitor's\n manufacturer.  It may damage "
            "the monitor.   Click  OK to set \n the refresh rate or click CANCEL to cancel the "
            "setting .  If your \n screen becomes distored after this refresh rate is set, "
            "press \n ESC to revert back to the previous DISPLAY type."},
      {609, "Disable write  combine"},
      {613, "TV Features"},
      {653, "Sharpness "},
      {659, "&Help"},
      {1, nullptr}};
  for (const auto& [id, text] : samples) {
    if (!text) break;
    const StringEntry* e = FindString(EnglishStrings(), id);
    ASSERT_NE(e, nullptr) << id;
    EXPECT_EQ(e->text, text) << id;
  }
}

// The blocks (id / 16) that hold a translated text.
std::set<uint16_t> TranslatedBlocks() {
  std::set<uint16_t> blocks;
  for (uint16_t id : Ids(EnglishStrings()))
    if (!EnglishOnly(id)) blocks.insert(static_cast<uint16_t>(id >> 4));
  return blocks;
}

TEST(StringTable, ChineseTableCoversTheSameIdsLessTheEnglishOnes) {
  // Every translated id, and every English-only id that shares a block with one (in English).
  std::set<uint16_t> expected;
  const std::set<uint16_t> blocks = TranslatedBlocks();
  for (uint16_t id : Ids(EnglishStrings()))
    if (!EnglishOnly(id) || blocks.count(static_cast<uint16_t>(id >> 4))) expected.insert(id);
  EXPECT_EQ(Ids(TraditionalChineseStrings()), expected);
  EXPECT_EQ(TraditionalChineseStrings().size(), expected.size());
  for (uint16_t id : expected) {
    if (EnglishOnly(id)) {
      EXPECT_EQ(FindString(TraditionalChineseStrings(), id)->text,
                FindString(EnglishStrings(), id)->text)
          << id;
    }
  }
}

TEST(TableStrings, EveryTextIsThereInChinese) {
  // As the platform's loader reads the tables: no English text comes back empty.
  TableStrings chinese(kLanguageChineseTaiwan);
  for (const StringEntry& e : EnglishStrings())
    EXPECT_FALSE(chinese.Load(e.id, 400).empty()) << e.id;
}

TEST(TableStrings, BlocksOfSixteenIds) {
  const StringEntry local[] = {{17, "local 17"}, {40, "local 40"}};
  const StringEntry english[] = {{16, "en 16"}, {18, "en 18"}, {33, "en 33"}, {47, "en 47"},
                                 {48, "en 48"}};
  TableStrings strings(local, english);
  EXPECT_EQ(strings.Load(17, 80), "local 17");
  EXPECT_EQ(strings.Load(16, 80), "");  // the local block 16..31 has no 16
  EXPECT_EQ(strings.Load(18, 80), "");
  EXPECT_EQ(strings.Load(33, 80), "");  // block 32..47 is local too
  EXPECT_EQ(strings.Load(47, 80), "");
  EXPECT_EQ(strings.Load(48, 80), "en 48");  // no local block: English
  EXPECT_EQ(strings.Load(49, 80), "");
  EXPECT_TRUE(HasStringBlock(english, 31));
  EXPECT_FALSE(HasStringBlock(english, 15));
  EXPECT_FALSE(HasStringBlock({}, 15));
}

TEST(StringTable, ChineseTextsAreCodePage950) {
  for (const StringEntry& e : TraditionalChineseStrings()) {
    SCOPED_TRACE(e.id);
    const auto utf8 = Convert("UTF-8", "CP950", e.text);
    ASSERT_TRUE(utf8.has_value());
    EXPECT_EQ(Convert("CP950", "UTF-8", *utf8), std::string(e.text));  // round trip
    EXPECT_LE(e.text.size(), e.id == 604 ? 299u : 199u);  // the buffers the pages load into
    const std::string_view english = FindString(EnglishStrings(), e.id)->text;
    const bool valueName = e.id >= 583 && e.id <= 593;  // names the driver reads
    if (valueName || e.id == 533 || EnglishOnly(e.id))
      EXPECT_EQ(e.text, english);
    else
      EXPECT_NE(e.text, english);
    // Line breaks stay where the English text has them.
    EXPECT_EQ(std::count(e.text.begin(), e.text.end(), '\n') > 0,
              std::count(english.begin(), english.end(), '\n') > 0);
  }
  EXPECT_LE(FindString(TraditionalChineseStrings(), 608)->text.size(), 20u);
}

TEST(StringTable, ChineseSamples) {
  // "\u87a2\u5e55\u63a7\u5236": monitor control; "\u958b\u555f": on.
  const std::pair<uint16_t, const char*> samples[] = {
      {537, "\xE8\x9E\xA2\xE5\xB9\x95\xE6\x8E\xA7\xE5\x88\xB6"},
      {9, "\xE9\x96\x8B\xE5\x95\x9F"}};
  for (const auto& [id, utf8] : samples)
    EXPECT_EQ(Convert("CP950", "UTF-8", utf8), std::string(FindString(TraditionalChineseStrings(), id)->text));
}

TEST(TableStrings, LanguageFallbackAndBuffer) {
  TableStrings english;
  TableStrings chinese(kLanguageChineseTaiwan);
  EXPECT_EQ(english.Load(537, 80), "Monitor Control");
  EXPECT_EQ(chinese.Load(537, 80), FindString(TraditionalChineseStrings(), 537)->text);
  EXPECT_EQ(chinese.Load(613, 80), "TV Features");  // English only
  EXPECT_EQ(english.Load(537, 8), "Monitor");
  EXPECT_EQ(english.Load(2, 80), "");
  EXPECT_EQ(english.Load(537, 0), "");
}

}  // namespace
}  // namespace kz::cpl
