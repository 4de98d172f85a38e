#include "cpl/correction/correction_settings.h"

#include <cctype>
#include <string>

#include "cpl/driver/driver_registry.h"
#include "cpl/correction/palette_library.h"
#include "cpl/driver/strict_parse.h"

namespace kz::cpl {
namespace {

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

std::string ValueName(Correction which, std::string_view name) {
  std::string full = which == Correction::Gamma ? "GAMMA_" : "CHROMA_";
  full += name;
  return full;
}

// "%d %d %d" of red, green and blue; 0 0 0 when it cannot be read.
std::array<int32_t, 3> ReadLevels(Registry& registry, const std::string& name) {
  std::string text;
  std::array<int32_t, 3> levels{};
  if (!ReadProductValue(registry, name, text) ||
      !ParseFields(text, ' ', NumberForm::Decimal, -kLevelLimit, kLevelLimit, levels))
    levels = {};
  return levels;
}

}  // namespace

int32_t PaletteTableFor(Correction which, int32_t bitsPerPixel) {
  const bool gammaOnSecondary = bitsPerPixel == 16;
  return (which == Correction::Gamma) == gammaOnSecondary ? 2 : 1;
}

bool UsesLargeFonts(Profile& profile) {
  return EqualsIgnoringCase(profile.GetString(ProfileFile::SystemIni, "boot", "fonts.fon", "", 80),
                            "8514sys.fon");
}

CurveBox CurveLayout(Correction which, bool largeFonts, std::string_view languageCode) {
  CurveBox box;
  box.x0 = largeFonts ? 145 : 85;
  box.y0 = largeFonts ? 198 : 148;
  if (EqualsIgnoringCase(languageCode, "tha")) box.y0 += largeFonts ? 5 : 15;
  if (which == Correction::Chroma) box.y0 += 50;
  box.x1 = box.x0 + 128;
  box.y1 = box.y0 + 128;
  return box;
}

void ReloadCorrectionSettings(CorrectionState& state, Correction which, const Platform& platform,
                              std::string_view languageCode) {
  const auto page = static_cast<size_t>(which);
  state.boxes[page] = CurveLayout(which, UsesLargeFonts(platform.profile), languageCode);
  CorrectionSettings& settings = state.settings[page];
  settings.enabled = ReadProductInt(platform.registry, ValueName(which, "ON/OFF"), 0, 1);
  settings.levelMode = ReadProductInt(platform.registry, ValueName(which, "CorrectionType"), 0, 1);
  settings.paletteTable = PaletteTableFor(which, GetScreenBitsPerPixel(platform.screen));
  CorrectionLevels& levels = state.levels[settings.paletteTable - 1];
  levels.contrast = ReadLevels(platform.registry, ValueName(which, "PalContrastCtrls"));
  levels.brightness = ReadLevels(platform.registry, ValueName(which, "PalBrightCtrls"));
}

}  // namespace kz::cpl
