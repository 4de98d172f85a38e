// ExtTextOut's pixels against the tests' own renderer: random strings, positions, clips, colours,
// background modes and character spacing, in the fonts of fonts/ and in random fonts and glyph
// sets, on the screen and on device bitmaps in video memory, in every build and under every FIFO
// and drawing policy. All of video memory must be what the renderer says.
#include <gtest/gtest.h>

#include <random>

#include "sim/chip/gen1_raster.h"
#include "tests/gen1/hw_blit_fixture.h"
#include "tests/gen1/text_fixture.h"

namespace kz::gen1::test {
namespace {

struct Scene {
  Surface dest;
  Text text;
  RefText ref;
};

// A destination, a clip inside it, a position around it, a colour and spacing.
Scene RandomScene(TextBoard& b, std::mt19937& rng, int glyph_h) {
  Scene s;
  s.dest = rng() % 3 == 0 ? b.device(40 + int(rng() % 40), 20 + int(rng() % 20), 0x40000 + 0x100 * (rng() % 16))
                          : b.screen();
  b.fill_random(s.dest, rng);
  Text& t = s.text;
  t.dest = s.dest.header;
  t.clip_left = int(rng() % uint32_t(s.dest.w));
  t.clip_top = int(rng() % uint32_t(s.dest.h));
  t.clip_right = t.clip_left + 1 + int(rng() % uint32_t(s.dest.w - t.clip_left));
  t.clip_bottom = t.clip_top + 1 + int(rng() % uint32_t(s.dest.h - t.clip_top));
  if (rng() % 3 == 0) t.clip_left = t.clip_top = 0, t.clip_right = s.dest.w, t.clip_bottom = s.dest.h;
  t.x = int(rng() % uint32_t(s.dest.w + 20)) - 15;
  t.y = int(rng() % uint32_t(s.dest.h + glyph_h)) - glyph_h;
  t.colour = rng();
  t.bk_mode = rng() % 2 ? 1 : 2;  // TRANSPARENT or OPAQUE: the host fills the background itself
  t.char_extra = int16_t(rng() % 5) - 1;
  RefText& r = s.ref;
  r.x = t.x;
  r.y = t.y;
  r.clip_left = t.clip_left;
  r.clip_top = t.clip_top;
  r.clip_right = t.clip_right;
  r.clip_bottom = t.clip_bottom;
  r.char_extra = t.char_extra;
  r.pixel = b.stored(t.colour);
  return s;
}

void RandomChars(Scene& s, std::mt19937& rng, uint32_t limit, bool with_widths) {
  const size_t n = 1 + rng() % 24;
  for (size_t i = 0; i < n; ++i) s.text.chars.push_back(rng() % limit);
  if (with_widths) {
    s.text.with_widths = true;
    for (size_t i = 0; i < n; ++i) s.text.widths.push_back(int16_t(rng() % 14) - 1);
    s.ref.widths = s.text.widths;
  }
  s.ref.chars = s.text.chars;
}

void ExpectDrawn(TextBoard& b, const Scene& s, const RefImage& want_img, const std::vector<uint8_t>& before,
                 const std::string& what) {
  const std::string diff = FirstDifference(b.vram(), b.with_image(before, s.dest, want_img));
  ASSERT_EQ(diff, "") << what;
  ExpectChipDefaults(b, what);
}

class Depths : public ::testing::TestWithParam<int> {};

TEST_P(Depths, FontTextMatchesTheReference) {
  TextBoard b(GetParam());
  std::mt19937 rng(uint32_t(GetParam()) * 77 + 1);
  const sim::ChannelFifo::Policy policies[] = {sim::ChannelFifo::Policy::Generous,
                                               sim::ChannelFifo::Policy::Stingy,
                                               sim::ChannelFifo::Policy::Random};
  const sim::ChannelFifo::Drawing drawing[] = {sim::ChannelFifo::Drawing::Lazy,
                                               sim::ChannelFifo::Drawing::Eager,
                                               sim::ChannelFifo::Drawing::Random};
  for (int iter = 0; iter < 120; ++iter) {
    b.rig().fifo.set_policy(policies[iter % 3], uint32_t(iter));
    b.rig().fifo.set_drawing(drawing[iter / 3 % 3]);
    std::vector<uint8_t> file;
    switch (iter % 4) {
      case 0: file = FontFile(kFixedFont); break;
      case 1: file = FontFile(kProportionalFont); break;
      default: {
        // Widths up to 40 (past the width table, and glyphs that go out in fours), down to 0.
        const bool fixed = rng() % 3 == 0;
        const int first = 20 + int(rng() % 40), last = first + int(rng() % 60);
        const uint16_t type = rng() % 5 == 0 ? 0x20 : 0;
        file = MakeRandomFont(rng, fixed, fixed ? 1 : 0, 1 + int(rng() % 40), 1 + int(rng() % 22), first,
                              last, int(rng() % 70), type);
      }
    }
    const RefFont font(file);
    Scene s = RandomScene(b, rng, font.height());
    s.text.font = b.font(file);
    const bool indices = rng() % 4 == 0;
    if (indices) {
      s.text.options = 0x0010;
      s.text.wide_chars = true;
      s.ref.indices = true;
    } else if (font.glyph_indices()) {
      s.text.wide_chars = true;
    }
    RandomChars(s, rng, s.text.wide_chars ? uint32_t(font.glyphs() + 4) : 256u, rng() % 3 == 0);
    const std::vector<uint8_t> before = b.vram();
    RefImage want = b.image(s.dest);
    RenderFontText(want, font, s.ref);
    ASSERT_EQ(b.text_out(s.text), 1u) << "iteration " << iter;
    ExpectDrawn(b, s, want, before, "iteration " + std::to_string(iter));
    b.release();
  }
}

TEST_P(Depths, GlyphSetTextMatchesTheReference) {
  TextBoard b(GetParam());
  std::mt19937 rng(uint32_t(GetParam()) * 91 + 5);
  for (int iter = 0; iter < 100; ++iter) {
    b.rig().fifo.set_policy(iter % 2 ? sim::ChannelFifo::Policy::Random : sim::ChannelFifo::Policy::Stingy,
                            uint32_t(iter));
    b.rig().fifo.set_drawing(iter % 3 ? sim::ChannelFifo::Drawing::Random : sim::ChannelFifo::Drawing::Lazy);
    sim::GlyphSetContents contents;
    if (iter % 5 == 0) {
      contents = sim::glyph_set_from_font(FontFile(iter % 10 ? kFixedFont : kProportionalFont));
      contents.flags = iter % 3 ? 0x0002 : 0x0082;
    } else {
      // Wide records with more than 16 words and narrow ones with more than 928 bits.
      const bool wide = rng() % 2;
      contents = MakeRandomGlyphSet(rng, 1 + int(rng() % 40), 1 + int(rng() % 40), 1 + int(rng() % 32), wide,
                                uint16_t(rng() % 30));
    }
    Scene s = RandomScene(b, rng, 20);
    s.text.font = b.glyph_set(contents);
    s.text.options = 0x0200;
    const uint32_t limit = uint32_t(contents.glyphs.size()) + 3;  // a few indices outside the set
    if (rng() % 3 == 0) {
      s.text.options |= 0x0010;
      s.text.wide_chars = true;
    }
    RandomChars(s, rng, s.text.wide_chars ? limit : std::min(limit, 256u), rng() % 3 == 0);
    s.ref.y = s.text.y = s.text.y + 10;
    const std::vector<uint8_t> before = b.vram();
    RefImage want = b.image(s.dest);
    RenderGlyphSetText(want, contents, s.ref);
    ASSERT_EQ(b.text_out(s.text), 1u) << "iteration " << iter;
    ExpectDrawn(b, s, want, before, "iteration " + std::to_string(iter));
    b.release();
  }
}

INSTANTIATE_TEST_SUITE_P(Builds, Depths, ::testing::Values(8, 16, 32));

// Option 0x1000 at 16 and 32 bits: the blending object, its colour in 8-8-8 with the alpha that
// the background mode names (3, 4, 5 for a quarter, half and three quarters of 255 rounded down).
TEST(TextBlended, BackgroundModesThreeToFiveBlendTheTextColour) {
  for (int bits : {16, 32}) {
    for (uint16_t mode : {3, 4, 5}) {
      TextBoard b(bits);
      std::mt19937 rng(uint32_t(bits + mode));
      const sim::GlyphSetContents contents = sim::glyph_set_from_font(FontFile(kFixedFont));
      Scene s = RandomScene(b, rng, 15);
      s.text.font = b.glyph_set(contents);
      s.text.options = 0x0200 | 0x1000;
      s.text.bk_mode = mode;
      s.text.y = 20;
      s.text.clip_left = s.text.clip_top = 0;
      s.text.clip_right = s.dest.w;
      s.text.clip_bottom = s.dest.h;
      s.text.chars = {'H', 'i', '!'};
      s.ref = {};
      s.ref.x = s.text.x;
      s.ref.y = 20;
      s.ref.clip_right = s.dest.w;
      s.ref.clip_bottom = s.dest.h;
      s.ref.chars = s.text.chars;
      s.ref.pixel = 1;  // marks the glyph pixels
      RefImage mask(s.dest.w, s.dest.h, bits);
      RenderGlyphSetText(mask, contents, s.ref);
      RefImage want = b.image(s.dest);
      const uint32_t c = s.text.colour & (bits == 16 ? 0x7FFF : 0xFFFFFF);
      const uint32_t rgb = bits == 16 ? (c & 0x1F) << 3 | (c & 0x3E0) << 6 | (c & 0x7C00) << 9 : c;
      const uint32_t alpha = (uint32_t(mode) - 2) << 6;
      for (int y = 0; y < want.h; ++y)
        for (int x = 0; x < want.w; ++x)
          if (mask.at(x, y)) want.at(x, y) = RefBlend(bits, want.at(x, y), rgb, alpha);
      const std::vector<uint8_t> before = b.vram();
      s.text.colour = c;
      ASSERT_EQ(b.text_out(s.text), 1u);
      ExpectDrawn(b, s, want, before, "bits " + std::to_string(bits) + " mode " + std::to_string(mode));
      EXPECT_EQ(b.rig().fifo.bound(5), 0x1400u);
    }
  }
}

}  // namespace
}  // namespace kz::gen1::test
