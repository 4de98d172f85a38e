/*
 * Draws with a transparent colour by reading what is on the device, merging the bitmap into that
 * copy in memory, and writing the copy back.
 */
#include "cpl/draw/keyed_bitmap.h"

namespace kz::cpl {

bool ComposeKeyed(PixelImage& target, const PixelImage& bitmap, ColorRef key) {
  // The merge indexes both pixel arrays with one counter, so sizes must agree in both dimensions
  // and in pixel count; otherwise the target is left as it was.
  if (target.width != bitmap.width || target.height != bitmap.height ||
      target.pixels.size() != bitmap.pixels.size())
    return false;
  for (size_t i = 0; i < target.pixels.size(); ++i)
    target.pixels[i] = KeyedPixel(target.pixels[i], bitmap.pixels[i], key);
  return true;
}

int32_t DrawBitmapKeyed(Drawing& drawing, WindowHandle window, DeviceContext dc,
                        uint16_t bitmapId, int32_t controlId, ColorRef key) {
  const std::optional<Point> at = drawing.ControlOrigin(window, controlId);
  if (!at) return 0;
  const std::optional<PixelImage> bitmap = drawing.LoadBitmap(bitmapId);
  if (!bitmap) return 0;
  // The background must be read before the merge, since it shows through wherever the key matches.
  PixelImage area = drawing.ReadPixels(dc, at->x, at->y, bitmap->width, bitmap->height);
  // The bitmap's pixels are the device's colours: the key is compared in the same terms.
  if (!ComposeKeyed(area, *bitmap, drawing.DeviceColour(dc, key))) return 0;
  drawing.WritePixels(dc, at->x, at->y, area);
  return 1;
}

}  // namespace kz::cpl
