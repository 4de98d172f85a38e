// Slot 39, HwSaveScreenBitmap: the host saves the screen under a menu or a dialog and later
// restores or discards it. One rectangle is held at a time: in offscreen video memory (placed
// through the offscreen manager as the save descriptor, copied by the chip's blit object) or,
// when offscreen memory is forbidden or full, in a block of the small-block heap (read back
// through BounceBuffer, written back through the image object).
#pragma once

#include <cstdint>

#include "cores/common/offscreen/offscreen_manager.h"
#include "cores/common/small_heap.h"
#include "cores/gen1/blit/blit_env.h"

namespace kz::gen1 {

// The host-memory save block: corners and size as 16-bit pairs, the address of its rows, then
// the rows (a whole number of dwords each), top to bottom.
namespace save_block {
inline constexpr uint32_t kTopLeft = 0x00;      // left (16), top (16)
inline constexpr uint32_t kBottomRight = 0x04;  // right (16), bottom (16)
inline constexpr uint32_t kSize = 0x08;         // width (16), height (16)
inline constexpr uint32_t kRowsAddress = 0x0C;  // 32: the block + kRows
inline constexpr uint32_t kRows = 0x10;
}  // namespace save_block

// What slot 39 holds between calls.
struct ScreenSaveState {
  // The video-memory save (held while the save descriptor's deDriverReserved is not 0).
  uint32_t top_left = 0, bottom_right = 0, size = 0;
  uint32_t block = 0;  // the host-memory save block, 0 when none is held
};

// Frame +0x06 wCommand (0 save, 1 restore, 2 discard), +0x08 lpRect (left, top, right, bottom,
// 16 bits each; read for save and restore). Result 1 done, 0 refused: no rectangle, a save while
// one is held, an empty rectangle or one that does not lie on the visible screen, no memory, a
// restore with no save held or with another rectangle than the saved one, any other command.
// Discard always answers 1.
template <int Bits>
uint32_t HwSaveScreenBitmap(BlitEnv& env, core::OffscreenManager& offscreen, core::SmallHeap& heap,
                            ScreenSaveState& st);

}  // namespace kz::gen1
