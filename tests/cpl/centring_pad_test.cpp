// The centring pad: its regions over every point, and what it draws while pressed.
#include "cpl/centring/centring_pad.h"

#include <gtest/gtest.h>

#include "fake_drawing.h"

namespace kz::cpl {
namespace {

// The regions as the pad's drawing defines them, each on its own.
bool Diamond(int x, int y) { return x + y > 62 && x - y < 62 && y - x < 62 && x + y < 186; }
// The wedge between the two diagonals, cut off at y = 44. The comparisons are strict, so a point
// on a diagonal, such as (40, 40), is in none of the four wedges.
bool Top(int x, int y) { return y < 44 && y < x && x < 124 - y; }
bool Bottom(int x, int y) { return y > 80 && x < y && 124 - y < x; }
bool Left(int x, int y) { return x < 44 && x < y && x < 124 - y; }
bool Right(int x, int y) { return x > 80 && y < x && 124 - y < x; }
// Covers 45 to 79 both ways. The border is left out, so (44, 62) is in neither Centre nor Left.
bool Centre(int x, int y) { return 44 < x && x < 80 && 44 < y && y < 80; }

TEST(PadHitTest, EveryPointOfThePad) {
  int hits = 0;
  for (int y = 0; y < kPadSize; ++y) {
    for (int x = 0; x < kPadSize; ++x) {
      // The order must be that of PadRegion's enumerators, because the index is cast to the region
      // below.
      const bool in[] = {Top(x, y), Bottom(x, y), Left(x, y), Right(x, y), Centre(x, y)};
      int count = 0;
      PadRegion expected = PadRegion::None;
      for (int r = 0; r < 5; ++r)
        if (in[r] && Diamond(x, y)) {
          ++count;
          expected = static_cast<PadRegion>(r);
        }
      ASSERT_LE(count, 1) << x << "," << y;  // the regions are disjoint
      const PadRegion hit = PadHitTest(x, y);
      ASSERT_EQ(hit, expected) << x << "," << y;
      if (hit != PadRegion::None) {
        ++hits;
        ASSERT_TRUE(Diamond(x, y)) << x << "," << y;
      }
    }
  }
  EXPECT_GT(hits, 0);
  EXPECT_EQ(PadHitTest(62, 10), PadRegion::Top);
  EXPECT_EQ(PadHitTest(62, 62), PadRegion::Centre);
  EXPECT_EQ(PadHitTest(5, 5), PadRegion::None);
  EXPECT_EQ(PadHitTest(62, 114), PadRegion::Bottom);
  EXPECT_EQ(PadHitTest(10, 62), PadRegion::Left);
  EXPECT_EQ(PadHitTest(114, 62), PadRegion::Right);
}

class PadDrawTest : public ::testing::Test {
 protected:
  static inline const WindowHandle kPage = reinterpret_cast<WindowHandle>(0x7100);
  static constexpr int32_t kPadId = 1227;
  PadDrawTest() {
    drawing.controls[{kPage, kPadId}] = {20, 30};
    // Each bitmap's colour carries its id, 238 becoming 0xEE0000, so a single pixel tells which
    // picture was drawn.
    for (uint16_t id = 238; id <= 243; ++id) drawing.AddBitmap(id, 4, 4, 0x010000u * id);
  }
  DrawItem Pressed(bool pressed) {
    DrawItem item;
    item.controlId = kPadId;
    item.selected = pressed;
    return item;
  }
  fake::FakeDrawing drawing;
  CentringPad pad{kPadId};
};

TEST_F(PadDrawTest, IdleAndPressedPictures) {
  // An item for another control is turned down and draws nothing: the load list further down holds
  // only the idle picture.
  DrawItem other = Pressed(false);
  other.controlId = 1219;
  EXPECT_FALSE(pad.Draw(drawing, kPage, other));
  EXPECT_TRUE(pad.Draw(drawing, kPage, Pressed(false)));
  EXPECT_EQ(drawing.loaded, std::vector<uint16_t>{238});
  EXPECT_EQ(pad.state(), PadRegion::None);
  // The pixel at column 20, row 30 is the top left corner of the pad's control on the page.
  EXPECT_EQ(drawing.Surface(kPage).pixels[30 * fake::FakeDrawing::kSurfaceSize + 20],
            0x010000u * 238);

  drawing.cursor = {62, 10};
  pad.Draw(drawing, kPage, Pressed(true));
  // Pressed pictures follow the region order from 239: Top is 239 + 0 and Centre 239 + 4 = 243.
  EXPECT_EQ(drawing.loaded.back(), 239);
  EXPECT_EQ(pad.state(), PadRegion::Top);

  drawing.cursor = {5, 5};  // outside: nothing drawn, the state stays
  const size_t calls = drawing.calls.size();
  pad.Draw(drawing, kPage, Pressed(true));
  EXPECT_EQ(drawing.calls.size(), calls);
  EXPECT_EQ(pad.state(), PadRegion::Top);

  drawing.cursor = {62, 62};
  pad.Draw(drawing, kPage, Pressed(true));
  EXPECT_EQ(drawing.loaded.back(), 243);
  // Taking the click hands out the last region hit and clears it, so one press can't be used
  // twice.
  EXPECT_EQ(pad.TakeClick(), PadRegion::Centre);
  EXPECT_EQ(pad.state(), PadRegion::None);
  EXPECT_EQ(drawing.openContexts, 0);  // every page context was released
}

}  // namespace
}  // namespace kz::cpl
