/*
 * Fills the card-information page from the display driver, the registry and the module's
 * correction flags. Starting the page sets the fixed labels and registers its window; activation,
 * painting and display changes all go through Fill, which asks the driver again and rewrites each
 * value. The page holds no data of its own, so what it shows is as recent as the last Fill.
 * Commands lead to the help file or to the modal performance dialog.
 */
#include "cpl/pages/card_page.h"

#include <string>

#include "cpl/draw/keyed_bitmap.h"
#include "cpl/driver/driver_registry.h"
#include "cpl/pages/card_page_ids.h"
#include "cpl/pages/card_texts.h"
#include "cpl/pages/page_support.h"
#include "cpl/pages/performance_dialog.h"
#include "cpl/strings/string_ids.h"

namespace kz::cpl {
namespace {

constexpr ControlText kLabels[] = {
    {IDC_CARD_DRIVER_GROUP, str::kDriverInformation},
    {IDC_CARD_DRIVER_VERSION_LABEL, str::kDriverVersionLabel},
    {IDC_CARD_COLORS_LABEL, str::kColorsLabel},
    {IDC_CARD_RESOLUTION_LABEL, str::kResolutionLabel},
    {IDC_CARD_EXTENSION_VERSION_LABEL, str::kExtensionVersionLabel},
    {IDC_CARD_LIBRARY_VERSION_LABEL, str::kLibraryVersionLabel},
    {IDC_CARD_REFRESH_LABEL, str::kRefreshRateLabel},
    {IDC_CARD_MEMORY_LABEL, str::kMemorySizeLabel},
    {IDC_CARD_BIOS_LABEL, str::kBiosVersionLabel},
    {IDC_CARD_MANUFACTURER_LABEL, str::kManufacturerLabel},
    {IDC_CARD_FEATURES_GROUP, str::kFeatures},
    {IDC_CARD_GAMMA_LABEL, str::kDesktopGammaLabel},
    {IDC_CARD_CHROMA_LABEL, str::kVideoChromaLabel},
    {IDC_CARD_TV_GROUP, str::kTvFeaturesGroup},
    {IDC_CARD_TV_MONITOR_LABEL, str::kTvMonitorLabel},
    {IDC_CARD_TV_STATE_LABEL, str::kTvFeaturesLabel},
    {IDC_CARD_HELP, str::kHelp},
};

}  // namespace

// The driver's records are read through references, so each query has to run before its record is
// used: CollectBoardInfo before board(), and QueryTvStatus before tv(). Fill does not call
// RefreshDisplayMode itself; OnSetActive does that first.
void CardPage::Fill(PageContext& c) {
  const Platform& p = PlatformOf(c);
  DisplayDriver& driver = c.module.driver();
  const WindowHandle w = c.window;
  DialogControls& controls = p.controls;

  driver.CollectBoardInfo();
  const BoardInfo& board = driver.board();
  const DisplayMode& mode = driver.mode();
  controls.SetItemText(w, IDC_CARD_DRIVER_VERSION, DriverVersionText(board.driverVersion));
  controls.SetItemText(w, IDC_CARD_EXTENSION_VERSION, ShortVersionText(board.extensionVersion));
  controls.SetItemText(w, IDC_CARD_LIBRARY_VERSION, ShortVersionText(board.libraryVersion));
  ShowItemText(p, w, IDC_CARD_COLORS, ColourTextId(mode.bitsPerPixel));
  controls.SetItemText(w, IDC_CARD_RESOLUTION, ResolutionText(mode.width, mode.height));
  ShowItemText(p, w, IDC_CARD_TITLE_GROUP, CardTitleId(board.deviceId, board.addInPresent));

  // A manufacturer that is not stored leaves the line empty.
  std::string manufacturer;
  // The full stop is added only when the value was read, so a missing manufacturer gives an empty
  // line and not a lone ".".
  if (ReadExistingProductValue(p.registry, "Mfg", manufacturer)) manufacturer += '.';
  controls.SetItemText(w, IDC_CARD_MANUFACTURER, manufacturer);

  // A memory size outside the table leaves the line empty.
  const auto memory = MemoryTextId(board.memorySize);
  controls.SetItemText(w, IDC_CARD_MEMORY, memory ? LoadText(p, *memory) : std::string());
  controls.SetItemText(w, IDC_CARD_BIOS, BiosVersionText(board.biosVersion));
  // The depth is passed along with the flag because at 8 bits per pixel or less the line reads as
  // not available, whatever the flag says.
  ShowItemText(p, w, IDC_CARD_GAMMA, CorrectionStateId(mode.bitsPerPixel, c.module.GammaOn()));
  ShowItemText(p, w, IDC_CARD_CHROMA, CorrectionStateId(mode.bitsPerPixel, c.module.ChromaOn()));
  controls.SetItemText(w, IDC_CARD_REFRESH, RefreshRateText(mode.refreshRate));

  driver.QueryTvStatus();
  ShowItemText(p, w, IDC_CARD_TV_MONITOR, TvOutputTextId(driver.tv()));
  ShowItemText(p, w, IDC_CARD_TV_STATE, TvStateTextId(driver.tv()));
}

bool CardPage::OnInitDialog(PageContext& c, intptr_t parameter) {
  const Platform& p = PlatformOf(c);
  // Keeps the start parameter with the window, where later code can fetch it through GetUserData.
  p.controls.SetUserData(c.window, parameter);
  SetControlTexts(p, c.window, kLabels);
  c.module.SetPageWindow(PageKind::CardInformation, c.window);
  return true;
}

bool CardPage::OnPaint(PageContext& c) {
  Drawing& drawing = PlatformOf(c).drawing;
  // BeginPaint also marks the window as painted. Without it, and the matching EndPaint below, the
  // platform would keep sending paint messages.
  const DeviceContext dc = drawing.BeginPaint(c.window);
  Fill(c);
  // Pixels of the light grey key colour are left out, so the dialog's background shows around the
  // picture.
  DrawBitmapKeyed(drawing, c.window, dc, IDB_CARD_PICTURE, IDC_CARD_PICTURE, kKeyLightGrey);
  drawing.EndPaint(c.window);
  return true;
}

bool CardPage::OnSetActive(PageContext& c) {
  // The mode may have changed while another page was in front, so it is refreshed before Fill
  // reads depth, resolution and rate.
  c.module.driver().RefreshDisplayMode();
  Fill(c);
  c.module.SetActivePage(PageKind::CardInformation);
  return true;
}

bool CardPage::OnDisplayChange(PageContext& c) {
  Fill(c);
  // Carries out a pending repaint at once instead of leaving it until the message queue is empty.
  PlatformOf(c).controls.UpdateWindow(c.window);
  return true;
}

bool CardPage::OnCommand(PageContext& c, int32_t id, int32_t) {
  const Platform& p = PlatformOf(c);
  if (id == IDC_CARD_HELP) {
    p.ui.WinHelp(c.window, kHelpFile, HELP_CONTENTS, 0);
  } else if (id == IDC_CARD_PERFORMANCE) {
    // The handler can live on the stack because RunModal returns only after the dialog has ended.
    PerformanceDialog dialog;
    p.controls.RunModal(IDD_PERFORMANCE, c.window, dialog);
  }
  return true;
}

}  // namespace kz::cpl
