// Window surfaces in memory: each window has a square of pixels that paint and window device
// contexts draw on; controls sit where the test puts them, the cursor where the test puts it,
// and the module's bitmaps are whatever images the test gives. Every call is logged. At a depth
// of 15 or 16 bits the surfaces, the loaded bitmaps and DeviceColour hold 5-5-5 or 5-6-5
// colours, widened again by shifting (the low bits read 0, so that no colour but black and
// those with clear low bits survives exactly).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cpl/platform/drawing.h"

namespace kz::cpl::fake {

class FakeDrawing final : public Drawing {
 public:
  static constexpr int32_t kSurfaceSize = 200;
  static constexpr ColorRef kBackground = 0x00808080;

  DeviceContext BeginPaint(WindowHandle window) override;
  void EndPaint(WindowHandle window) override;
  DeviceContext GetDC(WindowHandle window) override;
  void ReleaseDC(WindowHandle window, DeviceContext dc) override;
  std::optional<Point> ControlOrigin(WindowHandle window, int32_t controlId) override;
  std::optional<Point> CursorInControl(WindowHandle window, int32_t controlId) override;
  std::optional<PixelImage> LoadBitmap(uint16_t bitmapId) override;
  ColorRef DeviceColour(DeviceContext, ColorRef colour) override { return Device(colour); }
  PixelImage ReadPixels(DeviceContext dc, int32_t x, int32_t y, int32_t width,
                        int32_t height) override;
  void WritePixels(DeviceContext dc, int32_t x, int32_t y, const PixelImage& image) override;
  void FillRect(DeviceContext dc, const Rect& rect, ColorRef colour) override;
  void FrameRect(DeviceContext dc, const Rect& rect, ColorRef colour) override;
  void Line(DeviceContext dc, Point from, Point to, ColorRef colour) override;
  void Ellipse(DeviceContext dc, const Rect& box, ColorRef fill, ColorRef pen) override;
  ColorRef ScreenPixel(int32_t x, int32_t y) override;
  Rect WindowRect(WindowHandle window) override;
  Point ScreenToClient(WindowHandle window, Point screen) override;

  // The pixels of a window, kSurfaceSize square, kBackground until drawn on.
  PixelImage& Surface(WindowHandle window);
  // A colour as the device holds it.
  ColorRef Device(ColorRef colour) const;
  // A bitmap of one colour.
  void AddBitmap(uint16_t id, int32_t width, int32_t height, ColorRef colour);

  std::map<std::pair<WindowHandle, int32_t>, Point> controls;  // control origins
  Point cursor;                                                 // in every control's coordinates
  int32_t bitsPerPixel = 32;                                    // the screen's depth
  std::map<uint16_t, PixelImage> bitmaps;
  std::vector<std::string> calls;  // "BeginPaint", "GetDC", "LoadBitmap 238", "WritePixels" ...
  std::vector<uint16_t> loaded;    // the bitmaps loaded, in order
  // The screen's pixels (by default a pattern of the coordinates), and where windows lie on it
  // (by default 100, 50 and the surface's size; the client area is the whole window).
  std::function<ColorRef(int32_t, int32_t)> screen = [](int32_t x, int32_t y) {
    return static_cast<ColorRef>(((x * 3) & 0xFF) | ((y * 5) & 0xFF) << 8 | 0x400000);
  };
  std::map<WindowHandle, Rect> windowRects;
  int openContexts = 0;            // taken and not yet released or ended

 private:
  DeviceContext Take(WindowHandle window);
  void Plot(DeviceContext dc, int32_t x, int32_t y, ColorRef colour);
  WindowHandle WindowOf(DeviceContext dc) const;

  std::map<DeviceContext, WindowHandle> contexts_;
  std::map<WindowHandle, PixelImage> surfaces_;
  std::map<WindowHandle, DeviceContext> painting_;
  DeviceContext next_ = 0x500;
};

}  // namespace kz::cpl::fake
