// The monitor-control page (page-table row 1): the refresh rate of the current mode, chosen from
// the driver's rates and confirmed or reverted on Apply; the override of the monitor's limits,
// stored at once; and the screen-centring pad.
#pragma once

#include <string_view>

#include "cpl/centring/centring_pad.h"
#include "cpl/centring/screen_centring.h"
#include "cpl/frame/page_handler.h"
#include "cpl/pages/monitor_page_ids.h"

namespace kz::cpl {

inline constexpr std::string_view kMonitorHelpFile = "QVRX.hlp";

class MonitorPage final : public PageHandler {
 public:
  bool OnInitDialog(PageContext& c, intptr_t parameter) override;
  bool OnPaint(PageContext& c) override;
  bool OnDrawItem(PageContext& c, const DrawItem& item) override;
  bool OnSetActive(PageContext& c) override;
  bool OnApply(PageContext& c) override;
  bool OnReset(PageContext& c) override;
  bool OnNotify(PageContext&, int32_t) override { return true; }
  bool OnDisplayChange(PageContext& c) override;
  bool OnCommand(PageContext& c, int32_t id, int32_t code) override;
  bool OnDestroy(PageContext&) override { return true; }

  const ScreenCentring& centring() const { return centring_; }

 private:
  // Reads the override of the current mode and shows it in the check box.
  void ReadOverride(PageContext& c);
  void ShowResolution(PageContext& c);

  ScreenCentring centring_;
  CentringPad pad_{IDC_MONITOR_PAD};
  int32_t overrideAtOpening_ = 0;
};

}  // namespace kz::cpl
