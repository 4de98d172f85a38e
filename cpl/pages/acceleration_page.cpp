/*
 * Shows driver switches as check boxes and stores them as text values under one driver settings
 * key. A single table drives both directions: starting the page reads each value into its box, and
 * applying writes each box back. The page keeps no copy, so the boxes themselves hold unsaved
 * changes.
 */
#include "cpl/pages/acceleration_page.h"

#include "cpl/driver/driver_registry.h"
#include "cpl/pages/desktop_pages_ids.h"
#include "cpl/pages/page_support.h"
#include "cpl/strings/format_text.h"
#include "cpl/strings/string_ids.h"

namespace kz::cpl {

// Labels and value names are both string-table ids. In the first eleven rows the name is the label
// plus 19 (564 and 583), but the last two rows use adjacent ids (609 and 610), so the name cannot
// be computed from the label.
const AccelerationSwitch kAccelerationSwitches[13] = {
    {IDC_DISABLE_BLT_PORT, 564, 583},       {IDC_DISABLE_CD_CD, 565, 584},
    {IDC_DISABLE_CM_CD, 566, 585},          {IDC_DISABLE_CD_CM, 567, 586},
    {IDC_DISABLE_CD_1M, 568, 587},          {IDC_DISABLE_1M_CD, 569, 588},
    {IDC_DISABLE_POLY_LINE, 570, 589},      {IDC_DISABLE_SCAN_FILL, 571, 590},
    {IDC_DISABLE_SCAN_LINE, 572, 591},      {IDC_DISABLE_INIT_SCAN_LINE, 573, 592},
    {IDC_DISABLE_BUILD_STRING, 574, 593},   {IDC_DISABLE_WRITE_COMBINE, 609, 610},
    {IDC_DISABLE_BRIMLOW, 611, 612},
};

namespace {
constexpr DriverKeyKind kSettingsKey = DriverKeyKind::HwAcceleration;
}  // namespace

bool AccelerationPage::OnInitDialog(PageContext& c, intptr_t) {
  const Platform& p = PlatformOf(c);
  const ControlText texts[] = {{IDC_ACCELERATION_GROUP, str::kAccelerationGroup},
                               {IDC_ACCELERATION_TEXT1, str::kVirtualDesktop},
                               {IDC_ACCELERATION_TEXT2, str::kVirtualResolution}};
  SetControlTexts(p, c.window, texts);
  for (const AccelerationSwitch& s : kAccelerationSwitches) {
    ShowItemText(p, c.window, s.box, s.label);
    const std::string name = LoadText(p, s.valueName);
    // Any nonzero number ticks the box, although applying the page stores only 1 or 0.
    p.controls.CheckButton(c.window, s.box, ReadDriverInt(p.registry, kSettingsKey, name) != 0);
  }
  return true;
}

bool AccelerationPage::OnSetActive(PageContext& c) {
  c.module.SetActivePage(PageKind::HardwareAcceleration);
  return true;
}

bool AccelerationPage::OnApply(PageContext& c) {
  const Platform& p = PlatformOf(c);
  for (const AccelerationSwitch& s : kAccelerationSwitches) {
    const std::string name = LoadText(p, s.valueName);
    if (name.empty()) continue;  // a value without a name is never written
    // A cleared box is stored as "0"; its value is not deleted.
    WriteDriverValue(p.registry, kSettingsKey, name,
                     FormatText("%d", p.controls.IsButtonChecked(c.window, s.box) ? 1 : 0));
  }
  return true;
}

}  // namespace kz::cpl
