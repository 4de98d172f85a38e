/*
 * Turns drawing calls into changes of pixel arrays that a test can inspect. A device context is
 * just a number mapped to its window: BeginPaint and GetDC enter it, EndPaint and ReleaseDC take
 * it out, and openContexts follows the balance. Drawing looks the window up through that map,
 * clips to its surface and reduces each colour to the screen's depth. With an unknown or ended
 * context the call is still logged but changes no pixel. Surfaces outlive their contexts, so the
 * result can be read after painting has ended.
 */
#include "fake_drawing.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace kz::cpl::fake {

// Numbers count upwards and are not handed out twice, so a context kept too long cannot end up
// drawing on another window.
DeviceContext FakeDrawing::Take(WindowHandle window) {
  const DeviceContext dc = next_++;
  contexts_[dc] = window;
  ++openContexts;
  return dc;
}

WindowHandle FakeDrawing::WindowOf(DeviceContext dc) const {
  auto it = contexts_.find(dc);
  return it == contexts_.end() ? nullptr : it->second;
}

DeviceContext FakeDrawing::BeginPaint(WindowHandle window) {
  calls.push_back("BeginPaint");
  return painting_[window] = Take(window);
}

void FakeDrawing::EndPaint(WindowHandle window) {
  calls.push_back("EndPaint");
  auto it = painting_.find(window);
  // Ending a paint that was not begun is logged but leaves the count alone, so openContexts does
  // not drop below the contexts really held.
  if (it == painting_.end()) return;
  contexts_.erase(it->second);
  painting_.erase(it);
  --openContexts;
}

DeviceContext FakeDrawing::GetDC(WindowHandle window) {
  calls.push_back("GetDC");
  return Take(window);
}

void FakeDrawing::ReleaseDC(WindowHandle, DeviceContext dc) {
  calls.push_back("ReleaseDC");
  // Counts down only if the context was still known, so releasing it twice does not hide another
  // one left open.
  if (contexts_.erase(dc)) --openContexts;
}

std::optional<Point> FakeDrawing::ControlOrigin(WindowHandle window, int32_t controlId) {
  auto it = controls.find({window, controlId});
  if (it == controls.end()) return std::nullopt;
  return it->second;
}

std::optional<Point> FakeDrawing::CursorInControl(WindowHandle window, int32_t controlId) {
  // The control merely has to exist; the cursor is handed back unchanged and may lie outside it.
  if (!controls.count({window, controlId})) return std::nullopt;
  return cursor;
}

std::optional<PixelImage> FakeDrawing::LoadBitmap(uint16_t bitmapId) {
  calls.push_back("LoadBitmap " + std::to_string(bitmapId));
  auto it = bitmaps.find(bitmapId);
  if (it == bitmaps.end()) return std::nullopt;
  // Reached only for a bitmap that exists, whereas the log above also holds failed attempts.
  loaded.push_back(bitmapId);
  // Works on a copy, so the test's bitmap keeps its full colours and can be loaded again at
  // another depth.
  PixelImage image = it->second;
  for (ColorRef& p : image.pixels) p = Device(p);
  return image;
}

ColorRef FakeDrawing::Device(ColorRef colour) const {
  if (bitsPerPixel != 15 && bitsPerPixel != 16) return colour & 0xFFFFFF;
  // Green keeps six bits at depth 16 and five at 15, red and blue five at both. White 0xFFFFFF
  // thus becomes 0xF8FCF8 at 16 and 0xF8F8F8 at 15.
  const ColorRef greenMask = bitsPerPixel == 16 ? 0xFC00 : 0xF800;
  return colour & (0xF8 | greenMask | 0xF80000);
}

PixelImage& FakeDrawing::Surface(WindowHandle window) {
  // Created on first use and filled just that once. References into the map stay valid when
  // surfaces for other windows are added.
  auto [it, added] = surfaces_.try_emplace(window);
  if (added) {
    it->second.width = it->second.height = kSurfaceSize;
    it->second.pixels.assign(kSurfaceSize * kSurfaceSize, kBackground);
  }
  return it->second;
}

void FakeDrawing::AddBitmap(uint16_t id, int32_t width, int32_t height, ColorRef colour) {
  bitmaps[id] = {width, height, std::vector<ColorRef>(static_cast<size_t>(width * height), colour)};
}

PixelImage FakeDrawing::ReadPixels(DeviceContext dc, int32_t x, int32_t y, int32_t width,
                                   int32_t height) {
  calls.push_back("ReadPixels");
  // The image has the requested size in any case; pixels outside the surface, or of an unknown
  // context, stay 0. Reading from x = -5 leaves the first five columns black.
  PixelImage image{width, height, std::vector<ColorRef>(static_cast<size_t>(width * height), 0)};
  const WindowHandle window = WindowOf(dc);
  if (!window) return image;
  const PixelImage& surface = Surface(window);
  for (int32_t row = 0; row < height; ++row)
    for (int32_t col = 0; col < width; ++col) {
      const int32_t sx = x + col, sy = y + row;
      if (sx >= 0 && sy >= 0 && sx < surface.width && sy < surface.height)
        image.pixels[row * width + col] = surface.pixels[sy * surface.width + sx];
    }
  return image;
}

void FakeDrawing::WritePixels(DeviceContext dc, int32_t x, int32_t y, const PixelImage& image) {
  calls.push_back("WritePixels");
  const WindowHandle window = WindowOf(dc);
  if (!window) return;
  PixelImage& surface = Surface(window);
  for (int32_t row = 0; row < image.height; ++row)
    for (int32_t col = 0; col < image.width; ++col) {
      const int32_t sx = x + col, sy = y + row;
      if (sx >= 0 && sy >= 0 && sx < surface.width && sy < surface.height)
        surface.pixels[sy * surface.width + sx] = Device(image.pixels[row * image.width + col]);
    }
}

// The single-pixel path of the shapes below: the window lookup, clipping and colour reduction
// happen here, so they can pass any coordinates.
void FakeDrawing::Plot(DeviceContext dc, int32_t x, int32_t y, ColorRef colour) {
  const WindowHandle window = WindowOf(dc);
  if (!window) return;
  PixelImage& surface = Surface(window);
  if (x >= 0 && y >= 0 && x < surface.width && y < surface.height)
    surface.pixels[y * surface.width + x] = Device(colour);
}

static std::string Describe(const char* what, const Rect& r) {
  return std::string(what) + " " + std::to_string(r.left) + "," + std::to_string(r.top) + "," +
         std::to_string(r.right) + "," + std::to_string(r.bottom);
}

void FakeDrawing::FillRect(DeviceContext dc, const Rect& r, ColorRef colour) {
  calls.push_back(Describe("FillRect", r));
  // The right and bottom edges are excluded, as with Windows rectangles: 0,0,10,5 fills columns 0
  // to 9 and rows 0 to 4.
  for (int32_t y = r.top; y < r.bottom; ++y)
    for (int32_t x = r.left; x < r.right; ++x) Plot(dc, x, y, colour);
}

void FakeDrawing::FrameRect(DeviceContext dc, const Rect& r, ColorRef colour) {
  calls.push_back(Describe("FrameRect", r));
  for (int32_t x = r.left; x < r.right; ++x) {
    Plot(dc, x, r.top, colour);
    Plot(dc, x, r.bottom - 1, colour);
  }
  for (int32_t y = r.top; y < r.bottom; ++y) {
    Plot(dc, r.left, y, colour);
    Plot(dc, r.right - 1, y, colour);
  }
}

void FakeDrawing::Line(DeviceContext dc, Point from, Point to, ColorRef colour) {
  calls.push_back(Describe("Line", {from.x, from.y, to.x, to.y}));
  // The pixels of a line up to its end point, by steps along the longer axis.
  const int32_t dx = to.x - from.x, dy = to.y - from.y;
  const int32_t steps = std::max(std::abs(dx), std::abs(dy));
  // Adding half the steps, with the sign of the distance, rounds to the nearest pixel in both
  // directions. From 0,0 to 4,2 there are four steps: 0,0 then 1,1 then 2,1 then 3,2, and the end
  // point is left out. Equal points give no steps, so the division is not reached.
  for (int32_t i = 0; i < steps; ++i)
    Plot(dc, from.x + (dx * i + (dx >= 0 ? steps : -steps) / 2) / steps,
         from.y + (dy * i + (dy >= 0 ? steps : -steps) / 2) / steps, colour);
}

void FakeDrawing::Ellipse(DeviceContext dc, const Rect& box, ColorRef fill, ColorRef pen) {
  // The pen colour appears in the log alone; the outline is not drawn in it.
  calls.push_back(Describe("Ellipse", box) + " " + std::to_string(fill) + " " +
                  std::to_string(pen));
  // The centre is that of the pixels, hence the 1 taken off. A box from 0 to 10 has centre 4.5 and
  // radius 5, so columns 0 and 9 lie equally far out at 0.9.
  const double cx = (box.left + box.right - 1) / 2.0, cy = (box.top + box.bottom - 1) / 2.0;
  const double rx = (box.right - box.left) / 2.0, ry = (box.bottom - box.top) / 2.0;
  for (int32_t y = box.top; y < box.bottom; ++y)
    for (int32_t x = box.left; x < box.right; ++x) {
      const double u = (x - cx) / rx, v = (y - cy) / ry;
      if (u * u + v * v <= 1.0) Plot(dc, x, y, fill);
    }
}

ColorRef FakeDrawing::ScreenPixel(int32_t x, int32_t y) {
  calls.push_back("ScreenPixel " + std::to_string(x) + "," + std::to_string(y));
  return Device(screen(x, y));
}

Rect FakeDrawing::WindowRect(WindowHandle window) {
  auto it = windowRects.find(window);
  if (it != windowRects.end()) return it->second;
  return {100, 50, 100 + kSurfaceSize, 50 + kSurfaceSize};
}

Point FakeDrawing::ScreenToClient(WindowHandle window, Point screen) {
  const Rect r = WindowRect(window);
  // By default a window starts at 100,50, so the screen point 110,60 becomes 10,10.
  return {screen.x - r.left, screen.y - r.top};
}

}  // namespace kz::cpl::fake
