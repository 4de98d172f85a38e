#include "cores/depth8/colour_match.h"

#include <algorithm>

#include "cores/depth8/static_colours.h"

namespace kz::depth8 {

namespace {

uint32_t Channel(uint32_t colour, unsigned shift) { return (colour >> shift) & 0xFF; }

uint32_t ChannelDistance(uint32_t a, uint32_t b, unsigned shift) {
  const uint32_t x = Channel(a, shift), y = Channel(b, shift);
  return x > y ? x - y : y - x;
}

// Rounds a channel to the nearest step of a grid of 2^bits values, clamped at the top.
uint32_t RoundChannel(uint32_t value, unsigned bits) {
  const uint32_t half = 0x80u >> bits;
  const uint32_t keep = (0xFF00u >> bits) & 0xFF;
  return std::min(value + half, 0xFFu) & keep;
}

}  // namespace

uint32_t ColourDistance(uint32_t a, uint32_t b) {
  return ChannelDistance(a, b, 16) + ChannelDistance(a, b, 8) + ChannelDistance(a, b, 0);
}

uint32_t PaletteColour(PaletteBytes palette, uint8_t index) {
  const uint8_t* e = palette.data() + 4 * index;
  return uint32_t(e[0]) | uint32_t(e[1]) << 8 | uint32_t(e[2]) << 16 | uint32_t(e[3]) << 24;
}

uint8_t NearerPaletteEntry(PaletteBytes palette, uint32_t rgb, uint8_t a, uint8_t b) {
  const uint32_t da = ColourDistance(rgb, PaletteColour(palette, a));
  const uint32_t db = ColourDistance(rgb, PaletteColour(palette, b));
  return db > da ? a : b;
}

uint32_t ColourMatcher::CellColour(unsigned cell) {
  const uint32_t r3 = (cell >> 7) & 7, g4 = (cell >> 3) & 15, b3 = cell & 7;
  const uint32_t r8 = r3 << 5 | r3 << 2 | r3 >> 1;
  const uint32_t g8 = g4 << 4 | g4;
  const uint32_t b8 = b3 << 5 | b3 << 2 | b3 >> 1;
  return r8 << 16 | g8 << 8 | b8;
}

void ColourMatcher::BuildInverseColorTable(PaletteBytes palette) {
  for (unsigned cell = 0; cell < inverse_.size(); ++cell) {
    const uint32_t colour = CellColour(cell);
    uint8_t best = 0;
    for (const StaticColour& candidate : StaticColours)
      best = NearerPaletteEntry(palette, colour, best, candidate.index);
    inverse_[cell] = best;
  }
}

uint8_t ColourMatcher::RgbToPaletteIndex(uint32_t rgb, const IndexTranslation& translation) {
  const uint32_t c = rgb & 0x00FFFFFF;
  // The cache answers for the colour it holds under the translation state it was made in: the
  // first answer with translation active is translated, also for the colour the cache starts with.
  if (c == cached_colour_ && translation.active == cached_translated_) return cached_index_;
  cached_colour_ = c;
  cached_translated_ = translation.active;
  const uint32_t r = RoundChannel(Channel(c, 16), 3);
  const uint32_t g = RoundChannel(Channel(c, 8), 4);
  const uint32_t b = RoundChannel(Channel(c, 0), 3);
  uint8_t index = inverse_[r << 2 | g >> 1 | b >> 5];
  if (translation.active) {
    // A table too short for the entry leaves the index untranslated.
    const size_t entry = 2 * size_t(index & translation.pixel_mask);
    if (entry < translation.table.size()) index = translation.table[entry];
  }
  cached_index_ = index;
  return index;
}

int ColourMatcher::NearerToBackground(PaletteBytes palette, uint32_t index) const {
  const uint32_t e = PaletteColour(palette, uint8_t(index & 0xFF));
  return ColourDistance(text_, e) >= ColourDistance(background_, e) ? 1 : 0;
}

}  // namespace kz::depth8
