// The call of slot 45 (HwUpdateColors) as both generations' 8-bit builds read it: the screen
// rectangle whose pixels are retranslated after a palette change, and the translate table.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "cores/common/entry_glue.h"
#include "sim/machine/machine.h"

namespace kz::core {

// Frame: +0x06 lpTranslate (256 words, the low byte of word i the new index of old index i),
// +0x0A height, +0x0C width, +0x0E y, +0x10 x.
struct UpdateColorsCall {
  std::array<uint8_t, 256> to{};  // the translate table, copied
  int32_t x = 0, y = 0, w = 0, h = 0;
  bool empty() const { return w <= 0 || h <= 0; }
};
// The call with its rectangle cut to the visible screen of screen_w x screen_h pixels (nothing
// left: empty()). Nothing when the frame or the translate table cannot be read.
std::optional<UpdateColorsCall> ReadUpdateColorsCall(CoreGlue& glue, const sim::Regs& r, int32_t screen_w,
                                                     int32_t screen_h);

}  // namespace kz::core
