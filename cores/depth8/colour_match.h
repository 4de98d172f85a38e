// Nearest-colour matching on a palette device: RGB values (0x00RRGGBB, top byte ignored) to
// palette indices through an inverse colour table over the 20 static colours, and the
// background-or-text decision of colour-to-monochrome conversion.
//
// The palette is 256 little-endian dwords 0x00RRGGBB (1024 bytes); the host's index translation
// is 256 little-endian words whose low byte is the new index.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace kz::depth8 {

using PaletteBytes = std::span<const uint8_t, 1024>;

// Sum of the absolute differences of the red, green and blue bytes.
uint32_t ColourDistance(uint32_t a, uint32_t b);

// The colour of palette entry index.
uint32_t PaletteColour(PaletteBytes palette, uint8_t index);

// Of palette entries a and b, the one whose colour is nearer to rgb; b on a tie.
uint8_t NearerPaletteEntry(PaletteBytes palette, uint32_t rgb, uint8_t a, uint8_t b);

// The host's translation of palette indices, as the core finds it when it converts.
struct IndexTranslation {
  bool active = false;
  std::span<const uint8_t> table;  // 256 little-endian words
  uint32_t pixel_mask = 0xFF;      // masks the index before the look-up
};

// A core's colour-matching state: the inverse colour table, the one-entry cache of
// RgbToPaletteIndex and the two colours of NearerToBackground.
class ColourMatcher {
 public:
  // Cell i = R3 << 7 | G4 << 3 | B3 (top 3, 4 and 3 bits of red, green and blue).
  using InverseColorTable = std::array<uint8_t, 1024>;

  // Fills every cell with the static palette entry nearest to the cell's colour, a later
  // candidate winning a tie. Only the static entries are candidates.
  void BuildInverseColorTable(PaletteBytes palette);

  // rgb to a palette index: rounded to the table's grid, translated by the host when its
  // translation is active. The last colour, the translation state and the index are cached; the
  // cache is kept when the palette or the translate table changes, not when translation is
  // switched on or off.
  uint8_t RgbToPaletteIndex(uint32_t rgb, const IndexTranslation& translation);
  // The next look-up is made afresh (no colour with its top byte cleared equals the mark).
  void ForgetCachedColour() { cached_colour_ = 0xFFFFFFFF; }

  // The two colours that NearerToBackground compares against; stored before a conversion.
  void SetConversionColours(uint32_t background, uint32_t text) {
    background_ = background;
    text_ = text;
  }

  // 1 when palette entry (index AND 0xFF) is at least as near to the background colour as to
  // the text colour, else 0.
  int NearerToBackground(PaletteBytes palette, uint32_t index) const;

  const InverseColorTable& inverse_color_table() const { return inverse_; }

  // The colour a cell stands for: each channel's bits widened by replication.
  static uint32_t CellColour(unsigned cell);

 private:
  InverseColorTable inverse_{};
  uint32_t cached_colour_ = 0;
  uint8_t cached_index_ = 0;
  bool cached_translated_ = false;
  uint32_t background_ = 0;
  uint32_t text_ = 0;
};

}  // namespace kz::depth8
