// The card-information page (page-table row 0): driver, extension and 3D-library versions,
// colour depth, resolution, refresh rate, memory, BIOS version, manufacturer, the gamma and
// chroma states and the TV output, all read again on every paint. It opens the help file and
// the performance dialog.
#pragma once

#include "cpl/frame/page_handler.h"

namespace kz::cpl {

class CardPage final : public PageHandler {
 public:
  bool OnInitDialog(PageContext& c, intptr_t parameter) override;
  bool OnPaint(PageContext& c) override;
  bool OnSetActive(PageContext& c) override;
  bool OnDisplayChange(PageContext& c) override;
  bool OnCommand(PageContext& c, int32_t id, int32_t code) override;

  // The fill routine: the board information and the TV status asked again, every value shown.
  static void Fill(PageContext& c);
};

}  // namespace kz::cpl
