/*
 * Ties the page's controls to the display mode held by the module's driver, which the handlers
 * fetch when needed instead of keeping a copy. The override value is named after that mode, the
 * rate list is filled from it, and the centring object receives it along with the clicks taken
 * from the pad. Initialisation and a display change both read the override and fill the list.
 * Apply stores centring and rate, while Reset undoes what was already written.
 */
#include "cpl/pages/monitor_page.h"

#include "cpl/driver/driver_registry.h"
#include "cpl/driver/escape_commands.h"
#include "cpl/pages/monitor_page_ids.h"
#include "cpl/pages/page_support.h"
#include "cpl/pages/refresh_rates.h"
#include "cpl/strings/format_text.h"
#include "cpl/strings/string_ids.h"

namespace kz::cpl {
namespace {

constexpr DriverKeyKind kOverrideKey = DriverKeyKind::OverrideRefreshRates;
constexpr size_t kResolutionLabelSize = 22;  // at most 21 characters

constexpr ControlText kTexts[] = {
    {IDC_MONITOR_CENTRING_GROUP, str::kScreenCentering},
    {IDC_MONITOR_RATE_GROUP, str::kRefreshRateOverride},
    {IDC_MONITOR_OVERRIDE, str::kOverrideCheckBox},
    {IDC_MONITOR_HELP, str::kHelp},
};

}  // namespace

// Besides setting the box, this takes the snapshot that OnReset writes back. The value belongs to
// one mode, so it has to be read again after a mode change.
void MonitorPage::ReadOverride(PageContext& c) {
  const Platform& p = PlatformOf(c);
  overrideAtOpening_ =
      ReadDriverInt(p.registry, kOverrideKey, ModeValueName(c.module.driver().mode()));
  p.controls.CheckButton(c.window, IDC_MONITOR_OVERRIDE, overrideAtOpening_ != 0);
}

void MonitorPage::ShowResolution(PageContext& c) {
  const Platform& p = PlatformOf(c);
  const DisplayMode& mode = c.module.driver().mode();
  const std::string label = LoadText(p, str::kCurrentResolution, kResolutionLabelSize);
  // A mode of 1024 by 768 puts "1024 x 768" after the label, with one space between.
  p.controls.SetItemText(c.window, IDC_MONITOR_RESOLUTION,
                         FormatText("%s %d x %d", label.c_str(), mode.width, mode.height));
}

bool MonitorPage::OnInitDialog(PageContext& c, intptr_t) {
  const Platform& p = PlatformOf(c);
  ReadOverride(c);
  SetControlTexts(p, c.window, kTexts);
  ShowResolution(c);
  FillRateList(p, c.window, c.module.driver().mode());
  c.module.SetPageWindow(PageKind::MonitorControl, c.window);
  return true;
}

bool MonitorPage::OnPaint(PageContext& c) {
  PaintNothing(PlatformOf(c), c.window);
  return true;
}

bool MonitorPage::OnDrawItem(PageContext& c, const DrawItem& item) {
  return pad_.Draw(PlatformOf(c).drawing, c.window, item);
}

bool MonitorPage::OnSetActive(PageContext& c) {
  const Platform& p = PlatformOf(c);
  DisplayDriver& driver = c.module.driver();
  p.controls.NotifySheetChanged(c.window);
  // The mode is read again first, so that the label and the centring below work with the present
  // mode and not an earlier one.
  driver.RefreshDisplayMode();
  ShowResolution(c);
  centring_.OnPageActive(p, driver.mode());
  c.module.SetActivePage(PageKind::MonitorControl);
  return true;
}

// The centring is stored under the present mode before ApplyRefreshRate runs, because that call
// may have the driver set the mode again and reads the display mode anew at its end.
bool MonitorPage::OnApply(PageContext& c) {
  const Platform& p = PlatformOf(c);
  DisplayDriver& driver = c.module.driver();
  centring_.StoreCentring(p, driver.mode());
  ApplyRefreshRate(p, driver, c.window, p.controls.IsButtonChecked(c.window, IDC_MONITOR_OVERRIDE));
  DriverCenteringCommand(p.driver);
  centring_.SettleAfterApply(p);
  return true;
}

bool MonitorPage::OnReset(PageContext& c) {
  const Platform& p = PlatformOf(c);
  const DisplayMode& mode = c.module.driver().mode();
  // Ticking the box writes to the registry without waiting for Apply, so Cancel must put the
  // snapshot back. Any nonzero snapshot returns as "1".
  WriteDriverValue(p.registry, kOverrideKey, ModeValueName(mode), overrideAtOpening_ ? "1" : "");
  centring_.OnCancel(p, mode);
  return true;
}

bool MonitorPage::OnDisplayChange(PageContext& c) {
  FillRateList(PlatformOf(c), c.window, c.module.driver().mode());
  ShowResolution(c);
  // This replaces the snapshot: a later Cancel restores the override found for the new mode, not
  // the one from when the page opened.
  ReadOverride(c);
  centring_.OnDisplayChange();
  return true;
}

bool MonitorPage::OnCommand(PageContext& c, int32_t id, int32_t) {
  const Platform& p = PlatformOf(c);
  DisplayDriver& driver = c.module.driver();
  p.controls.NotifySheetChanged(c.window);
  switch (id) {
    case IDC_MONITOR_HELP:
      p.ui.WinHelp(c.window, kMonitorHelpFile, HELP_CONTENTS, 0);
      break;
    case IDC_MONITOR_OVERRIDE: {
      const bool checked = p.controls.IsButtonChecked(c.window, IDC_MONITOR_OVERRIDE);
      // The new override is stored before the driver is queried for rates, and the list is filled
      // last, from the mode's rates after that query.
      WriteDriverValue(p.registry, kOverrideKey, ModeValueName(driver.mode()), checked ? "1" : "");
      QueryRefreshRates(p.driver, driver.mode());
      FillRateList(p, c.window, driver.mode());
      break;
    }
    case IDC_MONITOR_PAD:
      centring_.OnPadClick(p, driver.mode(), pad_.TakeClick());
      break;
    default:
      break;
  }
  return true;
}

}  // namespace kz::cpl
