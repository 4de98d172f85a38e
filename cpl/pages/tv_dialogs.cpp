/*
 * Lets the user adjust TV encoder registers and see the result while the dialog is still open. The
 * base class handles the window messages and calls the derived dialog's steps: Start reads the
 * registers and remembers them, choices and scrolling write new values straight to the encoder,
 * Confirm stores the current values in the registry, and Revert writes the remembered ones back.
 * Start therefore has to run before the other steps. The trackbar dialog takes its register, range
 * and value name from a setting, so fine tuning and contrast share its code.
 */
#include "cpl/pages/tv_dialogs.h"

#include <algorithm>

#include "cpl/draw/keyed_bitmap.h"
#include "cpl/driver/driver_registry.h"
#include "cpl/driver/escape_commands.h"
#include "cpl/pages/page_support.h"
#include "cpl/pages/tv_page_ids.h"
#include "cpl/strings/format_text.h"
#include "cpl/strings/string_ids.h"

namespace kz::cpl {
namespace {

constexpr DriverKeyKind kTvKey = DriverKeyKind::TvFeatures;
constexpr uint16_t kSharpnessRegister = 2;
constexpr uint16_t kEnhancedTextRegister = 8;
// kSVideoClear covers the kSVideo bit and the bit above it, so switching S-Video to High also
// leaves that upper bit at 0.
constexpr uint8_t kComposite = 0x01, kSVideo = 0x02, kSVideoClear = 0x06, kEnhanced = 0x80;

constexpr ControlText kSharpnessTexts[] = {
    {IDC_SHARPNESS_EDGE_GROUP, str::kEdgeSharpnessBoost},
    {IDC_SHARPNESS_LOW, str::kLow},
    {IDC_SHARPNESS_HIGH, str::kHigh},
    {IDC_SHARPNESS_TEXT_GROUP, str::kEnhancedText},
    {IDC_SHARPNESS_TEXT_ON, str::kOn},
    {IDC_SHARPNESS_TEXT_OFF, str::kOff},
};

// Values are stored in hexadecimal without a prefix, so 61 is written as "3D"; whatever reads them
// must parse them that way.
void StoreTvValue(const Platform& p, std::string_view name, uint32_t value) {
  WriteDriverValue(p.registry, kTvKey, name, FormatText("%X", static_cast<unsigned>(value)));
}

}  // namespace

bool TvAdjustmentDialog::OnInitDialog(PageContext& c, intptr_t) {
  const Platform& p = PlatformOf(c);
  p.controls.SetWindowText(c.window, LoadText(p, layout_.caption));
  // The table is built at run time because the OK and Default ids come from the layout of the
  // dialog at hand, while Cancel has one id for all.
  const ControlText buttons[] = {{layout_.ok, str::kOkButton},
                                 {IDC_TV_DIALOG_CANCEL, str::kCancelButton},
                                 {layout_.defaults, str::kDefaultButton}};
  SetControlTexts(p, c.window, buttons);
  Start(c);
  return true;
}

bool TvAdjustmentDialog::OnPaint(PageContext& c) {
  PaintPicture(PlatformOf(c), c.window, layout_.bitmap, layout_.picture, kKeyRed);
  return true;
}

bool TvAdjustmentDialog::OnCommand(PageContext& c, int32_t id, int32_t) {
  DialogControls& controls = PlatformOf(c).controls;
  if (id == layout_.ok) {
    Confirm(c);
    controls.EndDialog(c.window, IDOK);
  } else if (id == IDC_TV_DIALOG_CANCEL || id == IDCANCEL) {  // IDCANCEL: the Esc key
    Cancel(c);
  } else if (id == layout_.defaults) {
    Defaults(c);
  } else {
    // The shared buttons are tested first; other ids go to the derived dialog, whose false result
    // means the command was not handled.
    return Choose(c, id);
  }
  return true;
}

bool TvAdjustmentDialog::OnClose(PageContext& c) {
  Cancel(c);  // the title bar's close button
  return true;
}

// The Cancel button, Esc and the close button all come through here, so none of them can end the
// dialog without the registers being written back.
void TvAdjustmentDialog::Cancel(PageContext& c) {
  Revert(c);
  PlatformOf(c).controls.EndDialog(c.window, IDCANCEL);
}

SharpnessDialog::SharpnessDialog()
    : TvAdjustmentDialog({str::kSharpness, IDC_SHARPNESS_PICTURE, IDB_SHARPNESS_PICTURE,
                          IDC_SHARPNESS_OK, IDC_SHARPNESS_DEFAULT}) {}

void SharpnessDialog::Start(PageContext& c) {
  const Platform& p = PlatformOf(c);
  SetControlTexts(p, c.window, kSharpnessTexts);
  sharpness_ = sharpnessOpened_ = ReadTvRegister(p.driver, kSharpnessRegister);
  enhancedText_ = enhancedTextOpened_ = ReadTvRegister(p.driver, kEnhancedTextRegister);
  const TvStatus& tv = c.module.driver().tv();
  // Composite wins when both outputs report 1. The result is 1 for composite, 2 for S-Video and 0
  // for neither, in which case the Low and High buttons write nothing.
  output_ = tv.composite == 1 ? 1 : tv.sVideo == 1 ? 2 : 0;
  // Either output's bit shows as High, whichever output is in use.
  p.controls.CheckRadioButton(c.window, IDC_SHARPNESS_LOW, IDC_SHARPNESS_HIGH,
                              sharpness_ & (kComposite | kSVideo) ? IDC_SHARPNESS_HIGH
                                                                  : IDC_SHARPNESS_LOW);
  p.controls.CheckRadioButton(c.window, IDC_SHARPNESS_TEXT_ON, IDC_SHARPNESS_TEXT_OFF,
                              enhancedText_ & kEnhanced ? IDC_SHARPNESS_TEXT_ON
                                                        : IDC_SHARPNESS_TEXT_OFF);
}

// Reads the register afresh, so bits outside the two masks keep their present value. High on
// S-Video with the register at 0x15: clearing 0x06 leaves 0x11, and setting 0x02 gives 0x13. Bits
// are cleared before they are set, so a bit in both masks ends as 1.
void SharpnessDialog::ChangeSharpness(PageContext& c, uint8_t clear, uint8_t set) {
  DriverChannel& driver = PlatformOf(c).driver;
  sharpness_ = static_cast<uint8_t>((ReadTvRegister(driver, kSharpnessRegister) & ~clear) | set);
  WriteTvRegister(driver, kSharpnessRegister, sharpness_);
}

void SharpnessDialog::ChangeEnhancedText(PageContext& c, bool on) {
  DriverChannel& driver = PlatformOf(c).driver;
  const uint8_t now = ReadTvRegister(driver, kEnhancedTextRegister);
  // Just the top bit changes: 0x05 becomes 0x85 when switched on, and 0x85 becomes 0x05 when
  // switched off.
  enhancedText_ = static_cast<uint8_t>(on ? now | kEnhanced : now & ~kEnhanced);
  WriteTvRegister(driver, kEnhancedTextRegister, enhancedText_);
}

bool SharpnessDialog::Choose(PageContext& c, int32_t id) {
  switch (id) {
    case IDC_SHARPNESS_LOW:
      if (output_ == 1) ChangeSharpness(c, kComposite, 0);
      if (output_ == 2) ChangeSharpness(c, kSVideo, 0);
      return true;
    case IDC_SHARPNESS_HIGH:
      if (output_ == 1) ChangeSharpness(c, 0, kComposite);
      if (output_ == 2) {
        ChangeSharpness(c, kSVideoClear, kSVideo);
        PlatformOf(c).controls.CheckRadioButton(c.window, IDC_SHARPNESS_TEXT_ON,
                                                IDC_SHARPNESS_TEXT_OFF, IDC_SHARPNESS_TEXT_OFF);
      }
      return true;
    case IDC_SHARPNESS_TEXT_ON:
    case IDC_SHARPNESS_TEXT_OFF:
      ChangeEnhancedText(c, id == IDC_SHARPNESS_TEXT_ON);
      return true;
    default:
      return false;
  }
}

void SharpnessDialog::Defaults(PageContext& c) {
  const Platform& p = PlatformOf(c);
  sharpness_ = 0;
  p.controls.CheckRadioButton(c.window, IDC_SHARPNESS_LOW, IDC_SHARPNESS_HIGH, IDC_SHARPNESS_LOW);
  p.controls.CheckRadioButton(c.window, IDC_SHARPNESS_TEXT_ON, IDC_SHARPNESS_TEXT_OFF,
                              IDC_SHARPNESS_TEXT_OFF);
  WriteTvRegister(p.driver, kSharpnessRegister, 0);
}

void SharpnessDialog::Confirm(PageContext& c) {
  const Platform& p = PlatformOf(c);
  StoreTvValue(p, "Sharpness", sharpness_);
  // Sharpness is stored as the whole register byte, but here only the top bit is kept, so 0x85 is
  // stored as 1.
  StoreTvValue(p, "Enhanced Text", (enhancedText_ >> 7) & 1);
}

// Whole bytes go back, whether or not a choice was made, which also restores the bits that the
// buttons don't touch.
void SharpnessDialog::Revert(PageContext& c) {
  DriverChannel& driver = PlatformOf(c).driver;
  WriteTvRegister(driver, kSharpnessRegister, sharpnessOpened_);
  WriteTvRegister(driver, kEnhancedTextRegister, enhancedTextOpened_);
}

// The entries are positional. After the trackbar id come the register, the lowest and highest
// value, the tick spacing and the default, then the registry value name and whether the bar is set
// again after a scroll.
const TrackbarSetting kFineTuningDialog = {
    {str::kFineTuning, IDC_FINE_TUNING_PICTURE, IDB_FINE_TUNING_PICTURE, IDC_FINE_TUNING_OK,
     IDC_FINE_TUNING_DEFAULT},
    IDC_FINE_TUNING_TRACKBAR, 3, 0, 15, 1, 0, "Fine Tuning", true};

// The default of 61 lies inside 51 to 100, so the clamp in Set leaves it as it is.
const TrackbarSetting kContrastDialog = {
    {str::kContrast, IDC_CONTRAST_PICTURE, IDB_CONTRAST_PICTURE, IDC_CONTRAST_OK,
     IDC_CONTRAST_DEFAULT},
    IDC_CONTRAST_TRACKBAR, 4, 51, 100, 5, 61, "Contrast", false};

void TrackbarDialog::Start(PageContext& c) {
  const Platform& p = PlatformOf(c);
  current_ = opened_ = ReadTvRegister(p.driver, setting_.reg);
  // The range is set before the position, because a trackbar forces a position into the range it
  // has at that moment. Opening the dialog only reads the register and writes nothing to it.
  p.controls.TrackbarSetRange(c.window, setting_.trackbar, setting_.min, setting_.max);
  p.controls.TrackbarSetTicFrequency(c.window, setting_.trackbar, setting_.ticEvery);
  p.controls.TrackbarSetPosition(c.window, setting_.trackbar, current_);
}

// Scrolling and Default both pass through here, so the clamp covers both: at 100 on the contrast
// bar, one line down asks for 101 and stays at 100. Both settings' ranges fit in a byte, so the
// cast loses nothing.
void TrackbarDialog::Set(PageContext& c, int32_t value) {
  const Platform& p = PlatformOf(c);
  current_ = std::clamp(value, setting_.min, setting_.max);
  WriteTvRegister(p.driver, setting_.reg, static_cast<uint8_t>(current_));
}

bool TrackbarDialog::OnScroll(PageContext& c, const ScrollEvent& event) {
  DialogControls& controls = PlatformOf(c).controls;
  int32_t value = 0;
  switch (event.code) {
    case TB_LINEUP: value = current_ - 1; break;
    case TB_LINEDOWN: value = current_ + 1; break;
    case TB_TOP: value = setting_.min; break;
    case TB_BOTTOM: value = setting_.max; break;
    case TB_PAGEUP:
    // The bar has already moved itself by the time a page message arrives, so its position is read
    // from the control.
    case TB_PAGEDOWN: value = controls.TrackbarGetPosition(c.window, setting_.trackbar); break;
    case TB_THUMBPOSITION:
    // Windows sends a position with the two thumb codes only, which is why the other cases don't
    // use the event's.
    case TB_THUMBTRACK: value = event.position; break;
    // The end-of-track message lands here, so releasing the bar causes no further register write.
    default: return false;
  }
  Set(c, value);
  // Shows the clamped value on the bar; fine tuning asks for this, contrast does not.
  if (setting_.followPosition) controls.TrackbarSetPosition(c.window, setting_.trackbar, current_);
  return true;
}

void TrackbarDialog::Defaults(PageContext& c) {
  PlatformOf(c).controls.TrackbarSetPosition(c.window, setting_.trackbar, setting_.defaultValue);
  // Moving the bar from code sends no scroll message, so the register has to be written
  // separately.
  Set(c, setting_.defaultValue);
}

void TrackbarDialog::Confirm(PageContext& c) {
  // Without a scroll or Default, this stores the value read when the dialog opened.
  StoreTvValue(PlatformOf(c), setting_.valueName, static_cast<uint32_t>(current_));
}

void TrackbarDialog::Revert(PageContext& c) {
  WriteTvRegister(PlatformOf(c).driver, setting_.reg, static_cast<uint8_t>(opened_));
}

}  // namespace kz::cpl
