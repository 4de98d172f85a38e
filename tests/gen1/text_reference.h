// The tests' own text renderer, written from the platform's raster font format (the Windows 3.x
// font file) and from the host's glyph set as the host builds it (sim/host/host_fonts.h), sharing
// no code with the core: what a call of ExtTextOut must leave on its destination.
#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <vector>

#include "sim/host/host_fonts.h"
#include "tests/gen1/blit_reference.h"

namespace kz::gen1::test {

// A font file as its header and character table give it.
class RefFont {
 public:
  explicit RefFont(std::vector<uint8_t> file);
  const std::vector<uint8_t>& file() const { return file_; }
  int first() const { return first_; }
  int last() const { return last_; }
  int default_char() const { return default_; }
  int pix_width() const { return pix_width_; }
  int max_width() const { return max_width_; }
  int height() const { return height_; }
  bool glyph_indices() const { return type_ & 0x20; }
  int glyphs() const { return last_ - first_ + 1; }
  int width(int index) const;
  bool pixel(int index, int x, int y) const;  // of a glyph of width `width(index)`

 private:
  std::vector<uint8_t> file_;
  int type_ = 0, first_ = 0, last_ = 0, default_ = 0, pix_width_ = 0, max_width_ = 0, height_ = 0;
};

struct RefText {
  int x = 0, y = 0;
  int clip_left = 0, clip_top = 0, clip_right = 0, clip_bottom = 0;
  std::vector<uint32_t> chars;          // bytes, or glyph indices
  bool indices = false;                 // option 0x0010
  std::optional<std::vector<int16_t>> widths;  // lpCharWidths
  int char_extra = 0;
  uint32_t pixel = 0;                   // the text colour as the destination stores it
};

// Text in a FONTINFO font: fixed pitch when dfPixWidth is non-zero and equals dfMaxWidth.
void RenderFontText(RefImage& img, const RefFont& font, const RefText& t);
// Text in a host glyph set (option 0x0200; characters are glyph indices).
void RenderGlyphSetText(RefImage& img, const sim::GlyphSetContents& set, const RefText& t);
// Blends pixel `colour` (8-8-8) at `alpha` over destination pixel d of a 16- or 32-bit surface.
uint32_t RefBlend(int bits, uint32_t d, uint32_t colour, uint32_t alpha);

// A random font file: widths from min_w to max_w (0 included when min_w is 0; one width for all
// when fixed), the height, characters first to last, the default character (which may lie
// outside the font), random bits.
std::vector<uint8_t> MakeRandomFont(std::mt19937& rng, bool fixed, int min_w, int max_w, int height,
                                    int first, int last, int default_char, uint16_t type = 0);
// A random glyph set: `count` glyphs of widths and heights up to the maxima, offsets around the
// baseline, advances, narrow or wide records.
sim::GlyphSetContents MakeRandomGlyphSet(std::mt19937& rng, int count, int max_w, int max_h, bool wide,
                                     uint16_t height);

}  // namespace kz::gen1::test
