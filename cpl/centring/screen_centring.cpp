/*
 * Moves the picture's position between the CRTC, a shadow of its registers and a registry text per
 * display mode. OnPageActive comes first and notes the hardware's position; pad clicks then change
 * the hardware or clear the text. SettleAfterApply makes the present position the new starting
 * point, while OnCancel goes back to the noted one.
 */
#include "cpl/centring/screen_centring.h"

#include <array>

#include "cpl/driver/driver_registry.h"
#include "cpl/driver/escape_commands.h"
#include "cpl/driver/strict_parse.h"
#include "cpl/strings/format_text.h"

namespace kz::cpl {
namespace {

constexpr DriverKeyKind kCentringKey = DriverKeyKind::ScreenCentering;

std::optional<CrtcShadow> ReadStored(const Platform& p, const DisplayMode& mode) {
  std::string text;
  ReadDriverValue(p.registry, kCentringKey, CentringValueName(mode), text);
  return ParseCentringValue(text);
}

}  // namespace

std::string CentringValueName(const DisplayMode& mode) {
  // 1024 x 768 at 16 bpp and 85 Hz gives "1024x768x16x85".
  return FormatText("%dx%dx%ux%u", mode.width, mode.height,
                    static_cast<unsigned>(mode.bitsPerPixel),
                    static_cast<unsigned>(mode.refreshRate));
}

std::string FormatCentringValue(const CrtcShadow& s) {
  // The field order is shared with ParseCentringValue; changing one alone would put stored bytes
  // into the wrong registers.
  return FormatText("%02x,%02x,%02x,%02x,%02x", s.r04 & 0xFF, s.r05 & 0xFF, s.r07 & 0xFF,
                    s.r10 & 0xFF, s.r11 & 0xFF);
}

std::optional<CrtcShadow> ParseCentringValue(std::string_view text) {
  std::array<int32_t, 5> v{};
  if (!ParseFields(text, ',', NumberForm::LowerHex2, 0, 0xFF, v)) return std::nullopt;
  const auto u = [](int32_t x) { return static_cast<uint32_t>(x); };
  return CrtcShadow{u(v[0]), u(v[1]), u(v[2]), u(v[3]), u(v[4])};
}

void ScreenCentring::LoadCentring(const Platform& p, const DisplayMode& mode) {
  if (auto stored = ReadStored(p, mode))
    shadow_ = *stored;
  else
    ReadCrtc(p.ports, shadow_);
}

void ScreenCentring::StoreCentring(const Platform& p, const DisplayMode& mode) {
  // Storing registers here would fill in the text that the centre button emptied.
  if (centred_) return;
  ReadCrtc(p.ports, shadow_);
  StoreShadow(p, mode);
}

void ScreenCentring::StoreShadow(const Platform& p, const DisplayMode& mode) {
  WriteDriverValue(p.registry, kCentringKey, CentringValueName(mode), FormatCentringValue(shadow_));
}

void ScreenCentring::ClearCentring(const Platform& p, const DisplayMode& mode) {
  // Any stored text is cleared, also one that does not read as a value: the driver reads it too.
  std::string text;
  ReadDriverValue(p.registry, kCentringKey, CentringValueName(mode), text);
  if (!text.empty()) {
    WriteDriverValue(p.registry, kCentringKey, CentringValueName(mode), "");
    cleared_ = std::move(text);
    kept_ = false;
  } else {
    kept_ = true;
  }
}

void ScreenCentring::OnPadClick(const Platform& p, const DisplayMode& mode, PadRegion region) {
  switch (region) {
    case PadRegion::Top:
    case PadRegion::Bottom:
      // NudgeVertical compares with kNudgeUp alone, so 3 just means down; the 1 for right works
      // the same way.
      NudgeVertical(p.ports, region == PadRegion::Top ? kNudgeUp : 3);
      centred_ = false;
      moved_ = true;
      break;
    case PadRegion::Left:
    case PadRegion::Right:
      NudgeHorizontal(p.ports, region == PadRegion::Left ? kNudgeLeft : 1);
      centred_ = false;
      moved_ = true;
      break;
    case PadRegion::Centre:
      // The text is cleared before the driver is told, so that it finds no old position.
      ClearCentring(p, mode);
      DriverCenteringCommand(p.driver);  // the driver centres the mode itself
      centred_ = true;
      moved_ = true;
      break;
    case PadRegion::None:
      break;
  }
}

void ScreenCentring::OnPageActive(const Platform& p, const DisplayMode& mode) {
  centred_ = true;
  LoadCentring(p, mode);
  // Read separately, since the shadow may hold registry values that differ from the hardware's.
  ReadCrtc(p.ports, atActivation_);
  moved_ = false;
}

void ScreenCentring::SettleAfterApply(const Platform& p) {
  kept_ = true;
  ReadCrtc(p.ports, shadow_);
  // One read serves both copies, so a Cancel straight after Apply has nothing to undo.
  atActivation_ = shadow_;
  moved_ = false;
}

void ScreenCentring::OnCancel(const Platform& p, const DisplayMode& mode) {
  if (centred_ && !kept_) {
    centred_ = false;
    kept_ = true;
    WriteDriverValue(p.registry, kCentringKey, CentringValueName(mode), cleared_);
  }
  // Positions noted in one mode would misplace the picture in another, hence the display change
  // test.
  if (moved_ && !displayChangeSeen_) WriteCrtc(p.ports, atActivation_);
  moved_ = false;
}

}  // namespace kz::cpl
