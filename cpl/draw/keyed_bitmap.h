// Drawing a bitmap of the module with one colour transparent: what lies under the key colour's
// pixels stays, every other pixel is the bitmap's.
#pragma once

#include <cstdint>

#include "cpl/platform/drawing.h"

namespace kz::cpl {

// The key colours of the pictures: pure red (the pads and the TV dialogs) and light grey (the
// card page and the performance dialog).
inline constexpr ColorRef kKeyRed = 0x0000FF;
inline constexpr ColorRef kKeyLightGrey = 0xC0C0C0;

// One pixel of the result, by masks: the monochrome mask is all ones where the bitmap holds the
// key colour; the target is ANDed with the mask, the bitmap with its inverse, and the two ORed.
constexpr ColorRef KeyedPixel(ColorRef target, ColorRef bitmap, ColorRef key) {
  const ColorRef mask = (bitmap & 0xFFFFFF) == (key & 0xFFFFFF) ? 0xFFFFFFFFu : 0u;
  return (target & mask) | (bitmap & ~mask);
}

// The bitmap over the target, pixel by pixel; none of the two changes size. False when the two
// differ in size.
bool ComposeKeyed(PixelImage& target, const PixelImage& bitmap, ColorRef key);

// Draws the module's bitmap `bitmapId` into `dc` at the top-left corner of control `controlId`
// of `window`, the key colour transparent, the result written in one step. The key is taken
// through the device once, so that it matches the bitmap's pixels at every screen depth. Returns 1, or 0 when
// the control or the bitmap does not exist (nothing is drawn then).
int32_t DrawBitmapKeyed(Drawing& drawing, WindowHandle window, DeviceContext dc,
                        uint16_t bitmapId, int32_t controlId, ColorRef key);

}  // namespace kz::cpl
