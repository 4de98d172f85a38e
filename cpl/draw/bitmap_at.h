// Drawing a bitmap of the module opaque at a control's corner, filling the bitmap's area there
// with one colour, and drawing a part of a bitmap stretched over the whole bitmap's size.
#pragma once

#include <cstdint>

#include "cpl/platform/drawing.h"

namespace kz::cpl {

// The bitmap copied opaque to the top-left corner of the control; 0 when the control or the
// bitmap does not exist.
int32_t DrawBitmapAt(Drawing& drawing, WindowHandle window, DeviceContext dc, uint16_t bitmapId,
                     int32_t controlId);
// The bitmap-sized rectangle at the control filled with `colour`.
int32_t FillBitmapAt(Drawing& drawing, WindowHandle window, DeviceContext dc, uint16_t bitmapId,
                     int32_t controlId, ColorRef colour);
// The top-left `partWidth` x `partHeight` pixels of the bitmap (each at least 1, at most the
// bitmap's), stretched over the bitmap's own size, at (dx, dy) from the control's corner.
int32_t DrawBitmapPartStretched(Drawing& drawing, WindowHandle window, DeviceContext dc,
                                uint16_t bitmapId, int32_t controlId, Point offset,
                                int32_t partWidth, int32_t partHeight);

}  // namespace kz::cpl
