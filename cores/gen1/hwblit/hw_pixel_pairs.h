// Slot 7's way for a brush that the pattern object cannot hold: every pixel is a one-pixel line
// of the line object whose colour is the source pixel, while the pattern object holds a
// checkerboard that gives neighbouring pixels the two brush pixels of the current pair. Rows of
// a source on the chip are first read back, one at a time, into the halves of BounceBuffer.
#pragma once

#include <cstdint>

#include "cores/gen1/hwblit/hw_brush.h"
#include "cores/gen1/hwblit/hw_source.h"

namespace kz::gen1 {

// 1 drawn; -1 when a source row on the chip would not fit a half of BounceBuffer, or the
// engine's host memory is not in place (nothing is written then).
template <int Bits>
uint32_t PixelPairs(HwCall<Bits>& c, const HwSource& s, const HwBrush<Bits>& b, const DrawMode& dm);

}  // namespace kz::gen1
