// The TV-output page (page-table row 6): switches the TV output, shows the detected output and
// TV standard, moves the TV picture with its centring pad, and opens the sharpness, fine-tuning
// and contrast dialogs.
#pragma once

#include "cpl/centring/centring_pad.h"
#include "cpl/frame/page_handler.h"
#include "cpl/pages/tv_centring.h"
#include "cpl/pages/tv_page_ids.h"

namespace kz::cpl {

class TvPage final : public PageHandler {
 public:
  bool OnInitDialog(PageContext& c, intptr_t parameter) override;
  bool OnPaint(PageContext& c) override;
  bool OnDrawItem(PageContext& c, const DrawItem& item) override;
  // Every notification answers TRUE; becoming active changes nothing here.
  bool OnSetActive(PageContext&) override { return true; }
  bool OnApply(PageContext& c) override;
  bool OnReset(PageContext& c) override;
  bool OnNotify(PageContext&, int32_t) override { return true; }
  bool OnCommand(PageContext& c, int32_t id, int32_t code) override;

  const TvCentring& centring() const { return centring_; }

 private:
  void ShowStatus(PageContext& c);

  TvCentring centring_;
  CentringPad pad_{IDC_TV_PAD};
};

}  // namespace kz::cpl
