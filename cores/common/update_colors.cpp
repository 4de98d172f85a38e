/*
 * Reads the HwUpdateColors frame and its 512-byte translate table from the machine's memory,
 * returning nothing if either is out of reach, then clips the rectangle to the screen.
 */
#include "cores/common/update_colors.h"

#include <algorithm>

#include "cores/common/host_access.h"
#include "cores/common/record_view.h"

namespace kz::core {

std::optional<UpdateColorsCall> ReadUpdateColorsCall(CoreGlue& glue, const sim::Regs& r, int32_t screen_w,
                                                     int32_t screen_h) {
  sim::Machine& m = glue.machine();
  const std::optional<uint32_t> at =
      Reach(m, r.frame_selector, uint16_t(r.frame_pointer), 0x12, sim::Access::Read);
  if (!at) return std::nullopt;
  const RecordView f(m.mem, *at);
  const sim::FarPtr16 lp = f.far16(0x06);
  const std::optional<uint32_t> table = Reach(m, lp, 2 * 256, sim::Access::Read);
  if (lp.is_null() || !table) return std::nullopt;
  UpdateColorsCall c;
  for (uint32_t i = 0; i < 256; ++i) c.to[i] = m.mem.read8(*table + 2 * i);
  c.h = f.s16(0x0A);
  c.w = f.s16(0x0C);
  c.y = f.s16(0x0E);
  c.x = f.s16(0x10);
  // A negative origin shortens the extent before it becomes 0: x = -3 with width 10 gives width 7.
  // The right and bottom cuts need the corrected origin.
  if (c.x < 0) c.w += c.x, c.x = 0;
  if (c.y < 0) c.h += c.y, c.y = 0;
  c.w = std::min(c.w, screen_w - c.x);
  c.h = std::min(c.h, screen_h - c.y);
  return c;
}

}  // namespace kz::core
