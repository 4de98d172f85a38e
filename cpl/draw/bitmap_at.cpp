/*
 * Places module bitmaps by the position of a dialog control. Each routine first asks for the
 * control's corner, then loads the bitmap, and answers 0 before drawing if either is missing. The
 * three differ in what they write there: the pixels, a plain rectangle, or a resampled part.
 */
#include "cpl/draw/bitmap_at.h"

#include <algorithm>

namespace kz::cpl {

int32_t DrawBitmapAt(Drawing& drawing, WindowHandle window, DeviceContext dc, uint16_t bitmapId,
                     int32_t controlId) {
  const std::optional<Point> at = drawing.ControlOrigin(window, controlId);
  if (!at) return 0;
  const std::optional<PixelImage> bitmap = drawing.LoadBitmap(bitmapId);
  if (!bitmap) return 0;
  drawing.WritePixels(dc, at->x, at->y, *bitmap);
  return 1;
}

int32_t FillBitmapAt(Drawing& drawing, WindowHandle window, DeviceContext dc, uint16_t bitmapId,
                     int32_t controlId, ColorRef colour) {
  const std::optional<Point> at = drawing.ControlOrigin(window, controlId);
  if (!at) return 0;
  // The bitmap is loaded for its width and height alone; its pixels are not used.
  const std::optional<PixelImage> bitmap = drawing.LoadBitmap(bitmapId);
  if (!bitmap) return 0;
  drawing.FillRect(dc, {at->x, at->y, at->x + bitmap->width, at->y + bitmap->height}, colour);
  return 1;
}

int32_t DrawBitmapPartStretched(Drawing& drawing, WindowHandle window, DeviceContext dc,
                                uint16_t bitmapId, int32_t controlId, Point offset,
                                int32_t partWidth, int32_t partHeight) {
  const std::optional<Point> at = drawing.ControlOrigin(window, controlId);
  if (!at) return 0;
  const std::optional<PixelImage> bitmap = drawing.LoadBitmap(bitmapId);
  // An empty bitmap must stop here: the clamps below need an upper bound of at least 1, and the
  // scaling divides by w and h.
  if (!bitmap || bitmap->width <= 0 || bitmap->height <= 0) return 0;
  const int32_t w = bitmap->width, h = bitmap->height;
  partWidth = std::clamp(partWidth, 1, w);
  partHeight = std::clamp(partHeight, 1, h);
  PixelImage out{w, h, std::vector<ColorRef>(static_cast<size_t>(w) * static_cast<size_t>(h))};
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      // Nearest-pixel sampling, rounded down. With w = 8 and partWidth = 4, x = 7 reads column 7 x
      // 4 / 8 = 3, so the source column stays below partWidth. The product is taken in 64 bits so
      // that it cannot overflow.
      const int32_t sx = static_cast<int32_t>(int64_t{x} * partWidth / w);
      const int32_t sy = static_cast<int32_t>(int64_t{y} * partHeight / h);
      out.pixels[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] =
          bitmap->pixels[static_cast<size_t>(sy) * static_cast<size_t>(w) +
                         static_cast<size_t>(sx)];
    }
  drawing.WritePixels(dc, at->x + offset.x, at->y + offset.y, out);
  return 1;
}

}  // namespace kz::cpl
