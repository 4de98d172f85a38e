// The desktop-gamma page (page-table row 2, dialog 175) and the video-chroma page (row 3, dialog
// 180): one page with a selector. Above 8 bits per pixel it rewrites its palette of the display
// controller from brightness and contrast levels per channel, or from a straight transfer line
// per channel dragged in a small editor with undo and redo; Apply stores the settings and tells
// every top-level window. The gamma page also probes the screen's colours under the mouse. This
// edition creates neither page.
#pragma once

#include <cstdint>

#include "cpl/correction/correction_settings.h"
#include "cpl/correction/curve_editor.h"
#include "cpl/frame/page_handler.h"
#include "cpl/frame/page_table.h"
#include "cpl/palette/palette_library.h"

namespace kz::cpl {

inline constexpr uint32_t kBroadcastTimeoutMs = 2000;

class CorrectionPage final : public PageHandler {
 public:
  explicit CorrectionPage(Correction which) : which_(which) {}

  bool OnInitDialog(PageContext& c, intptr_t parameter) override;
  bool OnPaint(PageContext& c) override;
  bool OnSetActive(PageContext& c) override;
  bool OnApply(PageContext& c) override;
  bool OnReset(PageContext& c) override;
  bool OnNotify(PageContext&, int32_t) override { return true; }
  bool OnCommand(PageContext& c, int32_t id, int32_t code) override;
  bool OnScroll(PageContext& c, const ScrollEvent& event) override;
  bool OnMouse(PageContext& c, const MouseEvent& event) override;
  bool OnDisplayChange(PageContext& c) override;

  const CurveEditor& editor() const { return editor_; }

 private:
  size_t page() const { return static_cast<size_t>(which_); }
  PageKind kind() const;
  CorrectionSettings& settings(PageContext& c);
  CorrectionLevels& levels(PageContext& c);
  ChannelLines& lines(PageContext& c);
  const CurveBox& box(PageContext& c);
  bool Rewrites(PageContext& c);  // above 8 bits per pixel

  void Reinitialise(PageContext& c);
  void Fill(PageContext& c);
  void EnableControls(PageContext& c);
  void ShowLevel(PageContext& c);
  // The level of the channel in the level mode (all three for RGB, each kept within -64 to 64)
  // moved by `step`, or set to `to`; the palette is rebuilt.
  void ChangeLevels(PageContext& c, int32_t step, std::optional<int32_t> to = std::nullopt);
  int32_t Level(PageContext& c);
  void ApplyLevels(PageContext& c);
  void ApplyCurve(PageContext& c);
  void SwitchOn(PageContext& c, bool on);
  void AfterHistory(PageContext& c, std::optional<HistoryAction> action);
  void Probe(PageContext& c);
  void ShowProbe(PageContext& c, Point at);

  Correction which_;
  CurveEditor editor_;
  bool writingEdit_ = false;
};

}  // namespace kz::cpl
