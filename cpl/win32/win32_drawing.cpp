// The backend of painting and pixels: paint and window device contexts, control and cursor
// positions, and rectangles of pixels moved as 32-bit top-down device-independent bitmaps.
#include "cpl/win32/win32_backends.h"

namespace kz::cpl {
namespace {

HDC D(DeviceContext dc) { return reinterpret_cast<HDC>(dc); }

// Describes 32-bit pixels with the top row first. Rows of 32-bit pixels need no padding, so a
// pixel's index is simply y * width + x, the layout PixelImage is used with here.
BITMAPINFO TopDown32(int32_t width, int32_t height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  // A negative height means top-down; a positive one would turn the image upside down.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

// A DIB pixel holds blue, green, red from the lowest byte up; a COLORREF red, green, blue.
ColorRef FromDib(uint32_t p) { return (p >> 16 & 0xFF) | (p & 0xFF00) | (p & 0xFF) << 16; }
// Swaps the lowest and third bytes and clears the top one: pure red, 0x000000FF, becomes
// 0x00FF0000. FromDib makes the same swap, so the two undo each other.
uint32_t ToDib(ColorRef c) { return (c >> 16 & 0xFF) | (c & 0xFF00) | (c & 0xFF) << 16; }

// The pixels of a bitmap that no device context holds.
PixelImage PixelsOf(HBITMAP bitmap, int32_t width, int32_t height) {
  // Room for every pixel up front, as GetDIBits writes width * height values of four bytes
  // straight into it.
  PixelImage image{width, height, std::vector<ColorRef>(size_t(width) * size_t(height))};
  BITMAPINFO info = TopDown32(width, height);
  // The screen's context only supplies the device for the conversion; the bitmap is not selected
  // into it.
  HDC screen = ::GetDC(nullptr);
  GetDIBits(screen, bitmap, 0, UINT(height), image.pixels.data(), &info, DIB_RGB_COLORS);
  ::ReleaseDC(nullptr, screen);
  // GetDIBits delivered DIB byte order, so the colours are converted in place.
  for (ColorRef& p : image.pixels) p = FromDib(p);
  return image;
}

}  // namespace

DeviceContext Win32Drawing::BeginPaint(WindowHandle window) {
  // Creates the window's entry, or reuses one that is there. The structure must survive until
  // EndPaint, which needs what BeginPaint wrote into it.
  PAINTSTRUCT& paint = painting_[H(window)];
  return reinterpret_cast<DeviceContext>(::BeginPaint(H(window), &paint));
}

void Win32Drawing::EndPaint(WindowHandle window) {
  auto it = painting_.find(H(window));
  // Without a matching BeginPaint there is no structure to hand over, so the call does nothing.
  if (it == painting_.end()) return;
  ::EndPaint(H(window), &it->second);
  painting_.erase(it);
}

DeviceContext Win32Drawing::GetDC(WindowHandle window) {
  return reinterpret_cast<DeviceContext>(::GetDC(H(window)));
}

void Win32Drawing::ReleaseDC(WindowHandle window, DeviceContext dc) {
  ::ReleaseDC(H(window), D(dc));
}

std::optional<Point> Win32Drawing::ControlOrigin(WindowHandle window, int32_t controlId) {
  HWND control = GetDlgItem(H(window), controlId);
  RECT r;
  // Covers both an id that is not in the window and a control whose rectangle cannot be read.
  if (!control || !GetWindowRect(control, &r)) return std::nullopt;
  // GetWindowRect reports screen coordinates, so the corner is converted: with the client area
  // starting at (100, 50) on the screen, a control at (120, 80) gives (20, 30).
  POINT corner{r.left, r.top};
  ::ScreenToClient(H(window), &corner);
  return Point{corner.x, corner.y};
}

std::optional<Point> Win32Drawing::CursorInControl(WindowHandle window, int32_t controlId) {
  HWND control = GetDlgItem(H(window), controlId);
  POINT cursor;
  if (!control || !GetCursorPos(&cursor)) return std::nullopt;
  ::ScreenToClient(control, &cursor);
  return Point{cursor.x, cursor.y};
}

// The pixels are copied into the returned image, so the bitmap is released here and the caller has
// no handle to free.
std::optional<PixelImage> Win32Drawing::LoadBitmap(uint16_t bitmapId) {
  HBITMAP bitmap = LoadBitmapA(instance_, MAKEINTRESOURCEA(bitmapId));
  if (!bitmap) return std::nullopt;
  BITMAP info{};
  // Supplies the size of the bitmap, which the resource id alone does not tell.
  GetObjectA(bitmap, sizeof info, &info);
  PixelImage image = PixelsOf(bitmap, info.bmWidth, info.bmHeight);
  DeleteObject(bitmap);
  return image;
}

ColorRef Win32Drawing::DeviceColour(DeviceContext dc, ColorRef colour) {
  // The path of a loaded bitmap: device-independent pixels into a bitmap of the device's
  // format, read back.
  HBITMAP bitmap = CreateCompatibleBitmap(D(dc), 1, 1);
  // With no bitmap to convert through, the colour is returned unchanged.
  if (!bitmap) return colour;
  const uint32_t pixel = ToDib(colour);
  BITMAPINFO info = TopDown32(1, 1);
  SetDIBits(D(dc), bitmap, 0, 1, &pixel, &info, DIB_RGB_COLORS);
  const ColorRef device = PixelsOf(bitmap, 1, 1).pixels[0];
  DeleteObject(bitmap);
  return device;
}

PixelImage Win32Drawing::ReadPixels(DeviceContext dc, int32_t x, int32_t y, int32_t width,
                                    int32_t height) {
  // An empty or negative area gives an empty image; a negative size would otherwise become a huge
  // pixel count in PixelsOf.
  if (width <= 0 || height <= 0) return {};
  HDC memory = CreateCompatibleDC(D(dc));
  // Made compatible with `dc`, not `memory`: a fresh memory context holds a monochrome bitmap, and
  // one compatible with it would lose the colours.
  HBITMAP bitmap = CreateCompatibleBitmap(D(dc), width, height);
  HGDIOBJ old = SelectObject(memory, bitmap);
  PatBlt(memory, 0, 0, width, height, BLACKNESS);  // what lies outside the surface reads as 0
  BitBlt(memory, 0, 0, width, height, D(dc), x, y, SRCCOPY);
  // The bitmap must leave the memory context before PixelsOf reads it, because GetDIBits requires
  // a bitmap that is not selected into a context.
  SelectObject(memory, old);
  PixelImage image = PixelsOf(bitmap, width, height);
  DeleteObject(bitmap);
  DeleteDC(memory);
  return image;
}

// `pixels` must hold width * height colours, row by row from the top, since the platform reads
// that many from the converted copy.
void Win32Drawing::WritePixels(DeviceContext dc, int32_t x, int32_t y, const PixelImage& image) {
  if (image.width <= 0 || image.height <= 0) return;
  std::vector<uint32_t> bits(image.pixels.size());
  for (size_t i = 0; i < bits.size(); ++i) bits[i] = ToDib(image.pixels[i]);
  BITMAPINFO info = TopDown32(image.width, image.height);
  // Draws all rows in one go: the source starts at 0, 0, the first scan line is 0 and the line
  // count is the full height. There is no scaling.
  SetDIBitsToDevice(D(dc), x, y, DWORD(image.width), DWORD(image.height), 0, 0, 0,
                    UINT(image.height), bits.data(), &info, DIB_RGB_COLORS);
}

// The right and bottom edges are not painted: a rectangle from 0 to 10 fills pixels 0 to 9.
void Win32Drawing::FillRect(DeviceContext dc, const Rect& r, ColorRef colour) {
  RECT rect{r.left, r.top, r.right, r.bottom};
  HBRUSH brush = CreateSolidBrush(colour);
  ::FillRect(D(dc), &rect, brush);
  DeleteObject(brush);
}

// Draws a border one unit wide inside the rectangle and leaves the interior as it is.
void Win32Drawing::FrameRect(DeviceContext dc, const Rect& r, ColorRef colour) {
  RECT rect{r.left, r.top, r.right, r.bottom};
  HBRUSH brush = CreateSolidBrush(colour);
  ::FrameRect(D(dc), &rect, brush);
  DeleteObject(brush);
}

// LineTo stops short of its end point, so the pixel at `to` is not drawn: from (0, 0) to (5, 0)
// colours x = 0 to 4.
void Win32Drawing::Line(DeviceContext dc, Point from, Point to, ColorRef colour) {
  HPEN pen = CreatePen(PS_SOLID, 1, colour);
  HGDIOBJ old = SelectObject(D(dc), pen);
  MoveToEx(D(dc), from.x, from.y, nullptr);
  LineTo(D(dc), to.x, to.y);
  // The pen has to be out of the context before it is deleted, and the context gets back the pen
  // it came with.
  SelectObject(D(dc), old);
  DeleteObject(pen);
}

// The curve fits inside `box`; `fill` colours the inside and `pen` a one-pixel outline.
void Win32Drawing::Ellipse(DeviceContext dc, const Rect& box, ColorRef fill, ColorRef pen) {
  HBRUSH brush = CreateSolidBrush(fill);
  HPEN outline = CreatePen(PS_SOLID, 1, pen);
  HGDIOBJ oldBrush = SelectObject(D(dc), brush);
  HGDIOBJ oldPen = SelectObject(D(dc), outline);
  ::Ellipse(D(dc), box.left, box.top, box.right, box.bottom);
  SelectObject(D(dc), oldPen);
  SelectObject(D(dc), oldBrush);
  DeleteObject(outline);
  DeleteObject(brush);
}

ColorRef Win32Drawing::ScreenPixel(int32_t x, int32_t y) {
  HDC screen = ::GetDC(nullptr);
  const COLORREF colour = GetPixel(screen, x, y);
  ::ReleaseDC(nullptr, screen);
  // CLR_INVALID, returned for a point outside the screen, has all bits set and is no colour.
  return colour == CLR_INVALID ? 0 : colour;
}

// In screen coordinates, with the frame included. All zero if the window's rectangle cannot be
// read.
Rect Win32Drawing::WindowRect(WindowHandle window) {
  RECT r{};
  GetWindowRect(H(window), &r);
  return {r.left, r.top, r.right, r.bottom};
}

Point Win32Drawing::ScreenToClient(WindowHandle window, Point screen) {
  POINT p{screen.x, screen.y};
  ::ScreenToClient(H(window), &p);
  return {p.x, p.y};
}

}  // namespace kz::cpl
