/*
 * Draws the expected text into a RefImage pixel by pixel, and makes random fonts and glyph sets to
 * draw from. RenderFontText takes sizes and bits from a RefFont, which reads them out of the raw
 * file bytes; RenderGlyphSetText takes them from the glyph records. Both move a pen along the
 * string and set pixels through Plot, where clipping happens. MakeRandomFont writes the header and
 * table offsets that RefFont reads, so the two must change together.
 */
#include "tests/gen1/text_reference.h"

#include <algorithm>
#include <cstring>

namespace kz::gen1::test {

namespace {
constexpr size_t kInfo = 0x42;  // dfType in the file
uint16_t U16(const std::vector<uint8_t>& f, size_t at) { return uint16_t(f.at(at) | f.at(at + 1) << 8); }
uint32_t U32(const std::vector<uint8_t>& f, size_t at) { return U16(f, at) | uint32_t(U16(f, at + 2)) << 16; }

void Plot(RefImage& img, const RefText& t, int x, int y) {
  if (x < t.clip_left || x >= t.clip_right || y < t.clip_top || y >= t.clip_bottom) return;
  // The clip comes from the caller and may reach past the image, so the image bounds are tested
  // separately.
  if (x < 0 || y < 0 || x >= img.w || y >= img.h) return;
  img.at(x, y) = t.pixel;
}
}  // namespace

RefFont::RefFont(std::vector<uint8_t> file) : file_(std::move(file)) {
  type_ = U16(file_, kInfo + 0x00);
  pix_width_ = U16(file_, kInfo + 0x14);
  height_ = U16(file_, kInfo + 0x16);
  max_width_ = U16(file_, kInfo + 0x1B);
  first_ = file_.at(kInfo + 0x1D);
  last_ = file_.at(kInfo + 0x1E);
  default_ = file_.at(kInfo + 0x1F);
}

// Table entries take 6 bytes, a 16-bit width and then a 32-bit offset of the bits from the start
// of the file.
int RefFont::width(int index) const { return U16(file_, kInfo + 0x52 + 6 * size_t(index)); }

// Bits are stored in byte-wide columns of height_ bytes, leftmost pixel in the top bit. At height
// 15, pixel (10, 3) is bit 5 of byte 15 + 3 = 18.
bool RefFont::pixel(int index, int x, int y) const {
  const uint32_t off = U32(file_, kInfo + 0x52 + 6 * size_t(index) + 2);
  return file_.at(off + size_t(x / 8) * size_t(height_) + size_t(y)) >> (7 - x % 8) & 1;
}

void RenderFontText(RefImage& img, const RefFont& font, const RefText& t) {
  if (t.y + font.height() <= t.clip_top) return;
  const bool fixed = font.pix_width() > 0 && font.pix_width() == font.max_width();
  const bool indices = t.indices || font.glyph_indices();
  // The pen is kept in 16 bits and wraps as such after every advance.
  int16_t x = int16_t(t.x);
  for (size_t i = 0; i < t.chars.size(); ++i) {
    int index = int(t.chars[i]);
    if (!indices) {
      index -= font.first();
      // The default character is already relative to the first one, so it is not reduced again; it
      // may still lie outside the font, and then nothing is drawn.
      if (index < 0 || index > font.last() - font.first()) index = font.default_char();
    }
    const bool in_font = index < font.glyphs();
    const int w = !in_font ? 0 : fixed ? font.pix_width() : font.width(index);
    for (int gy = 0; in_font && gy < font.height(); ++gy)
      for (int gx = 0; gx < w; ++gx)
        if (font.pixel(index, gx, gy)) Plot(img, t, x + gx, t.y + gy);
    // Fixed pitch ignores the caller's widths. Otherwise they replace the glyph's width, even for
    // a missing glyph, which without them advances by char_extra alone.
    const int advance = fixed ? font.pix_width() + t.char_extra
                              : t.char_extra + (t.widths ? (*t.widths)[i] : w);
    x = int16_t(x + advance);
  }
}

void RenderGlyphSetText(RefImage& img, const sim::GlyphSetContents& set, const RefText& t) {
  // t.y is the baseline here, so the set's height is allowed on both sides: with height 10 and
  // clip bottom 40, y = 50 still draws and 51 does not.
  if (t.y - set.height > t.clip_bottom || t.y + set.height < t.clip_top) return;
  int16_t x = int16_t(t.x);
  for (size_t i = 0; i < t.chars.size(); ++i) {
    const uint32_t index = t.chars[i];
    const sim::HostGlyph* g = index < set.glyphs.size() ? &set.glyphs[index] : nullptr;
    if (g) {
      const int left = x + g->x_offset, top = t.y - g->y_offset;
      for (int gy = 0; gy < g->height; ++gy)
        for (int gx = 0; gx < g->width; ++gx)
          if (g->pixels[size_t(gy * g->width + gx)]) Plot(img, t, left + gx, top + gy);
    }
    // char_extra plays no part for glyph sets.
    const int advance = t.widths ? (*t.widths)[i] : g ? g->advance : 0;
    x = int16_t(x + advance);
  }
}

// alpha must be 0 to 255, or 255 - alpha wraps. Bits of d outside the three channels come back as
// 0.
uint32_t RefBlend(int bits, uint32_t d, uint32_t colour, uint32_t alpha) {
  uint32_t channels[3], out = 0;
  for (int c = 0; c < 3; ++c) {
    uint32_t v;
    if (bits == 32) {
      v = d >> (8 * c) & 0xFF;
    } else {
      const uint32_t five = d >> (5 * c) & 0x1F;
      // Repeating the top bits stretches 0..31 over the full 0..255, so 31 becomes 255 and not
      // 248.
      v = five << 3 | five >> 2;
    }
    const uint32_t s = colour >> (8 * c) & 0xFF;
    channels[c] = (s * alpha + v * (255 - alpha) + 127) / 255;
  }
  for (int c = 0; c < 3; ++c)
    out |= bits == 32 ? channels[c] << (8 * c) : (channels[c] >> 3) << (5 * c);
  return out;
}

std::vector<uint8_t> MakeRandomFont(std::mt19937& rng, bool fixed, int min_w, int max_w, int height,
                                    int first, int last, int default_char, uint16_t type) {
  const int count = last - first + 1;
  std::vector<int> widths(static_cast<size_t>(count));
  const int fixed_w = min_w + int(rng() % uint32_t(max_w - min_w + 1));
  for (int& w : widths) w = fixed ? fixed_w : min_w + int(rng() % uint32_t(max_w - min_w + 1));
  const int widest = *std::max_element(widths.begin(), widths.end());
  // One entry more than there are characters is reserved and stays zero; the glyph bits start
  // after it.
  const size_t table = 0x94, bits = table + 6 * size_t(count + 1);
  std::vector<uint8_t> f(bits);
  auto put16 = [&](size_t at, uint32_t v) { f[at] = uint8_t(v); f[at + 1] = uint8_t(v >> 8); };
  auto put32 = [&](size_t at, uint32_t v) { put16(at, v & 0xFFFF); put16(at + 2, v >> 16); };
  put16(0, 0x300);
  put16(kInfo + 0x00, type);
  put16(kInfo + 0x14, fixed ? uint32_t(fixed_w) : 0);
  put16(kInfo + 0x16, uint32_t(height));
  put16(kInfo + 0x1B, uint32_t(widest));
  f[kInfo + 0x1D] = uint8_t(first);
  f[kInfo + 0x1E] = uint8_t(last);
  f[kInfo + 0x1F] = uint8_t(default_char);
  for (int i = 0; i < count; ++i) {
    const size_t at = table + 6 * size_t(i);
    put16(at, uint32_t(widths[size_t(i)]));
    // The current end of the file is where this glyph's bytes are appended next, so the offset
    // must be written before they are.
    put32(at + 2, uint32_t(f.size()));
    const size_t n = size_t(height) * size_t((widths[size_t(i)] + 7) / 8);
    for (size_t k = 0; k < n; ++k) f.push_back(uint8_t(rng()));
  }
  put32(2, uint32_t(f.size()));
  return f;
}

sim::GlyphSetContents MakeRandomGlyphSet(std::mt19937& rng, int count, int max_w, int max_h, bool wide,
                                     uint16_t height) {
  sim::GlyphSetContents s;
  s.flags = uint16_t(0x0002 | (wide ? 0x0080 : 0));
  s.key = 1 + rng() % 1000;
  s.height = height;
  for (int i = 0; i < count; ++i) {
    sim::HostGlyph g;
    g.width = int(rng() % uint32_t(max_w + 1));
    g.height = int(rng() % uint32_t(max_h + 1));
    g.x_offset = int(rng() % 7) - 3;
    // Runs from -2 to max_h + 1, so glyphs may hang below the baseline or float above it.
    g.y_offset = int(rng() % uint32_t(max_h + 4)) - 2;
    g.advance = int(rng() % uint32_t(max_w + 3));
    g.pixels.resize(size_t(g.width * g.height));
    for (uint8_t& p : g.pixels) p = rng() % 3 == 0;
    s.glyphs.push_back(std::move(g));
  }
  return s;
}

}  // namespace kz::gen1::test
