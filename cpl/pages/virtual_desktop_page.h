// The virtual-desktop page (page-table row 4, dialog 103): a desktop larger than the screen, one
// of the six virtual resolutions up to the current mode's, chosen with a trackbar and stored as
// "VisibleResolution" in the driver's velran.ini. This edition does not create the page.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "cpl/frame/page_handler.h"

namespace kz::cpl {

inline constexpr std::array<std::string_view, 6> kVirtualResolutions = {
    "640x480", "800x600", "1024x768", "1152x864", "1280x1024", "1600x1200"};
inline constexpr std::array<int32_t, 6> kVirtualWidths = {640, 800, 1024, 1152, 1280, 1600};
inline constexpr std::string_view kVisibleResolutionKey = "VisibleResolution";
inline constexpr std::string_view kDriverIniSection = "Veloran";

// The index of a virtual resolution's name, without regard to case; -1 when none.
int32_t VirtualResolutionIndex(std::string_view name);

class VirtualDesktopPage final : public PageHandler {
 public:
  bool OnInitDialog(PageContext& c, intptr_t parameter) override;
  bool OnPaint(PageContext& c) override;
  bool OnSetActive(PageContext& c) override;
  bool OnApply(PageContext& c) override;
  bool OnReset(PageContext& c) override;
  bool OnNotify(PageContext&, int32_t) override { return true; }
  bool OnCommand(PageContext& c, int32_t id, int32_t code) override;
  bool OnScroll(PageContext& c, const ScrollEvent& event) override;
  bool OnDisplayChange(PageContext& c) override;

  int32_t current() const { return current_; }
  int32_t kept() const { return kept_; }
  bool enabled() const { return enabled_; }

 private:
  void SetUp(PageContext& c);
  void SetUpIfModeChanged(PageContext& c);
  void ShowText(PageContext& c);
  void Write(PageContext& c, int32_t index);

  int32_t kept_ = -1;
  int32_t current_ = -1;
  bool enabled_ = false;
  uint32_t setUpFor_ = 0;
};

}  // namespace kz::cpl
