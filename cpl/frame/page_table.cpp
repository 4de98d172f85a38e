#include "cpl/frame/page_table.h"

namespace kz::cpl {
namespace {

// Until a page's own procedure is in place, it answers every message with the dialog manager's
// default.
std::unique_ptr<PageHandler> DefaultPage() { return std::make_unique<PageHandler>(); }

}  // namespace

const std::array<PageRow, kPageRows>& PageTable() {
  static const std::array<PageRow, kPageRows> kTable = {{
      {101, PageKind::CardInformation, DefaultPage},
      {102, PageKind::MonitorControl, DefaultPage},
      {175, PageKind::DesktopGamma, DefaultPage},
      {180, PageKind::VideoChroma, DefaultPage},
      {103, PageKind::VirtualDesktop, DefaultPage},
      {105, PageKind::HardwareAcceleration, DefaultPage},
      {204, PageKind::TvOutput, DefaultPage},
  }};
  return kTable;
}

}  // namespace kz::cpl
