/*
 * Maps a cursor position to a part of the diamond and draws the matching picture. Draw leaves the
 * pressed part in state_, and TakeClick hands it over and resets it, so that one press acts once.
 */
#include "cpl/centring/centring_pad.h"

#include "cpl/draw/keyed_bitmap.h"

namespace kz::cpl {

bool InPadDiamond(int32_t x, int32_t y) {
  return x + y > 62 && x - y < 62 && y - x < 62 && x + y < 186;
}

PadRegion PadHitTest(int32_t x, int32_t y) {
  if (!InPadDiamond(x, y)) return PadRegion::None;
  // The diagonals y = x and x + y = 124 part the arrows: (62, 20) is Top, while (40, 40) lies on a
  // diagonal and is None.
  if (y < 44 && y < x && x < 124 - y) return PadRegion::Top;
  if (y > 80 && x < y && 124 - y < x) return PadRegion::Bottom;
  if (x < 44 && x < y && x < 124 - y) return PadRegion::Left;
  if (x > 80 && y < x && 124 - y < x) return PadRegion::Right;
  if (44 < x && x < 80 && 44 < y && y < 80) return PadRegion::Centre;
  return PadRegion::None;
}

bool CentringPad::Draw(Drawing& drawing, WindowHandle page, const DrawItem& item) {
  if (item.controlId != controlId_) return false;
  uint16_t bitmap = kPadIdleBitmap;
  if (item.selected) {
    const std::optional<Point> cursor = drawing.CursorInControl(page, controlId_);
    const PadRegion region = cursor ? PadHitTest(cursor->x, cursor->y) : PadRegion::None;
    // Also keeps None, which is -1, from indexing the pictures.
    if (region == PadRegion::None) return true;
    bitmap = kPadPressedBitmaps[static_cast<int32_t>(region)];
    state_ = region;
  }
  const DeviceContext dc = drawing.GetDC(page);
  DrawBitmapKeyed(drawing, page, dc, bitmap, controlId_, kKeyRed);
  drawing.ReleaseDC(page, dc);
  return true;
}

PadRegion CentringPad::TakeClick() {
  const PadRegion region = state_;
  state_ = PadRegion::None;
  return region;
}

}  // namespace kz::cpl
