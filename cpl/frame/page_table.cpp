/*
 * Builds the constant table that ties each property page's dialog template and kind to a function
 * that makes its handler. A caller picks a row by index and calls makeHandler, which returns a new
 * handler that the caller owns; building the table creates no page.
 */
#include "cpl/frame/page_table.h"

#include "cpl/correction/correction_page.h"
#include "cpl/pages/acceleration_page.h"
#include "cpl/pages/card_page.h"
#include "cpl/pages/monitor_page.h"
#include "cpl/pages/tv_page.h"
#include "cpl/pages/virtual_desktop_page.h"

namespace kz::cpl {
namespace {

template <class Page>
std::unique_ptr<PageHandler> Make() {
  return std::make_unique<Page>();
}

}  // namespace

const std::array<PageRow, kPageRows>& PageTable() {
  // The row index is not the PageKind value: row 4 holds VirtualDesktop, whose kind is 5. Moving a
  // row breaks kCardPageRow, kMonitorPageRow and kTvPageRow.
  static const std::array<PageRow, kPageRows> kTable = {{
      {101, PageKind::CardInformation, Make<CardPage>},
      {102, PageKind::MonitorControl, Make<MonitorPage>},
      {175, PageKind::DesktopGamma,
       [] { return std::unique_ptr<PageHandler>(new CorrectionPage(Correction::Gamma)); }},
      {180, PageKind::VideoChroma,
       [] { return std::unique_ptr<PageHandler>(new CorrectionPage(Correction::Chroma)); }},
      {103, PageKind::VirtualDesktop, Make<VirtualDesktopPage>},
      {105, PageKind::HardwareAcceleration, Make<AccelerationPage>},
      {204, PageKind::TvOutput, Make<TvPage>},
  }};
  return kTable;
}

}  // namespace kz::cpl
