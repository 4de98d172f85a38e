#include "cpl/pages/refresh_rates.h"

#include <limits>
#include <optional>

#include "cpl/driver/driver_registry.h"
#include "cpl/driver/escape_commands.h"
#include "cpl/driver/strict_parse.h"
#include "cpl/pages/monitor_page_ids.h"
#include "cpl/pages/page_support.h"
#include "cpl/strings/format_text.h"
#include "cpl/strings/string_ids.h"

namespace kz::cpl {
namespace {

constexpr DriverKeyKind kRatesKey = DriverKeyKind::CurrentRefreshRates;
constexpr size_t kBoxTextSize = 200;       // the warnings and the caption
constexpr size_t kOverrideTextSize = 300;  // the override's warning

void StoreRate(const Platform& p, const std::string& name, int32_t rate) {
  WriteDriverValue(p.registry, kRatesKey, name, FormatText("%d", rate));
}

// What "Current Refresh Rates" held for the mode before Apply: its text, or none.
struct StoredRate {
  std::optional<std::string> text;
  int32_t rate = 0;  // its decimal value; 0 when none is stored or it does not read
};

StoredRate ReadStoredRate(const Platform& p, const std::string& name) {
  StoredRate stored;
  std::string text;
  if (ReadDriverValue(p.registry, kRatesKey, name, text)) {
    stored.rate = ParseDecimal(text, std::numeric_limits<int32_t>::min(),
                               std::numeric_limits<int32_t>::max())
                      .value_or(0);
    stored.text = std::move(text);
  }
  return stored;
}

// The value as it was before Apply: its text written back, or deleted when there was none (a
// "0" would have the driver set 0 Hz).
void RestoreRate(const Platform& p, const std::string& name, const StoredRate& old) {
  if (old.text)
    WriteDriverValue(p.registry, kRatesKey, name, *old.text);
  else
    DeleteDriverValue(p.registry, kRatesKey, name);
}

// The first entry whose rate is `rate`, or -1.
int32_t FindRate(const Platform& p, WindowHandle page, int32_t rate) {
  const int32_t count = p.controls.ComboCount(page, IDC_MONITOR_RATES);
  for (int32_t i = 0; i < count; ++i)
    if (static_cast<int32_t>(p.controls.ComboGetItemData(page, IDC_MONITOR_RATES, i)) == rate)
      return i;
  return -1;
}

}  // namespace

std::string RateEntryText(uint16_t rate) {
  if (rate == DisplayMode::kInterlaced) return "Interlaced";
  return FormatText("%u hz", static_cast<unsigned>(rate));
}

void FillRateList(const Platform& p, WindowHandle page, const DisplayMode& mode) {
  DialogControls& controls = p.controls;
  controls.ComboReset(page, IDC_MONITOR_RATES);
  for (size_t i = 0; i < mode.rates.Count(); ++i) {
    const uint16_t rate = mode.rates.entries[i];
    const int32_t index = controls.ComboAddString(page, IDC_MONITOR_RATES, RateEntryText(rate));
    controls.ComboSetItemData(page, IDC_MONITOR_RATES, index, rate);
    if (rate == mode.refreshRate) controls.ComboSetSelection(page, IDC_MONITOR_RATES, index);
  }
}

void ApplyRefreshRate(const Platform& p, DisplayDriver& driver, WindowHandle page,
                      bool overrideChecked) {
  const std::string name = ModeValueName(driver.mode());
  const StoredRate old = ReadStoredRate(p, name);
  const int32_t selected = p.controls.ComboGetSelection(page, IDC_MONITOR_RATES);
  if (selected >= 0) {
    const auto rate =
        static_cast<int32_t>(p.controls.ComboGetItemData(page, IDC_MONITOR_RATES, selected));
    p.controls.ComboSetSelection(page, IDC_MONITOR_RATES, selected);
    if (rate != old.rate) {
      StoreRate(p, name, rate);
      const std::string caption = LoadText(p, str::kMonitorPageTitle, kBoxTextSize);
      int32_t answer = IDOK;
      if (overrideChecked) {
        answer = p.ui.MessageBox(page, LoadText(p, str::kOverrideWarning, kOverrideTextSize),
                                 caption, MB_OKCANCEL | MB_ICONINFORMATION);
      } else {
        p.ui.MessageBox(page, LoadText(p, str::kNewRatesWarning, kBoxTextSize), caption,
                        MB_OK | MB_ICONINFORMATION);
      }
      if (answer != IDOK) {
        RestoreRate(p, name, old);  // the mode was not set with the new rate
      } else {
        DriverSetMode(p.driver, kSetModeAgain);
        if (p.ui.MessageBox(page, LoadText(p, str::kNewRatesConfirm, kBoxTextSize), caption,
                            MB_OKCANCEL | MB_ICONINFORMATION) != IDOK) {
          p.controls.ComboSetSelection(page, IDC_MONITOR_RATES, FindRate(p, page, old.rate));
          RestoreRate(p, name, old);
          // The mode runs the new rate: set again, it takes what is stored now (with no stored
          // rate, the driver's own choice, as before Apply).
          DriverSetMode(p.driver, kSetModeAgain);
        }
      }
    }
  }
  driver.RefreshDisplayMode();
}

}  // namespace kz::cpl
