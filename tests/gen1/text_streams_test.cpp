// ExtTextOut's command streams as the text output's rules give them, its edge cases and its
// refusals. Glyph words are read by the test from the font file and the glyph set it made.
#include <gtest/gtest.h>

#include <random>

#include "cores/common/host_shared_block.h"
#include "cores/gen1/text/text_records.h"
#include "sim/host/memory_bitmap.h"
#include "tests/gen1/hw_blit_fixture.h"
#include "tests/gen1/text_fixture.h"

namespace kz::gen1::test {
namespace {

constexpr uint32_t kMinusOne = 0xFFFFFFFF;

// The dwords of a FONTINFO glyph: its bytes, the last dword filled with 0.
std::vector<uint32_t> GlyphWords(const RefFont& f, int index, int width) {
  const std::vector<uint8_t>& file = f.file();
  const size_t e = 0x42 + 0x52 + 6 * size_t(index);
  const uint32_t off = file[e + 2] | file[e + 3] << 8 | file[e + 4] << 16 | uint32_t(file[e + 5]) << 24;
  const uint32_t bytes = uint32_t(f.height()) * uint32_t((width + 7) / 8);
  std::vector<uint32_t> w((bytes + 3) / 4);
  for (uint32_t i = 0; i < bytes; ++i) w[i / 4] |= uint32_t(file[off + i]) << 8 * (i % 4);
  return w;
}

// The words of a glyph sent by the rule of small glyphs: all but the last to 0xC00, the last to
// 0xC04 when it is not 0.
void AppendSmall(Stream& s, const std::vector<uint32_t>& words) {
  for (size_t i = 0; i + 1 < words.size(); ++i) s.push_back(W(5, 0xC00, words[i]));
  if (!words.empty() && words.back()) s.push_back(W(5, 0xC04, words.back()));
}

struct Streams : ::testing::Test {
  TextBoard b{16};
  Text Base(sim::FarPtr16 font, std::vector<uint32_t> chars) {
    Text t;
    t.dest = b.screen().header;
    t.x = 5;
    t.y = 4;
    t.clip_right = 96;
    t.clip_bottom = 40;
    t.font = font;
    t.colour = 0x1234;
    t.chars = std::move(chars);
    return t;
  }
  uint32_t Call(const Text& t) {
    b.rig().fifo.log().clear();
    return b.text_out(t);
  }
  std::vector<uint32_t> Pens() { return Values(b, 5, 0x13FC); }
};

TEST_F(Streams, FixedPitchStreamAsTheRulesGiveIt) {
  const std::vector<uint8_t> file = FontFile(kFixedFont);
  const RefFont f(file);
  Text t = Base(b.font(file), {'A', 'B'});
  t.char_extra = 2;
  t.clip_left = 1;
  t.clip_top = 2;
  t.clip_right = 90;
  t.clip_bottom = 30;
  ASSERT_EQ(Call(t), 1u);
  Stream want = {W(5, 0xBEC, XYv(1, 2)),       W(5, 0xBF0, XYv(90, 30)),
                 W(5, 0xBF4, 0x1234 | 0x8000), W(5, 0x13F4, 15 << 16 | 8),
                 W(5, 0x13F8, 15 << 16 | 9),   W(5, 0x13FC, XYv(5, 4))};
  AppendSmall(want, GlyphWords(f, 'A' - f.first(), 9));
  want.push_back(W(5, 0x13FC, XYv(5 + 11, 4)));
  AppendSmall(want, GlyphWords(f, 'B' - f.first(), 9));
  want.push_back(W(5, 0x13FC, XYv(5 + 22, 4)));
  EXPECT_EQ(Writes(b), want);
  ExpectChipDefaults(b);
}

TEST_F(Streams, ACharacterOutsideTheFontDrawsTheDefaultCharacter) {
  const std::vector<uint8_t> file = FontFile(kFixedFont);
  const RefFont f(file);
  for (uint32_t c : {0x10u, 0x1Fu}) {
    ASSERT_EQ(Call(Base(b.font(file), {c})), 1u);
    Stream data;
    for (const std::string& w : Writes(b))
      if (w.find(": 0xC0") != std::string::npos) data.push_back(w);
    Stream want;
    AppendSmall(want, GlyphWords(f, f.default_char(), 9));
    EXPECT_EQ(data, want) << c;
  }
}

TEST_F(Streams, APenPastTheClipKeepsAdvancingWithoutGlyphWords) {
  const std::vector<uint8_t> file = FontFile(kFixedFont);
  Text t = Base(b.font(file), {'A', 'B', 'C', 'D'});
  t.clip_right = 5 + 12;  // A at 5 and B at 14 are left of it; C at 23 is not
  ASSERT_EQ(Call(t), 1u);
  EXPECT_EQ(Pens(), (std::vector<uint32_t>{XYv(5, 4), XYv(14, 4), XYv(23, 4), XYv(32, 4), XYv(41, 4)}));
  const Stream s = Writes(b);
  const auto third_pen = std::find(s.begin(), s.end(), W(5, 0x13FC, XYv(23, 4)));
  ASSERT_NE(third_pen, s.end());
  for (auto it = third_pen; it != s.end(); ++it) EXPECT_EQ(it->find(": 0xC0"), std::string::npos) << *it;
}

TEST_F(Streams, LargeProportionalGlyphsGoOutInFoursThenPairs) {
  std::mt19937 rng(3);
  std::vector<uint8_t> file = MakeRandomFont(rng, false, 40, 40, 20, 65, 65, 0);
  // Width 40, height 20: 100 bytes, 25 words; with the two methods 108 bytes, above 64.
  const size_t bits = 0x42 + 0x52 + 12;
  for (size_t i = 0; i < 100; ++i) file[bits + i] = uint8_t(i + 1);
  const RefFont f(file);
  ASSERT_EQ(Call(Base(b.font(file), {'A'})), 1u);
  const std::vector<uint32_t> words = GlyphWords(f, 0, 40);
  ASSERT_EQ(words.size(), 25u);
  Stream want = {W(5, 0xBEC, 0), W(5, 0xBF0, XYv(96, 40)), W(5, 0xBF4, 0x1234 | 0x8000),
                 W(5, 0x13F4, 20 << 16 | 8), W(5, 0x13F8, 20 << 16 | 40), W(5, 0x13FC, XYv(5, 4))};
  for (int i = 0; i < 16; ++i) want.push_back(W(5, uint16_t(0xC00 + 4 * (i % 4)), words[size_t(i)]));
  for (int i = 16; i < 24; i += 2) {
    want.push_back(W(5, 0xC00, words[size_t(i)]));
    want.push_back(W(5, 0xC04, words[size_t(i + 1)]));
  }
  want.push_back(W(5, 0xC04, words[24]));
  EXPECT_EQ(Writes(b), want);
  ExpectChipDefaults(b);
}

TEST_F(Streams, ProportionalGlyphsWriteTheirSizeOnlyWhenItChangesAndAZeroWidthSendsNoWords) {
  std::mt19937 rng(4);
  std::vector<uint8_t> file = MakeRandomFont(rng, false, 3, 3, 6, 65, 67, 0);
  file[0x42 + 0x52 + 6 * 2] = 0;  // 'C' is 0 wide
  Text t = Base(b.font(file), {'A', 'B', 'C', 'A'});
  t.char_extra = 1;
  ASSERT_EQ(Call(t), 1u);
  EXPECT_EQ(Values(b, 5, 0x13F8), (std::vector<uint32_t>{6 << 16 | 3, 6 << 16 | 0, 6 << 16 | 3}));
  EXPECT_EQ(Pens(), (std::vector<uint32_t>{XYv(5, 4), XYv(9, 4), XYv(13, 4), XYv(14, 4)}));
  const Stream s = Writes(b);
  // No words between the pen of the empty glyph and the next glyph's size and pen.
  const auto zero = std::find(s.begin(), s.end(), W(5, 0x13FC, XYv(13, 4)));
  ASSERT_TRUE(zero != s.end() && zero + 2 < s.end());
  EXPECT_EQ(*(zero + 1), W(5, 0x13F8, 6 << 16 | 3));
  EXPECT_EQ(*(zero + 2), W(5, 0x13FC, XYv(14, 4)));
  // A second call writes the size of its first glyph again.
  ASSERT_EQ(Call(Base(t.font, {'A'})), 1u);
  EXPECT_EQ(Values(b, 5, 0x13F8), (std::vector<uint32_t>{6 << 16 | 3}));
}

TEST_F(Streams, GlyphIndicesOutsideTheFontAreSkippedAndThePenAdvances) {
  std::mt19937 rng(5);
  const std::vector<uint8_t> file = MakeRandomFont(rng, false, 4, 4, 5, 65, 66, 0);  // 2 glyphs
  Text t = Base(b.font(file), {1, 7, 0x300, 0});
  t.options = 0x0010;
  t.wide_chars = true;
  t.with_widths = true;
  t.widths = {6, 7, 8, 9};
  ASSERT_EQ(Call(t), 1u);
  EXPECT_EQ(Pens(), (std::vector<uint32_t>{XYv(5, 4), XYv(5 + 6 + 7 + 8, 4)}));
  // The default character of an 8-bit string outside the font: skipped too.
  std::vector<uint8_t> bad = file;
  bad[0x42 + 0x1F] = 9;
  Text u = Base(b.font(bad), {'A', 0x20, 'B'});
  ASSERT_EQ(Call(u), 1u);
  EXPECT_EQ(Pens(), (std::vector<uint32_t>{XYv(5, 4), XYv(9, 4)}));
}

// A host glyph set of glyphs of these sizes, all bits set, each standing on the baseline.
sim::GlyphSetContents SizedGlyphSet(std::vector<std::pair<int, int>> sizes, bool wide = false) {
  sim::GlyphSetContents s;
  s.flags = uint16_t(0x0002 | (wide ? 0x0080 : 0));
  s.height = 10;
  for (auto [w, h] : sizes) {
    sim::HostGlyph g;
    g.width = w;
    g.height = h;
    g.y_offset = h;
    g.advance = w + 1;
    g.pixels.assign(size_t(w * h), 1);
    s.glyphs.push_back(g);
  }
  return s;
}

using GlyphSets = Streams;

TEST_F(GlyphSets, EqualSizesWriteTheSizeOnceAndAGlyphAboveTheClipStillAdvances) {
  sim::GlyphSetContents contents = SizedGlyphSet({{3, 4}, {3, 4}, {5, 2}});
  contents.glyphs[2].y_offset = 30;  // wholly above the clip top of 2
  Text t = Base(b.glyph_set(contents), {0, 1, 2, 1});
  t.options = 0x0200;
  t.y = 20;
  t.clip_top = 2;
  ASSERT_EQ(Call(t), 1u);
  EXPECT_EQ(Values(b, 5, 0xBF8), (std::vector<uint32_t>{4 << 16 | 3}));
  EXPECT_EQ(Values(b, 5, 0xBFC), (std::vector<uint32_t>{XYv(5, 16), XYv(9, 16), XYv(5 + 4 + 4 + 6, 16)}));
  // Each call starts with no previous size.
  ASSERT_EQ(Call(t), 1u);
  EXPECT_EQ(Values(b, 5, 0xBF8), (std::vector<uint32_t>{4 << 16 | 3}));
  ExpectChipDefaults(b);
}

TEST_F(GlyphSets, LargeGlyphsGoOutInFoursAndTheRestOneByOne) {
  // Wide records: 21 words (more than 16); narrow: 930 bits (more than 928), 30 words; and a
  // narrow 928-bit glyph (29 words) waited for at once: the same methods.
  struct Case {
    bool wide;
    int w, h;
    size_t words;
  } cases[] = {{true, 21, 32, 21}, {false, 31, 30, 30}, {false, 29, 32, 29}};
  for (const Case& c : cases) {
    Text t = Base(b.glyph_set(SizedGlyphSet({{c.w, c.h}}, c.wide)), {0});
    t.options = 0x0200;
    t.y = 35;
    ASSERT_EQ(Call(t), 1u);
    Stream data;
    for (const std::string& w : Writes(b))
      if (w.find(": 0xC0") != std::string::npos) data.push_back(w.substr(0, w.find(" =")));
    Stream want;
    const char* ports[] = {"5: 0xC00", "5: 0xC04", "5: 0xC08", "5: 0xC0C"};
    for (size_t i = 0; i < c.words / 4 * 4; ++i) want.push_back(ports[i % 4]);
    for (size_t i = c.words / 4 * 4; i < c.words; ++i) want.push_back("5: 0xC00");
    EXPECT_EQ(data, want) << c.w << "x" << c.h;
  }
}

TEST_F(GlyphSets, TheBlendedOptionBindsItsObjectAndBindsTheDefaultAgain) {
  struct Case {
    uint16_t bk_mode;
    std::vector<std::string> colour_writes;
  };
  const uint32_t c888 = (0x1234 & 0x1F) << 3 | (0x1234 & 0x3E0) << 6 | (0x1234 & 0x7C00) << 9;
  for (const Case& c : {Case{4, {W(5, 0xBF4, c888 | 0x80000000)}}, Case{1, {}},
                        Case{0, {W(5, 0xBF4, c888 | 0x8000)}}}) {
    Text t = Base(b.glyph_set(SizedGlyphSet({{2, 2}})), {0});
    t.options = 0x0200 | 0x1000;
    t.bk_mode = c.bk_mode;
    t.y = 10;
    ASSERT_EQ(Call(t), 1u);
    const Stream s = Writes(b);
    ASSERT_GE(s.size(), 2u);
    EXPECT_EQ(s.front(), Bind(5, 0x1900));
    EXPECT_EQ(s.back(), Bind(5, 0x1400));
    Stream colours;
    for (const std::string& w : s)
      if (w.find("0xBF4") != std::string::npos) colours.push_back(w);
    EXPECT_EQ(colours, c.colour_writes) << c.bk_mode;
    ExpectChipDefaults(b);
  }
}

TEST_F(Streams, ADeviceBitmapGetsTheSurfaceAndTheScreenGetsItBack) {
  const Surface dev = b.device(40, 20, 0x50000);
  Text t = Base(b.font(FontFile(kFixedFont)), {'x'});
  t.dest = dev.header;
  t.clip_right = 40;
  t.clip_bottom = 20;
  ASSERT_EQ(Call(t), 1u);
  const Stream s = Writes(b);
  ASSERT_GE(s.size(), 4u);
  EXPECT_EQ(s[0], W(2, 0x308, dev.width_bytes));
  EXPECT_EQ(s[1], W(2, 0x30C, 0x50000));
  EXPECT_EQ(s[s.size() - 2], W(2, 0x308, b.rig().host.pitch()));
  EXPECT_EQ(s.back(), W(2, 0x30C, 0));
  ExpectChipDefaults(b);
}

TEST_F(Streams, TheTextColourGoesThroughTheTranslateTableOnlyOnTheScreen) {
  const uint32_t hsb = b.rig().host.host_shared();
  const sim::HostMemory::Block table = b.rig().host.heap().alloc_block(0x200);
  b.mem().write16(table.linear + 2 * 0x34, 0x0ABC);
  b.mem().write32(hsb + core::hsb::kTranslateTable, table.linear);
  b.mem().write8(hsb + core::hsb::kTranslateActive, 1);
  const sim::FarPtr16 font = b.font(FontFile(kFixedFont));
  ASSERT_EQ(Call(Base(font, {'x'})), 1u);
  EXPECT_EQ(Values(b, 5, 0xBF4), (std::vector<uint32_t>{0x0ABC | 0x8000}));
  Text t = Base(font, {'x'});
  t.dest = b.device(40, 20, 0x50000).header;
  ASSERT_EQ(Call(t), 1u);
  EXPECT_EQ(Values(b, 5, 0xBF4), (std::vector<uint32_t>{0x1234 | 0x8000}));
}

TEST_F(Streams, RefusalsAndNothingToDraw) {
  const sim::FarPtr16 font = b.font(FontFile(kFixedFont));
  sim::GlyphSetContents unusable = SizedGlyphSet({{2, 2}});
  unusable.flags = 0;
  const sim::MemoryBitmap mb = sim::make_memory_bitmap(b.rig().host, 16, 16, 16, sim::MemoryLayout::Bitmap);
  struct Case {
    const char* what;
    std::function<void(Text&)> change;
    uint32_t result;
  } cases[] = {
      {"negative count", [](Text& t) { t.count = -1; }, kMinusOne},
      {"count 0", [](Text& t) { t.count = 0; }, 1},
      {"a memory bitmap", [&](Text& t) { t.dest = sim::FarPtr16::from_dword(mb.header); }, kMinusOne},
      {"a null destination", [](Text& t) { t.dest = {}; }, kMinusOne},
      {"a glyph set without the usable flag",
       [&](Text& t) {
         t.font = b.glyph_set(unusable);
         t.options = 0x0200;
       },
       kMinusOne},
      {"a string the count runs past", [](Text& t) { t.count = 0x4000; }, 0},
      {"the text above the clip", [](Text& t) { t.y = -20; }, 1},
  };
  for (const Case& c : cases) {
    Text t = Base(font, {'a', 'b'});
    c.change(t);
    EXPECT_EQ(Call(t), c.result) << c.what;
    EXPECT_TRUE(Writes(b).empty()) << c.what;
  }
  // An unreadable clip rectangle, DRAWMODE or font: 0, nothing written.
  b.rig().fifo.log().clear();
  sim::TextOutArgs a;
  a.dest = b.screen().header;
  a.count = 1;
  a.string = b.block("a", 1);
  a.font = font;
  a.drawmode = b.drawmode(1, 0, 0);
  EXPECT_EQ(b.rig().host.call(14, sim::ext_text_out_frame(a)), 0u);  // no clip
  const int16_t rect[4] = {0, 0, 96, 40};
  a.clip_rect = b.block(rect, 8);
  a.font = {0, 0x1234};
  EXPECT_EQ(b.rig().host.call(14, sim::ext_text_out_frame(a)), 0u);
  a.font = font;
  a.drawmode = {};
  EXPECT_EQ(b.rig().host.call(14, sim::ext_text_out_frame(a)), 0u);
  EXPECT_TRUE(Writes(b).empty());
}

TEST_F(Streams, AGlyphWhoseBitsLieOutsideItsSegmentRefusesTheCallBeforeAnyWrite) {
  std::vector<uint8_t> file = FontFile(kFixedFont);
  const size_t e = 0x42 + 0x52 + 6 * size_t('b' - 32);
  file[e + 2] = 0xF0;  // the offset of 'b' near 4 GiB
  file[e + 5] = 0xFF;
  ASSERT_EQ(Call(Base(b.font(file), {'a', 'b'})), 0u);
  EXPECT_TRUE(Writes(b).empty());
}

// A glyph set whose selector is wider than its block (the header fits, the glyph table and the
// records do not): slot 14 and slot 13 refuse it without reading past the block.
TEST_F(GlyphSets, ASetWhoseSelectorIsWiderThanItsBlockIsRefused) {
  const sim::HostMemory::Block blk = b.rig().host.heap().alloc_block(glyph_set::kHeaderSize);
  sim::LinearMemory& m = b.mem();
  m.write16(blk.linear + glyph_set::kFlags, glyph_set::kUsableFlag);
  m.write16(blk.linear + glyph_set::kCount, 1);
  m.write32(blk.linear + glyph_set::kGlyphTable, 0x100);
  m.write32(blk.linear + glyph_set::kAdvanceTable, 0x104);
  m.write16(blk.linear + glyph_set::kHeight, 10);
  m.write32(blk.linear + glyph_set::kKey, 7);
  const sim::FarPtr16 wide{0, b.m().desc.allocate({.base = blk.linear, .limit = 0xFFFF})};
  Text t = Base(wide, {0});
  t.options = 0x0200;
  EXPECT_EQ(Call(t), 0u);
  EXPECT_TRUE(Writes(b).empty());
  EXPECT_EQ(b.rig().host.call_dword(13, wide.dword()), 0u);
}

// A destination header or a font behind a selector that covers it while no memory lies there
// (the flat selector at an address nothing maps, a selector wider than its block): refused, with
// nothing sent and nothing read past the block.
TEST_F(Streams, PointersWithoutMemoryBehindTheirSelectorAreRefused) {
  const std::vector<uint8_t> file = FontFile(kFixedFont);
  const sim::HostMemory::Block small = b.rig().host.heap().alloc_block(16);
  const sim::FarPtr16 flat{0xFCFC, sim::kFlatDataSelector};
  const sim::FarPtr16 wide{0, b.m().desc.allocate({.base = small.linear, .limit = 0xFFFF})};
  for (const sim::FarPtr16 bad : {flat, wide}) {
    Text dest = Base(b.font(file), {'A'});
    dest.dest = bad;
    EXPECT_EQ(Call(dest), 0xFFFFFFFFu) << std::hex << bad.dword();  // left to the host
    EXPECT_TRUE(Writes(b).empty());
    EXPECT_EQ(Call(Base(bad, {'A'})), 0u) << std::hex << bad.dword();
    EXPECT_TRUE(Writes(b).empty());
  }
}

}  // namespace
}  // namespace kz::gen1::test
