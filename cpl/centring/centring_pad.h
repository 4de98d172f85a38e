// The centring pad: an owner-drawn push button showing a diamond of four arrows round a centre
// button, 125 x 125 pixels. While it is pressed it is drawn with the part under the cursor lit,
// and that part becomes the pad's state, which the click then acts on. The monitor page and the
// TV page each have one.
#pragma once

#include <cstdint>
#include <optional>

#include "cpl/centring/pad_ids.h"
#include "cpl/frame/page_handler.h"
#include "cpl/platform/drawing.h"

namespace kz::cpl {

enum class PadRegion : int32_t { None = -1, Top = 0, Bottom = 1, Left = 2, Right = 3, Centre = 4 };

inline constexpr int32_t kPadSize = 125;
inline constexpr uint16_t kPadIdleBitmap = IDB_PAD_IDLE;
// The pressed pictures, by region: top, bottom, left, right, centre.
inline constexpr uint16_t kPadPressedBitmaps[5] = {IDB_PAD_TOP, IDB_PAD_BOTTOM, IDB_PAD_LEFT,
                                                   IDB_PAD_RIGHT, IDB_PAD_CENTRE};

// Inside the diamond x + y > 62, x - y < 62, y - x < 62, x + y < 186 (pad coordinates).
bool InPadDiamond(int32_t x, int32_t y);
// The region under (x, y) in the button's client coordinates: tested only inside the diamond,
// in the order top, bottom, left, right, centre; None outside all of them.
PadRegion PadHitTest(int32_t x, int32_t y);

class CentringPad {
 public:
  explicit CentringPad(int32_t controlId) : controlId_(controlId) {}
  // WM_DRAWITEM on `page`; false when it is not the pad's. The idle picture when the button is
  // up; when it is pressed, the picture of the region under the cursor, which becomes the state
  // (outside every region nothing is drawn and the state stays). Drawn on a device context of
  // the page, taken and released here.
  bool Draw(Drawing& drawing, WindowHandle page, const DrawItem& item);
  // The state the click acts on; it becomes None.
  PadRegion TakeClick();
  PadRegion state() const { return state_; }

 private:
  int32_t controlId_;
  PadRegion state_ = PadRegion::None;
};

}  // namespace kz::cpl
