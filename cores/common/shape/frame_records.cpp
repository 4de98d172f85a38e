/*
 * Reads drawing mode, pen and clip in that order and stops at the first record that settles the
 * call. The local function end stamps the result and returns the fields gathered so far, so those
 * of records not yet reached keep their defaults. Nothing is written to env.st; an unset end in
 * the result means that drawing can go on.
 */
#include "cores/common/shape/frame_records.h"

#include <algorithm>

#include "cores/common/records/drawmode.h"
#include "cores/common/records/output_frame.h"

namespace kz::core::shape {

namespace of = core::output_frame;

FrameRecords ReadFrameRecords(const ShapeEnv& env, uint32_t frame, uint32_t pen_color) {
  sim::LinearMemory& mem = env.mem();
  FrameRecords f;
  auto end = [&f](uint32_t result) {
    f.end = result;
    return f;
  };

  // The drawing mode.
  f.draw_mode = mem.read32(frame + of::kDrawMode);
  const std::optional<uint32_t> dm = env.record(f.draw_mode, core::drawmode::kSize);
  if (!dm) return end(0);
  f.draw_mode_at = *dm;
  f.rop2 = mem.read16(*dm + core::drawmode::kRop2);
  if (f.rop2 == kR2Nop) return end(1);
  if (f.rop2 < 1 || f.rop2 > 16) return end(0xFFFFFFFF);

  // The pen.
  f.pen = mem.read32(frame + of::kPPen);
  f.pen_color = pen_color;
  if (f.pen) {
    const std::optional<uint32_t> pp = env.record(f.pen, core::ppen::kSize);
    if (!pp) return end(0);
    const int16_t ps = int16_t(mem.read16(*pp + core::ppen::kStyle));
    if (ps < 0) return end(0xFFFFFFFF);
    f.pen_style = ps > 6 ? kPenSolid : uint16_t(ps);
    f.pen_color = mem.read32(*pp + core::ppen::kColor) & env.rec.pixel_mask;
  }

  // The host's clip.
  f.clip = mem.read32(frame + of::kClipRect);
  if (f.clip) {
    const std::optional<uint32_t> c = env.record(f.clip, 8);
    if (!c) return end(0);
    // Only left and top are raised to 0, so a clip (-5, 0)-(0, 10) becomes left 0, right 0 and
    // ends below as empty.
    f.clip_left = std::max<int32_t>(int16_t(mem.read16(*c)), 0);
    f.clip_top = std::max<int32_t>(int16_t(mem.read16(*c + 2)), 0);
    f.clip_right = int16_t(mem.read16(*c + 4));
    f.clip_bottom = int16_t(mem.read16(*c + 6));
    if (f.clip_right <= f.clip_left || f.clip_bottom <= f.clip_top) return end(1);
  }
  return f;
}

}  // namespace kz::core::shape
