// Keyed drawing: the per-pixel rule, and a bitmap drawn at a control over what was there.
#include "cpl/draw/keyed_bitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "fake_drawing.h"

namespace kz::cpl {
namespace {

TEST(KeyedPixel, TheKeyColourIsTransparent) {
  std::mt19937 random(11);
  for (int i = 0; i < 10000; ++i) {
    const ColorRef target = random(), key = random() & 0xFFFFFF;
    // Half the bitmap pixels are the key colour.
    const ColorRef bitmap = i % 2 ? key : random() & 0xFFFFFF;
    EXPECT_EQ(KeyedPixel(target, bitmap, key), bitmap == key ? target : bitmap);
  }
}

class DrawKeyedTest : public ::testing::Test {
 protected:
  static inline const WindowHandle kWindow = reinterpret_cast<WindowHandle>(0x7100);
  static constexpr ColorRef R = kKeyRed, A = 0x123456, B = 0x00FF00;
  fake::FakeDrawing drawing;
};

TEST_F(DrawKeyedTest, BitmapOverTheControlsCorner) {
  drawing.controls[{kWindow, 1001}] = {10, 5};
  drawing.bitmaps[263] = {3, 2, {A, R, B, R, R, A}};
  PixelImage& surface = drawing.Surface(kWindow);
  const auto at = [&](int x, int y) -> ColorRef& {
    return surface.pixels[y * fake::FakeDrawing::kSurfaceSize + x];
  };
  at(11, 5) = 0x777777;  // under a key pixel: stays
  const DeviceContext dc = drawing.GetDC(kWindow);
  EXPECT_EQ(DrawBitmapKeyed(drawing, kWindow, dc, 263, 1001, R), 1);
  const ColorRef G = fake::FakeDrawing::kBackground;
  const ColorRef expected[2][3] = {{A, 0x777777, B}, {G, G, A}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(at(10 + x, 5 + y), expected[y][x]) << x << "," << y;
  EXPECT_EQ(at(9, 5), G);
  EXPECT_EQ(at(13, 5), G);
  EXPECT_EQ(std::count(drawing.calls.begin(), drawing.calls.end(), "WritePixels"), 1);
}

TEST_F(DrawKeyedTest, KeyIsTransparentAtEveryScreenDepth) {
  // A pad's picture: key colour in the corners, the pad itself between. At 15 and 16 bits the
  // loaded picture holds the key as the device narrows it, not the exact colour.
  for (const int32_t depth : {15, 16, 24, 32})
    for (const ColorRef key : {kKeyRed, kKeyLightGrey}) {
      SCOPED_TRACE(testing::Message() << depth << " bits, key " << std::hex << key);
      fake::FakeDrawing d;
      d.bitsPerPixel = depth;
      d.controls[{kWindow, 1227}] = {20, 20};
      d.bitmaps[238] = {3, 3, {key, A, key, A, B, A, key, A, key}};
      const DeviceContext dc = d.GetDC(kWindow);
      ASSERT_EQ(DrawBitmapKeyed(d, kWindow, dc, 238, 1227, key), 1);
      const PixelImage& surface = d.Surface(kWindow);
      const auto at = [&](int x, int y) { return surface.pixels[y * surface.width + x]; };
      const ColorRef background = d.Device(fake::FakeDrawing::kBackground);
      EXPECT_EQ(at(20, 20), background);  // the pad's corners show what lies under them
      EXPECT_EQ(at(22, 22), background);
      EXPECT_EQ(at(21, 21), d.Device(B));
      EXPECT_EQ(at(21, 20), d.Device(A));
    }
}

TEST_F(DrawKeyedTest, MissingControlOrBitmapDrawsNothing) {
  drawing.bitmaps[263] = {1, 1, {A}};
  const DeviceContext dc = drawing.GetDC(kWindow);
  EXPECT_EQ(DrawBitmapKeyed(drawing, kWindow, dc, 263, 1001, R), 0);  // no control
  drawing.controls[{kWindow, 1001}] = {0, 0};
  EXPECT_EQ(DrawBitmapKeyed(drawing, kWindow, dc, 264, 1001, R), 0);  // no bitmap
  EXPECT_EQ(std::count(drawing.calls.begin(), drawing.calls.end(), "WritePixels"), 0);
}

}  // namespace
}  // namespace kz::cpl
