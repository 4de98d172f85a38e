/*
 * Runs a dialog whose settings follow two different paths. The 3D override goes to the registry on
 * the click itself and is read back from there. The FIFO and cache values are only changed in
 * memory, next to copies of what was read at the start, and Ok writes them when either differs
 * from its copy. Cancel and the close button just end the dialog, which drops those pending
 * values.
 */
#include "cpl/pages/performance_dialog.h"

#include "cpl/draw/keyed_bitmap.h"
#include "cpl/driver/driver_registry.h"
#include "cpl/pages/card_page_ids.h"
#include "cpl/pages/page_support.h"
#include "cpl/strings/format_text.h"

namespace kz::cpl {
namespace {

constexpr DriverKeyKind kSettingsKey = DriverKeyKind::HwAcceleration;
constexpr std::string_view kFifoWaits = "EnableFIFOWaits";
constexpr std::string_view kCacheControl = "DisableCacheControl";

}  // namespace

bool PerformanceDialog::OnInitDialog(PageContext& c, intptr_t) {
  const Platform& p = PlatformOf(c);
  override3d_ = HasFullScreen3DOverride(p.registry);
  p.controls.CheckButton(c.window, IDC_PERFORMANCE_3D_AT_60, override3d_);
  // The "Opened" copies stay as read for the life of the dialog; Ok needs them to tell whether
  // there is anything to store.
  fifoWaits_ = fifoWaitsOpened_ = ReadDriverInt(p.registry, kSettingsKey, kFifoWaits);
  cacheControl_ = cacheControlOpened_ = ReadDriverInt(p.registry, kSettingsKey, kCacheControl);
  p.controls.CheckButton(c.window, IDC_PERFORMANCE_PCI_RETRIES, fifoWaits_ != 0);
  return true;
}

bool PerformanceDialog::OnPaint(PageContext& c) {
  PaintPicture(PlatformOf(c), c.window, IDB_PERFORMANCE_PICTURE, IDC_PERFORMANCE_PICTURE,
               kKeyLightGrey);
  return true;
}

void PerformanceDialog::StoreOverride(PageContext& c, bool on) {
  const Platform& p = PlatformOf(c);
  if (on)
    SetFullScreen3DOverride(p.registry);
  else
    ClearFullScreen3DOverride(p.registry);
  // The registry is read back instead of trusting `on`, so if the write or delete fails, the flag
  // and the box still show what is really stored.
  override3d_ = HasFullScreen3DOverride(p.registry);
  p.controls.CheckButton(c.window, IDC_PERFORMANCE_3D_AT_60, override3d_);
}

void PerformanceDialog::Ok(PageContext& c) {
  const Platform& p = PlatformOf(c);
  // Clicks that cancel out store nothing and ask nothing: opened at 0, one click gives 1 and a
  // second gives 0 again. Both values are written even if just one changed.
  if (fifoWaits_ != fifoWaitsOpened_ || cacheControl_ != cacheControlOpened_) {
    const bool retries = p.controls.IsButtonChecked(c.window, IDC_PERFORMANCE_PCI_RETRIES);
    WriteDriverValue(p.registry, kSettingsKey, kFifoWaits, FormatText("%d", retries ? 1 : 0));
    WriteDriverValue(p.registry, kSettingsKey, kCacheControl, FormatText("%d", cacheControl_));
    if (p.ui.MessageBox(nullptr, kRestartQuestion, kRestartCaption,
                        MB_YESNO | MB_ICONQUESTION) == IDYES)
      p.ui.EndSession(EWX_REBOOT);
  }
  p.controls.EndDialog(c.window, IDOK);
}

bool PerformanceDialog::OnCommand(PageContext& c, int32_t id, int32_t) {
  const Platform& p = PlatformOf(c);
  switch (id) {
    case IDC_PERFORMANCE_OK:
      Ok(c);
      return true;
    case IDC_PERFORMANCE_CANCEL:
      p.controls.EndDialog(c.window, IDCANCEL);
      return true;
    case IDC_PERFORMANCE_3D_AT_60:
      // The new state is the opposite of the one last read back, not of what the box shows.
      StoreOverride(c, !override3d_);
      return true;
    case IDC_PERFORMANCE_PCI_RETRIES:
      fifoWaits_ = fifoWaits_ ? 0 : 1;
      return true;
    case IDC_PERFORMANCE_DEFAULT:
      fifoWaits_ = 0;
      p.controls.CheckButton(c.window, IDC_PERFORMANCE_PCI_RETRIES, false);
      // No control shows this value; Default is the one command that changes it, and it is stored
      // on OK like the FIFO value.
      cacheControl_ = 0;
      StoreOverride(c, false);
      return true;
    default:
      return false;
  }
}

bool PerformanceDialog::OnClose(PageContext& c) {
  PlatformOf(c).controls.EndDialog(c.window, IDCANCEL);
  return true;
}

}  // namespace kz::cpl
