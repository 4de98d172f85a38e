// The refresh-rate list of the monitor page and the Apply step that stores a new rate for the
// current mode, has the driver set the mode again, and lets the user confirm or revert it.
#pragma once

#include <cstdint>
#include <string>

#include "cpl/driver/display_driver.h"
#include "cpl/platform/platform.h"

namespace kz::cpl {

// "Interlaced" for 43, else "%u hz".
std::string RateEntryText(uint16_t rate);

// Empties the list and adds the rates of the mode's list, each with its rate as item data;
// the entry of the current rate is selected.
void FillRateList(const Platform& p, WindowHandle page, const DisplayMode& mode);

// Apply of the refresh rate: the selected rate, when it differs from the stored one, is stored
// and announced (with the override's warning when `overrideChecked`), the mode is set again and
// the user confirms it or the old rate comes back. Without a selection nothing is stored and no
// mode is set. The display mode is read again at the end.
void ApplyRefreshRate(const Platform& p, DisplayDriver& driver, WindowHandle page,
                      bool overrideChecked);

}  // namespace kz::cpl
