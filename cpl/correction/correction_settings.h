// The desktop-gamma and video-chroma settings, kept for both correction pages. The pages are not
// created in this edition; what runs is the reload that the hidden window performs when other
// software announces that it changed these settings.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "cpl/platform/platform.h"

namespace kz::cpl {

enum class Correction { Gamma = 0, Chroma = 1 };

struct CorrectionSettings {
  int32_t enabled = 0;
  int32_t levelMode = 0;  // 0 brightness, 1 contrast
  int32_t curveEnabled = 0;
  int32_t channel = 0;       // 0 red, 1 green, 2 blue, 3 RGB
  int32_t paletteTable = 0;  // 1 primary, 2 secondary
};

inline constexpr int32_t kLevelLimit = 64;

// Brightness and contrast of red, green and blue, each -64 to 64.
struct CorrectionLevels {
  std::array<int32_t, 3> brightness{};
  std::array<int32_t, 3> contrast{};
};

// The curve editor's box in the page's window coordinates.
struct CurveBox {
  int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  friend bool operator==(const CurveBox&, const CurveBox&) = default;
};

struct CorrectionState {
  std::array<CorrectionSettings, 2> settings;  // by Correction
  std::array<CorrectionLevels, 2> levels;      // by palette table - 1
  std::array<CurveBox, 2> boxes;               // by Correction
};

// The palette table a page corrects at a screen depth: gamma the secondary at 16 bits per pixel
// and the primary otherwise, chroma the other one.
int32_t PaletteTableFor(Correction which, int32_t bitsPerPixel);

// system.ini [boot] fonts.fon is "8514sys.fon".
bool UsesLargeFonts(Profile& profile);

CurveBox CurveLayout(Correction which, bool largeFonts, std::string_view languageCode);

// Lays out the editor, reads the page's on/off flag and level mode, picks its table by the screen
// depth and reads that table's contrast and brightness levels; what cannot be read is 0.
void ReloadCorrectionSettings(CorrectionState& state, Correction which, const Platform& platform,
                              std::string_view languageCode);

}  // namespace kz::cpl
