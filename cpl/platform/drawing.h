// Painting and pixels: the paint and window device contexts, where a control lies and where the
// cursor is, the module's bitmaps as pixels, and reading and writing a rectangle of a device
// context. Keyed drawing is composed from these by the logic (draw/keyed_bitmap.h), so a backend
// only moves pixels. Coordinates are device pixels of the window's client area (the dialogs draw
// in the default mapping mode).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "cpl/platform/win_types.h"

namespace kz::cpl {

using DeviceContext = uintptr_t;  // HDC; 0 is none

// A colour as the platform writes it (COLORREF): 0x00BBGGRR.
using ColorRef = uint32_t;

struct Point {
  int32_t x = 0;
  int32_t y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

// A rectangle from (left, top) up to but not including (right, bottom).
struct Rect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// A rectangle of pixels, rows from the top, `width` pixels a row, each a ColorRef.
struct PixelImage {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<ColorRef> pixels;
  friend bool operator==(const PixelImage&, const PixelImage&) = default;
};

class Drawing {
 public:
  virtual ~Drawing() = default;

  // BeginPaint / EndPaint of a window's WM_PAINT.
  virtual DeviceContext BeginPaint(WindowHandle window) = 0;
  virtual void EndPaint(WindowHandle window) = 0;
  // GetDC / ReleaseDC of a window's client area.
  virtual DeviceContext GetDC(WindowHandle window) = 0;
  virtual void ReleaseDC(WindowHandle window, DeviceContext dc) = 0;

  // The top-left corner of control `controlId` of `window` in the client coordinates of
  // `window` (GetDlgItem, GetWindowRect, ScreenToClient); none when the control does not exist.
  virtual std::optional<Point> ControlOrigin(WindowHandle window, int32_t controlId) = 0;
  // The cursor in the client coordinates of control `controlId` of `window` (GetCursorPos,
  // ScreenToClient); none when the control does not exist.
  virtual std::optional<Point> CursorInControl(WindowHandle window, int32_t controlId) = 0;

  // The module's bitmap resource `bitmapId` as pixels (LoadBitmap, GetDIBits); none when the
  // module has no such bitmap. The bitmap is loaded for the screen, so its pixels come back as a
  // device of the screen's depth holds them: at 15 and 16 bits not the exact colours of the
  // resource.
  virtual std::optional<PixelImage> LoadBitmap(uint16_t bitmapId) = 0;
  // `colour` as a bitmap compatible with `dc` holds it, read back (CreateCompatibleBitmap,
  // SetDIBits, GetDIBits): the colour that a loaded bitmap's pixel of that colour reads as.
  virtual ColorRef DeviceColour(DeviceContext dc, ColorRef colour) = 0;
  // The pixels of `dc` in the rectangle at (x, y) of that size, exactly width x height of them
  // (BitBlt into a memory bitmap, GetDIBits); what lies outside the surface reads as 0.
  virtual PixelImage ReadPixels(DeviceContext dc, int32_t x, int32_t y, int32_t width,
                                int32_t height) = 0;
  // Writes `image` to `dc` with its top-left corner at (x, y), in one step (SetDIBitsToDevice).
  virtual void WritePixels(DeviceContext dc, int32_t x, int32_t y, const PixelImage& image) = 0;

  // Shapes on `dc`: a rectangle filled (FillRect with a solid brush), a rectangle's outline one
  // pixel wide (FrameRect), a line one pixel wide from `from` up to but not including `to`
  // (MoveToEx, LineTo), an ellipse in `box` filled with `fill` and drawn with a one-pixel pen of
  // `pen` (Ellipse with a solid brush and pen, both deleted after).
  virtual void FillRect(DeviceContext dc, const Rect& rect, ColorRef colour) = 0;
  virtual void FrameRect(DeviceContext dc, const Rect& rect, ColorRef colour) = 0;
  virtual void Line(DeviceContext dc, Point from, Point to, ColorRef colour) = 0;
  virtual void Ellipse(DeviceContext dc, const Rect& box, ColorRef fill, ColorRef pen) = 0;

  // The screen's pixel at (x, y) in screen coordinates (GetPixel on the screen's context).
  virtual ColorRef ScreenPixel(int32_t x, int32_t y) = 0;
  // The window's rectangle in screen coordinates (GetWindowRect); and a screen point in the
  // window's client coordinates (ScreenToClient).
  virtual Rect WindowRect(WindowHandle window) = 0;
  virtual Point ScreenToClient(WindowHandle window, Point screen) = 0;
};

}  // namespace kz::cpl
