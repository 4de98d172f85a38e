// The performance dialog of the card-information page (dialog 265): PCI retries
// ("EnableFIFOWaits"), stored on OK with "DisableCacheControl", and full-screen 3D at 60 Hz
// ("FullScreen3DOverride"), which takes effect at once. A changed setting asks whether to
// restart the computer.
#pragma once

#include <cstdint>
#include <string_view>

#include "cpl/frame/page_handler.h"

namespace kz::cpl {

inline constexpr std::string_view kRestartQuestion =
    "You must restart your computer before the new settings will take effect.\n\n"
    "Do you want to restart your conputer now?";
inline constexpr std::string_view kRestartCaption = "System Settings Change";

class PerformanceDialog final : public PageHandler {
 public:
  bool OnInitDialog(PageContext& c, intptr_t parameter) override;
  bool OnPaint(PageContext& c) override;
  bool OnCommand(PageContext& c, int32_t id, int32_t code) override;
  bool OnClose(PageContext& c) override;

 private:
  // Sets or deletes "FullScreen3DOverride"; the state and the box then show what is stored.
  void StoreOverride(PageContext& c, bool on);
  void Ok(PageContext& c);

  int32_t fifoWaitsOpened_ = 0;
  int32_t fifoWaits_ = 0;
  int32_t cacheControlOpened_ = 0;
  int32_t cacheControl_ = 0;
  bool override3d_ = false;
};

}  // namespace kz::cpl
