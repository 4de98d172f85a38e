// The hardware-acceleration page (page-table row 5, dialog 105): thirteen switches that make the
// display driver leave operations to the system, each a check box and a value "%d" under "HW
// Acceleration Settings". This edition does not create the page.
#pragma once

#include <cstdint>

#include "cpl/frame/page_handler.h"

namespace kz::cpl {

// A switch: its check box, the string of its label and the string of its value name.
struct AccelerationSwitch {
  int32_t box;
  uint16_t label;
  uint16_t valueName;
};
extern const AccelerationSwitch kAccelerationSwitches[13];

class AccelerationPage final : public PageHandler {
 public:
  bool OnInitDialog(PageContext& c, intptr_t parameter) override;
  bool OnSetActive(PageContext& c) override;
  bool OnApply(PageContext& c) override;
  bool OnNotify(PageContext&, int32_t) override { return true; }
};

}  // namespace kz::cpl
