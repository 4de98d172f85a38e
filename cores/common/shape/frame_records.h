// The drawing mode, pen and host clip of an Output call, as both generations' full set-up reads
// them from the frame: each record checked before anything is kept, so that a call ending here
// leaves OutputState as it was.
#pragma once

#include <cstdint>
#include <optional>

#include "cores/common/shape/shape_env.h"

namespace kz::core::shape {

struct FrameRecords {
  // Set where the call ends here: 0 (a record the host cannot pass), 1 (nothing to draw: R2_NOP
  // or an empty clip) or 0xFFFFFFFF (the host's to draw).
  std::optional<uint32_t> end;
  uint32_t draw_mode = 0;     // the DRAWMODE, 16:16
  uint32_t draw_mode_at = 0;  // and its linear address
  uint16_t rop2 = 0;
  uint32_t pen = 0;  // 16:16, may be null
  uint16_t pen_style = kPenNull;
  uint32_t pen_color = 0;
  uint32_t clip = 0;  // 16:16, may be null: then the clip box is all 0
  int32_t clip_left = 0, clip_top = 0, clip_right = 0, clip_bottom = 0;
};

// Reads the three records of the frame at `frame`. Without a pen the style is PS_NULL and the
// colour `pen_color` (the one kept from an earlier call); a pen style above 6 is drawn solid; the
// clip's left and top are at least 0.
FrameRecords ReadFrameRecords(const ShapeEnv& env, uint32_t frame, uint32_t pen_color);

}  // namespace kz::core::shape
