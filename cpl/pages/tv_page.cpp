/*
 * Fills the page once from the driver, then acts on each command as it comes. OnInitDialog reads
 * the display mode and the TV status and loads centring_ with the mode text; pad clicks, OnApply
 * and OnReset then work on that same object. The On and Off buttons reach the output straight
 * away, so OnApply and OnReset concern the centring alone. The three adjustment dialogs run
 * modally and store or revert their own values.
 */
#include "cpl/pages/tv_page.h"

#include "cpl/driver/escape_commands.h"
#include "cpl/pages/card_texts.h"
#include "cpl/pages/page_support.h"
#include "cpl/pages/tv_dialogs.h"
#include "cpl/pages/tv_page_ids.h"
#include "cpl/strings/string_ids.h"

namespace kz::cpl {
namespace {

constexpr ControlText kTexts[] = {
    {IDC_TV_CENTRING_GROUP, str::kTvCentering},
    {IDC_TV_ENABLE_GROUP, str::kTvEnable},
    {IDC_TV_ON, str::kOn},
    {IDC_TV_OFF, str::kOff},
    {IDC_TV_TUNING_GROUP, str::kDisplayTuning},
    {IDC_TV_SHARPNESS, str::kSharpnessButton},
    {IDC_TV_FINE_TUNING, str::kFineTuningButton},
    {IDC_TV_CONTRAST, str::kContrastButton},
    {IDC_TV_SETUP_GROUP, str::kTvSetup},
    {IDC_TV_STANDARD_LABEL, str::kTvTypeLabel},
    {IDC_TV_OUTPUT_LABEL, str::kVideoOutputLabel},
    {IDC_TV_MODE_LABEL, str::kDisplayResolutionLabel},
    {IDC_TV_HELP, str::kHelp},
};

// What follows the TV output's switch.
constexpr int32_t kTvControls[] = {IDC_TV_PAD, IDC_TV_SHARPNESS, IDC_TV_FINE_TUNING,
                                   IDC_TV_CONTRAST};
// What a mode too wide for the TV disables.
constexpr int32_t kWideModeControls[] = {IDC_TV_ON,        IDC_TV_OFF,         IDC_TV_PAD,
                                         IDC_TV_SHARPNESS, IDC_TV_FINE_TUNING, IDC_TV_CONTRAST};

}  // namespace

// Shows the status the driver already holds without asking for a new one, so QueryTvStatus has to
// run first. Either output being present counts as a connected TV. Only tvOff == 1 means off and
// only pal == 1 means PAL; other values show as on and as NTSC.
void TvPage::ShowStatus(PageContext& c) {
  const Platform& p = PlatformOf(c);
  const TvStatus& tv = c.module.driver().tv();
  ShowItemText(p, c.window, IDC_TV_OUTPUT, TvOutputTextId(tv));
  if (tv.composite || tv.sVideo) {
    const bool on = tv.tvOff != 1;
    p.controls.CheckRadioButton(c.window, IDC_TV_ON, IDC_TV_OFF, on ? IDC_TV_ON : IDC_TV_OFF);
    EnableItems(p, c.window, kTvControls, on);
    ShowItemText(p, c.window, IDC_TV_STANDARD, tv.pal == 1 ? str::kPal : str::kNtsc);
  } else {
    p.controls.CheckRadioButton(c.window, IDC_TV_ON, IDC_TV_OFF, IDC_TV_OFF);
    ShowItemText(p, c.window, IDC_TV_STANDARD, str::kNotPresent);
  }
}

bool TvPage::OnInitDialog(PageContext& c, intptr_t parameter) {
  const Platform& p = PlatformOf(c);
  DisplayDriver& driver = c.module.driver();
  SetControlTexts(p, c.window, kTexts);
  driver.RefreshDisplayMode();
  // Built after RefreshDisplayMode because both the label and centring_.Load below depend on the
  // mode in force now.
  const std::string modeText = TvModeText(driver.mode());
  if (driver.mode().width > kTvWidestMode) {
    // The output goes off before the status is queried below, since ShowStatus enables the pad and
    // the dialog buttons again if it finds a connected TV switched on.
    SetTvOutput(p.driver, TvSwitch::Off);
    EnableItems(p, c.window, kWideModeControls, false);
  }
  p.controls.SetItemText(c.window, IDC_TV_MODE, modeText);
  p.controls.SetUserData(c.window, parameter);
  driver.QueryTvStatus();
  ShowStatus(c);
  centring_.Load(p, modeText);
  return true;
}

bool TvPage::OnPaint(PageContext& c) {
  PaintNothing(PlatformOf(c), c.window);
  return true;
}

bool TvPage::OnDrawItem(PageContext& c, const DrawItem& item) {
  return pad_.Draw(PlatformOf(c).drawing, c.window, item);
}

bool TvPage::OnApply(PageContext& c) {
  centring_.Apply(PlatformOf(c));
  return true;
}

bool TvPage::OnReset(PageContext& c) {
  centring_.Reset(PlatformOf(c));
  return true;
}

bool TvPage::OnCommand(PageContext& c, int32_t id, int32_t) {
  const Platform& p = PlatformOf(c);
  p.controls.NotifySheetChanged(c.window);
  switch (id) {
    case IDC_TV_HELP:
      p.ui.WinHelp(c.window, kHelpFile, HELP_CONTENTS, 0);
      break;
    case IDC_TV_SHARPNESS: {
      // Nothing is read back from the dialog object: its own OK handling stores the setting, so it
      // can end with this case.
      SharpnessDialog dialog;
      p.controls.RunModal(IDD_TV_SHARPNESS, c.window, dialog);
      break;
    }
    case IDC_TV_FINE_TUNING: {
      TrackbarDialog dialog(kFineTuningDialog);
      p.controls.RunModal(IDD_TV_FINE_TUNING, c.window, dialog);
      break;
    }
    case IDC_TV_CONTRAST: {
      TrackbarDialog dialog(kContrastDialog);
      p.controls.RunModal(IDD_TV_CONTRAST, c.window, dialog);
      break;
    }
    case IDC_TV_ON:
    case IDC_TV_OFF:
      // Takes effect at once, without waiting for OnApply, and OnReset does not undo it.
      SetTvOutput(p.driver, id == IDC_TV_ON ? TvSwitch::On : TvSwitch::Off);
      EnableItems(p, c.window, kTvControls, id == IDC_TV_ON);
      break;
    case IDC_TV_PAD:
      // The command tells only that the pad was pressed; the click itself comes from pad_.
      centring_.OnPadClick(p.driver, pad_.TakeClick());
      break;
    default:
      break;
  }
  return true;
}

}  // namespace kz::cpl
