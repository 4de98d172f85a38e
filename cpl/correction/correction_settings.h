// The desktop-gamma and video-chroma settings of the two correction pages: on/off, level mode,
// curve, channel and palette table, the brightness and contrast levels of each table, and the
// transfer-curve line of each channel. The hidden window reloads part of them when other
// software announces a change; the pages load and save them whole.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "cpl/platform/drawing.h"
#include "cpl/platform/platform.h"

namespace kz::cpl {

enum class Correction { Gamma = 0, Chroma = 1 };

inline constexpr int32_t kChannelRed = 0, kChannelGreen = 1, kChannelBlue = 2, kChannelRgb = 3;
inline constexpr size_t kChannels = 4;

struct CorrectionSettings {
  int32_t enabled = 0;
  int32_t levelMode = 0;  // 0 brightness, 1 contrast
  int32_t curveEnabled = 0;
  int32_t channel = 0;       // 0 red, 1 green, 2 blue, 3 RGB
  int32_t paletteTable = 1;  // 1 primary, 2 secondary
};

inline constexpr int32_t kLevelLimit = 64;

// Brightness and contrast of red, green and blue, each -64 to 64.
struct CorrectionLevels {
  std::array<int32_t, 3> brightness{};
  std::array<int32_t, 3> contrast{};
};

// The curve editor's box in the page's window coordinates: X0 to X1 = X0 + 128, Y0 to Y1 =
// Y0 + 128.
struct CurveBox {
  int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  friend bool operator==(const CurveBox&, const CurveBox&) = default;
};

// A channel's transfer line: end points A and B in window coordinates. The neutral line runs
// from (X0, Y1) to (X1, Y0).
struct CurveLine {
  Point a, b;
  friend bool operator==(const CurveLine&, const CurveLine&) = default;
};
CurveLine NeutralLine(const CurveBox& box);
// The stored form "%d %d %d %d": A.x - X0, A.y - Y1, B.x - X1, B.y - Y0, and back. A stored
// point outside the box is brought to its nearest point in the box.
std::array<int32_t, 4> LineOffsets(const CurveLine& line, const CurveBox& box);
CurveLine LineFromOffsets(const std::array<int32_t, 4>& offsets, const CurveBox& box);

struct CorrectionState {
  std::array<CorrectionSettings, 2> settings;                  // by Correction
  std::array<CorrectionLevels, 2> levels;                      // by palette table - 1
  std::array<CurveBox, 2> boxes;                               // by Correction
  std::array<std::array<CurveLine, kChannels>, 2> lines;       // by Correction, channel
};

// The palette table a page corrects at a screen depth: gamma the secondary at 16 bits per pixel
// and the primary otherwise, chroma the other one.
int32_t PaletteTableFor(Correction which, int32_t bitsPerPixel);

// system.ini [boot] fonts.fon is "8514sys.fon".
bool UsesLargeFonts(Profile& profile);

CurveBox CurveLayout(Correction which, bool largeFonts, std::string_view languageCode);

// The product-key name of a page's value: "GAMMA_" or "CHROMA_" and `name`.
std::string CorrectionValueName(Correction which, std::string_view name);

// Lays out the editor, reads the page's on/off flag and level mode, picks its table by the screen
// depth and reads that table's contrast and brightness levels; what cannot be read is 0.
void ReloadCorrectionSettings(CorrectionState& state, Correction which, const Platform& platform,
                              std::string_view languageCode);

// Every value of the page: the reload's, the curve's on/off flag, the channel and the four lines
// (in window coordinates of the layout). A value that cannot be read gives 0 for each of its
// fields (a line: the neutral line); when "ON/OFF" cannot be read, everything of the page is 0.
void LoadCorrectionSettings(CorrectionState& state, Correction which, const Platform& platform,
                            std::string_view languageCode);
// Writes every value of the page, the lines as box-relative numbers.
void SaveCorrectionSettings(const CorrectionState& state, Correction which,
                            const Platform& platform);

}  // namespace kz::cpl
