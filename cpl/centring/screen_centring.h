// Screen centring on the monitor page: the CRTC values of the current display mode, stored in the
// registry for the display driver, which programs them when it sets that mode; the pad's arrows
// move the picture at once through the CRTC, the centre button leaves the mode to the driver's
// own centring. One object for the module's life holds the shadow and the flags.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cpl/centring/centring_pad.h"
#include "cpl/centring/crtc.h"
#include "cpl/driver/display_records.h"
#include "cpl/platform/platform.h"

namespace kz::cpl {

// "Screen Centering" value name of a mode: "%dx%dx%ux%u" of width, height, bits per pixel and
// refresh rate.
std::string CentringValueName(const DisplayMode& mode);
// "%02x,%02x,%02x,%02x,%02x" of registers 04h, 05h, 07h, 10h, 11h.
std::string FormatCentringValue(const CrtcShadow& shadow);
// Exactly five hexadecimal bytes separated by commas, in the order of the format; anything else
// (also "") is no value.
std::optional<CrtcShadow> ParseCentringValue(std::string_view text);

class ScreenCentring {
 public:
  // The stored value of the mode, or the hardware's registers when none is stored; the hardware
  // is not written.
  void LoadCentring(const Platform& p, const DisplayMode& mode);
  // Unless centred: the hardware's registers, stored for the mode.
  void StoreCentring(const Platform& p, const DisplayMode& mode);
  // The shadow, stored for the mode.
  void StoreShadow(const Platform& p, const DisplayMode& mode);
  // A stored text of the mode, readable or not, becomes "" (kept is then cleared, and the text
  // kept, so that Cancel can put it back); without one kept is set.
  void ClearCentring(const Platform& p, const DisplayMode& mode);

  // The pad's click: an arrow nudges the retrace (no longer centred); the centre clears the
  // stored value and tells the driver ("SC") (centred).
  void OnPadClick(const Platform& p, const DisplayMode& mode, PadRegion region);

  // The page events. Becoming active loads the centring and notes where the hardware stands.
  void OnPageActive(const Platform& p, const DisplayMode& mode);
  // After Apply has stored the centring and sent "SC": what Apply left becomes what Cancel
  // returns to (the shadow and the position are the hardware's again, and a cleared value stays
  // cleared).
  void SettleAfterApply(const Platform& p);
  // The sheet's Cancel: a value that the centre button cleared is put back. When an arrow or the
  // centre button moved the picture, and the display mode has not changed since the library
  // loaded, the retrace fields return to what the hardware held at activation (or after Apply);
  // otherwise no port is written.
  void OnCancel(const Platform& p, const DisplayMode& mode);
  void OnDisplayChange() { displayChangeSeen_ = true; }

  const CrtcShadow& shadow() const { return shadow_; }
  bool centred() const { return centred_; }
  bool kept() const { return kept_; }
  bool displayChangeSeen() const { return displayChangeSeen_; }

 private:
  CrtcShadow shadow_;
  CrtcShadow atActivation_;  // the hardware when the page became active, or after Apply
  std::string cleared_;      // the text the centre button cleared
  bool moved_ = false;       // an arrow or the centre button moved the picture since then
  bool centred_ = true;
  bool kept_ = true;
  bool displayChangeSeen_ = false;
};

}  // namespace kz::cpl
