/*
 * Lets the user pick a virtual resolution with a trackbar whose positions are indexes into
 * kVirtualResolutions. The choice lives in current_ and enabled_, loaded from the driver's ini
 * file at opening, and the file is written only by OnApply and OnReset. SetUp fits both fields and
 * the controls to the display mode, and runs again when the mode's index differs from the one in
 * setUpFor_ or a display change is reported. Scrolling and the check box update the fields and
 * invalidate the window, and OnPaint redraws the preview from them.
 */
#include "cpl/pages/virtual_desktop_page.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "cpl/draw/bitmap_at.h"
#include "cpl/draw/keyed_bitmap.h"
#include "cpl/pages/desktop_pages_ids.h"
#include "cpl/pages/page_support.h"
#include "cpl/strings/format_text.h"
#include "cpl/strings/string_ids.h"

namespace kz::cpl {
namespace {

constexpr size_t kIniValueSize = 79;  // at most 78 characters
constexpr ColorRef kKeyBlack = 0x000000;
constexpr Point kPreviewOffset = {7, 7};

// Guards lookups in the resolution tables; current_ is -1 while no resolution is chosen.
bool Valid(int32_t index) {
  return index >= 0 && index < static_cast<int32_t>(kVirtualResolutions.size());
}

// The resolution index of the current mode, an index past the list counting as 0.
int32_t ModeIndex(PageContext& c) {
  // Compared while still unsigned, so a huge value also falls back to 0 instead of turning
  // negative in the cast.
  const uint32_t r = c.module.driver().mode().resolutionIndex;
  return r > 5 ? 0 : static_cast<int32_t>(r);
}

}  // namespace

int32_t VirtualResolutionIndex(std::string_view name) {
  std::string lower(name);
  // The cast to unsigned char is needed because std::tolower is undefined for negative char values
  // other than EOF. "1024X768" becomes "1024x768" and yields index 2.
  for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  for (size_t i = 0; i < kVirtualResolutions.size(); ++i)
    if (kVirtualResolutions[i] == lower) return static_cast<int32_t>(i);
  return -1;
}

void VirtualDesktopPage::SetUp(PageContext& c) {
  const Platform& p = PlatformOf(c);
  DialogControls& controls = p.controls;
  // Keeps the raw index, not the one ModeIndex limits, because SetUpIfModeChanged compares against
  // the raw value. Storing 0 for an index of 7 would make every later comparison report a change.
  setUpFor_ = c.module.driver().mode().resolutionIndex;
  const int32_t r = ModeIndex(c);
  // At index 0 there is no smaller resolution to choose, so the whole choice is disabled.
  if (r == 0) {
    controls.EnableItem(c.window, IDC_VIRTUAL_TRACKBAR, false);
    controls.EnableItem(c.window, IDC_VIRTUAL_ENABLE, false);
    current_ = 0;
    enabled_ = false;
  } else {
    // A choice above the mode's own index cannot stand: with 1280x1024 (4) stored and a 1024x768
    // mode (2), the desktop is switched off and current_ drops to 2. A current_ of -1 passes
    // through unchanged.
    if (r < current_) {
      enabled_ = false;
      current_ = r;
    }
    controls.EnableItem(c.window, IDC_VIRTUAL_ENABLE, true);
    controls.CheckButton(c.window, IDC_VIRTUAL_ENABLE, enabled_);
    controls.EnableItem(c.window, IDC_VIRTUAL_TRACKBAR, enabled_);
  }
  // The range ends at the mode's index, so the trackbar cannot offer a resolution above the mode.
  // It is set before the position, which must lie inside it.
  controls.TrackbarSetRange(c.window, IDC_VIRTUAL_TRACKBAR, 0, r);
  controls.TrackbarSetPosition(c.window, IDC_VIRTUAL_TRACKBAR,
                               enabled_ && Valid(current_) ? current_ : r);
  ShowText(c);
}

void VirtualDesktopPage::SetUpIfModeChanged(PageContext& c) {
  if (c.module.driver().mode().resolutionIndex != setUpFor_) SetUp(c);
}

// Reads the position back from the trackbar, so SetUp calls it only after placing the trackbar.
void VirtualDesktopPage::ShowText(PageContext& c) {
  const Platform& p = PlatformOf(c);
  const int32_t at = p.controls.TrackbarGetPosition(c.window, IDC_VIRTUAL_TRACKBAR);
  const std::string label = LoadText(p, str::kVirtualResolution);
  const std::string_view name = Valid(at) ? kVirtualResolutions[static_cast<size_t>(at)] : "";
  // The precision in %.*s bounds the name by its length, as a string_view need not end in a null
  // character.
  p.controls.SetItemText(c.window, IDC_VIRTUAL_TEXT,
                         FormatText("%s %.*s", label.c_str(), static_cast<int>(name.size()),
                                    name.data()));
}

// An index outside the list, such as the -1 that OnApply passes while the desktop is off, names no
// resolution.
void VirtualDesktopPage::Write(PageContext& c, int32_t index) {
  const std::string_view name = Valid(index) ? kVirtualResolutions[static_cast<size_t>(index)] : "";
  PlatformOf(c).profile.WriteString(ProfileFile::DriverIni, kDriverIniSection,
                                    kVisibleResolutionKey, name);
}

bool VirtualDesktopPage::OnInitDialog(PageContext& c, intptr_t) {
  const Platform& p = PlatformOf(c);
  const ControlText texts[] = {{IDC_VIRTUAL_ENABLE, str::kVirtualDesktop},
                               {IDC_VIRTUAL_LABEL, str::kVirtualResolution}};
  SetControlTexts(p, c.window, texts);
  const std::string stored = p.profile.GetString(ProfileFile::DriverIni, kDriverIniSection,
                                                 kVisibleResolutionKey, "", kIniValueSize);
  // kept_ holds what was stored at opening and stays untouched, while SetUp may lower current_
  // straight away. enabled_ must be set before SetUp, which checks the box from it.
  kept_ = current_ = VirtualResolutionIndex(stored);
  enabled_ = current_ >= 0;
  SetUp(c);
  c.module.SetPageWindow(PageKind::VirtualDesktop, c.window);
  return true;
}

bool VirtualDesktopPage::OnPaint(PageContext& c) {
  Drawing& drawing = PlatformOf(c).drawing;
  const DeviceContext dc = drawing.BeginPaint(c.window);
  DrawBitmapKeyed(drawing, c.window, dc, IDB_VIRTUAL_PICTURE, IDC_VIRTUAL_PICTURE, kKeyLightGrey);
  DrawBitmapKeyed(drawing, c.window, dc, IDB_VIRTUAL_SCREEN, IDC_VIRTUAL_SCREEN, kKeyRed);
  DrawBitmapAt(drawing, c.window, dc, IDB_VIRTUAL_DESKTOP, IDC_VIRTUAL_DESK);
  DrawBitmapKeyed(drawing, c.window, dc, IDB_VIRTUAL_STAND, IDC_VIRTUAL_STAND, kKeyBlack);
  // The preview: the part of the desktop that the screen shows, over the whole picture.
  if (const auto desktop = drawing.LoadBitmap(IDB_VIRTUAL_DESKTOP)) {
    int32_t w = desktop->width, h = desktop->height;
    const int32_t modeWidth = kVirtualWidths[static_cast<size_t>(std::max(ModeIndex(c), 0))];
    if (enabled_ && Valid(current_)) {
      const int32_t width = kVirtualWidths[static_cast<size_t>(current_)];
      // Both sides shrink by the ratio of the widths, which keeps the bitmap's proportions. With
      // an 800 choice in a 1280 mode, a width of 160 becomes 160 * 800 / 1280 = 100. The product
      // is taken in 64 bits so that it cannot overflow.
      w = static_cast<int32_t>(int64_t{w} * width / modeWidth);
      h = static_cast<int32_t>(int64_t{h} * width / modeWidth);
    }
    DrawBitmapPartStretched(drawing, c.window, dc, IDB_VIRTUAL_DESKTOP, IDC_VIRTUAL_SCREEN,
                            kPreviewOffset, w, h);
  }
  drawing.EndPaint(c.window);
  return true;
}

bool VirtualDesktopPage::OnCommand(PageContext& c, int32_t id, int32_t) {
  if (id != IDC_VIRTUAL_ENABLE) return false;
  const Platform& p = PlatformOf(c);
  enabled_ = p.controls.IsButtonChecked(c.window, IDC_VIRTUAL_ENABLE);
  p.controls.EnableItem(c.window, IDC_VIRTUAL_TRACKBAR, enabled_);
  // A resolution that was never chosen (none stored, or the mode changed) is the trackbar's.
  if (enabled_ && !Valid(current_))
    current_ = std::clamp(p.controls.TrackbarGetPosition(c.window, IDC_VIRTUAL_TRACKBAR), 0,
                          ModeIndex(c));
  p.controls.NotifySheetChanged(c.window);
  p.controls.Invalidate(c.window);
  return true;
}

bool VirtualDesktopPage::OnScroll(PageContext& c, const ScrollEvent& event) {
  const Platform& p = PlatformOf(c);
  if (p.controls.ControlId(event.control) != IDC_VIRTUAL_TRACKBAR) return false;
  // The range dates from the last SetUp, so the position is limited again by the mode the driver
  // reports now.
  current_ = std::clamp(p.controls.TrackbarGetPosition(c.window, IDC_VIRTUAL_TRACKBAR), 0,
                        ModeIndex(c));
  ShowText(c);
  p.controls.NotifySheetChanged(c.window);
  p.controls.Invalidate(c.window);
  return true;
}

bool VirtualDesktopPage::OnSetActive(PageContext& c) {
  c.module.SetActivePage(PageKind::VirtualDesktop);
  SetUpIfModeChanged(c);
  return true;
}

bool VirtualDesktopPage::OnApply(PageContext& c) {
  // Runs before the write because a smaller mode can switch the desktop off or lower current_, and
  // the file should get the adjusted choice.
  SetUpIfModeChanged(c);
  Write(c, enabled_ ? current_ : -1);
  return true;
}

bool VirtualDesktopPage::OnReset(PageContext& c) {
  // kept_ is set only in OnInitDialog, so this puts back the choice from opening even when OnApply
  // has written another since.
  Write(c, kept_);
  return true;
}

bool VirtualDesktopPage::OnDisplayChange(PageContext& c) {
  // With the desktop off, the old choice is forgotten, and ticking the box later takes the
  // trackbar's position instead. With it on, SetUp decides whether the choice still fits.
  if (!enabled_) current_ = -1;
  SetUp(c);
  return true;
}

}  // namespace kz::cpl
