// The pages the extension knows: seven rows of a dialog template and the page's procedure (its
// handler). This edition creates the pages of rows 0, 1 and 6 only; the other rows stay in the
// table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "cpl/frame/page_handler.h"

namespace kz::cpl {

// The page that was last made active, and the index of `PageWindows`.
enum class PageKind : uint32_t {
  CardInformation = 0,
  MonitorControl = 1,
  DesktopGamma = 2,
  VideoChroma = 3,
  HardwareAcceleration = 4,
  VirtualDesktop = 5,
  None = 6,
  TvOutput = 7,
};
inline constexpr size_t kPageKindCount = 8;

struct PageRow {
  uint16_t dialogId;
  PageKind kind;
  std::unique_ptr<PageHandler> (*makeHandler)();
};

inline constexpr size_t kPageRows = 7;
inline constexpr size_t kCardPageRow = 0;
inline constexpr size_t kMonitorPageRow = 1;
inline constexpr size_t kTvPageRow = 6;

const std::array<PageRow, kPageRows>& PageTable();

}  // namespace kz::cpl
