/*
 * Turns the settings of the two correction pages into registry text and back, and lays out the
 * curve box in which the lines are measured. Reloading fixes the box and the palette table first,
 * because the levels are filed by table and the lines are placed from the box. Loading runs a
 * reload and then adds the curve flag, the channel and the four lines. Saving reads the same box
 * and table from the state, so a load or reload has to come before it.
 */
#include "cpl/correction/correction_settings.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "cpl/driver/driver_registry.h"
#include "cpl/driver/strict_parse.h"
#include "cpl/palette/palette_library.h"
#include "cpl/strings/format_text.h"

namespace kz::cpl {
namespace {

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // The casts matter: std::tolower is undefined for a negative char, which a byte above 127 can
  // be.
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// "%d %d %d" of red, green and blue; 0 0 0 when it cannot be read.
std::array<int32_t, 3> ReadLevels(Registry& registry, const std::string& name) {
  std::string text;
  std::array<int32_t, 3> levels{};
  // A failed parse may have filled some fields already, so all three are cleared together and no
  // channel keeps half of a bad value.
  if (!ReadProductValue(registry, name, text) ||
      !ParseFields(text, ' ', NumberForm::Decimal, -kLevelLimit, kLevelLimit, levels))
    levels = {};
  return levels;
}

// In the order of the channel numbers: loading and saving both index this by channel.
constexpr std::string_view kLineNames[kChannels] = {"Red_Line", "Green_Line", "Blue_Line",
                                                    "RGB_Line"};

Point Clamped(Point p, const CurveBox& box) {
  return {std::clamp(p.x, box.x0, box.x1), std::clamp(p.y, box.y0, box.y1)};
}

}  // namespace

// Window y grows downward, so this line rises from the lower left to the upper right corner. In
// the box (85, 148) to (213, 276) it runs from (85, 276) to (213, 148).
CurveLine NeutralLine(const CurveBox& box) { return {{box.x0, box.y1}, {box.x1, box.y0}}; }

// Each end is measured from its own neutral corner, so the neutral line gives 0 0 0 0 in any
// layout. Raising A by 10 pixels gives 0 -10 0 0.
std::array<int32_t, 4> LineOffsets(const CurveLine& line, const CurveBox& box) {
  return {line.a.x - box.x0, line.a.y - box.y1, line.b.x - box.x1, line.b.y - box.y0};
}

CurveLine LineFromOffsets(const std::array<int32_t, 4>& o, const CurveBox& box) {
  // Sums of stored numbers that could overflow are kept in range first.
  const auto at = [](int32_t origin, int32_t offset) {
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{origin} + offset, -100000, 100000));
  };
  // With Y1 = 276 and Y0 = 148, an offset of -200 for A.y gives 76, which is brought back to 148.
  return {Clamped({at(box.x0, o[0]), at(box.y1, o[1])}, box),
          Clamped({at(box.x1, o[2]), at(box.y0, o[3])}, box)};
}

int32_t PaletteTableFor(Correction which, int32_t bitsPerPixel) {
  const bool gammaOnSecondary = bitsPerPixel == 16;
  // Comparing the two flags gives the pages different tables at any one depth. At 16 bits gamma
  // gets 2 and chroma 1; at 32 bits gamma gets 1 and chroma 2.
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
  // The shifts add up: chroma with large fonts and "tha" starts at 198 + 5 + 50 = 253 and ends at
  // 381.
  if (EqualsIgnoringCase(languageCode, "tha")) box.y0 += largeFonts ? 5 : 15;
  if (which == Correction::Chroma) box.y0 += 50;
  box.x1 = box.x0 + 128;
  box.y1 = box.y0 + 128;
  return box;
}

std::string CorrectionValueName(Correction which, std::string_view name) {
  std::string full = which == Correction::Gamma ? "GAMMA_" : "CHROMA_";
  full += name;
  return full;
}

// Leaves the curve flag, the channel and the lines as they are.
void ReloadCorrectionSettings(CorrectionState& state, Correction which, const Platform& platform,
                              std::string_view languageCode) {
  const auto page = static_cast<size_t>(which);
  state.boxes[page] = CurveLayout(which, UsesLargeFonts(platform.profile), languageCode);
  CorrectionSettings& settings = state.settings[page];
  Registry& registry = platform.registry;
  settings.enabled = ReadProductInt(registry, CorrectionValueName(which, "ON/OFF"), 0, 1);
  settings.levelMode = ReadProductInt(registry, CorrectionValueName(which, "CorrectionType"), 0, 1);
  // Must be set before the levels are read, since it selects their slot. The value names depend on
  // the page alone, so after a change of depth the same stored levels go to the other slot.
  settings.paletteTable = PaletteTableFor(which, GetScreenBitsPerPixel(platform.screen));
  CorrectionLevels& levels = state.levels[static_cast<size_t>(settings.paletteTable - 1)];
  levels.contrast = ReadLevels(registry, CorrectionValueName(which, "PalContrastCtrls"));
  levels.brightness = ReadLevels(registry, CorrectionValueName(which, "PalBrightCtrls"));
}

void LoadCorrectionSettings(CorrectionState& state, Correction which, const Platform& platform,
                            std::string_view languageCode) {
  const auto page = static_cast<size_t>(which);
  ReloadCorrectionSettings(state, which, platform, languageCode);
  CorrectionSettings& settings = state.settings[page];
  const CurveBox& box = state.boxes[page];
  Registry& registry = platform.registry;
  std::string text;
  // The flag read by the reload is 0 both for a stored 0 and for an unreadable value, so the text
  // is parsed again to tell them apart.
  const bool present = ReadProductValue(registry, CorrectionValueName(which, "ON/OFF"), text) &&
                       ParseDecimal(text, 0, 1).has_value();
  settings.curveEnabled =
      ReadProductInt(registry, CorrectionValueName(which, "CURVE_ON/OFF"), 0, 1);
  settings.channel = ReadProductInt(registry, CorrectionValueName(which, "Channel"), 0,
                                    static_cast<int32_t>(kChannels) - 1);
  for (size_t c = 0; c < kChannels; ++c) {
    std::array<int32_t, 4> offsets{};
    if (!ReadProductValue(registry, CorrectionValueName(which, kLineNames[c]), text) ||
        !ParseFields(text, ' ', NumberForm::Decimal, -65536, 65536, offsets))
      offsets = {};
    state.lines[page][c] = LineFromOffsets(offsets, box);
  }
  if (!present) {
    // Kept across the reset, because a fresh CorrectionSettings names table 1. Chroma at 32 bits
    // uses table 2, and clearing slot 0 instead would wipe the levels of the gamma page.
    const int32_t table = settings.paletteTable;
    settings = CorrectionSettings{};
    settings.paletteTable = table;
    state.levels[static_cast<size_t>(table - 1)] = CorrectionLevels{};
    state.lines[page].fill(NeutralLine(box));
  }
}

// The table and the box are not written, as each load derives them again from the screen depth,
// fonts and language.
void SaveCorrectionSettings(const CorrectionState& state, Correction which,
                            const Platform& platform) {
  const auto page = static_cast<size_t>(which);
  const CorrectionSettings& s = state.settings[page];
  const CorrectionLevels& levels = state.levels[static_cast<size_t>(s.paletteTable - 1)];
  Registry& registry = platform.registry;
  const auto write = [&](std::string_view name, const std::string& text) {
    WriteProductValue(registry, CorrectionValueName(which, name), text);
  };
  write("ON/OFF", FormatText("%d", s.enabled));
  write("CURVE_ON/OFF", FormatText("%d", s.curveEnabled));
  write("CorrectionType", FormatText("%d", s.levelMode));
  write("Channel", FormatText("%d", s.channel));
  write("PalContrastCtrls",
        FormatText("%d %d %d", levels.contrast[0], levels.contrast[1], levels.contrast[2]));
  write("PalBrightCtrls", FormatText("%d %d %d", levels.brightness[0], levels.brightness[1],
                                     levels.brightness[2]));
  for (size_t c = 0; c < kChannels; ++c) {
    // Must be the box the lines were placed in, or the offsets would carry the difference between
    // the two layouts.
    const auto o = LineOffsets(state.lines[page][c], state.boxes[page]);
    write(kLineNames[c], FormatText("%d %d %d %d", o[0], o[1], o[2], o[3]));
  }
}

}  // namespace kz::cpl
