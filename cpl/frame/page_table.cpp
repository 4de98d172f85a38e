#include "cpl/frame/page_table.h"

#include "cpl/correction/correction_page.h"
#include "cpl/pages/card_page.h"
#include "cpl/pages/monitor_page.h"
#include "cpl/pages/tv_page.h"

namespace kz::cpl {
namespace {

template <class Page>
std::unique_ptr<PageHandler> Make() {
  return std::make_unique<Page>();
}

// The pages this edition never creates answer every message with the dialog manager's default.
std::unique_ptr<PageHandler> DefaultPage() { return std::make_unique<PageHandler>(); }

}  // namespace

const std::array<PageRow, kPageRows>& PageTable() {
  static const std::array<PageRow, kPageRows> kTable = {{
      {101, PageKind::CardInformation, Make<CardPage>},
      {102, PageKind::MonitorControl, Make<MonitorPage>},
      {175, PageKind::DesktopGamma,
       [] { return std::unique_ptr<PageHandler>(new CorrectionPage(Correction::Gamma)); }},
      {180, PageKind::VideoChroma,
       [] { return std::unique_ptr<PageHandler>(new CorrectionPage(Correction::Chroma)); }},
      {103, PageKind::VirtualDesktop, DefaultPage},
      {105, PageKind::HardwareAcceleration, DefaultPage},
      {204, PageKind::TvOutput, Make<TvPage>},
  }};
  return kTable;
}

}  // namespace kz::cpl
