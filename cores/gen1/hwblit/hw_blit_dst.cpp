// Slot 47 (ClearScreen) and slot 4 (HwBitBltDst): one rectangle of the rectangle object.
#include "cores/gen1/hwblit/hw_blit.h"
#include "cores/gen1/hwblit/hw_call.h"

namespace kz::gen1 {

// Each entry draws one rectangle through the chip's FIFO. ClearScreen builds its own Fifo and
// reads no frame; HwBitBltDst lets HwCall check the frame, cuts the rectangle in place, and
// brackets the draw with surface_to_bitmap and surface_to_screen.
template <int Bits>
uint32_t ClearScreen(BlitEnv& env) {
  const core::RecordView hw = env.hw();
  Fifo f(env.m(), env.glue.hw_info_block(), env.st.fence_word);
  // Six writes of 4 bytes each; the Fifo's destructor stores the remaining count on return.
  f.wait_for_room(24, kSurfaceSub);
  f.write(kSurfaceSub, 0x308, hw.u32(hwinfo::kPitch));
  f.write(kSurfaceSub, 0x30C, 0);
  f.write(kRopSub, 0x300, 0x00);  // BLACKNESS
  f.write(kRectSub, 0x3FC, 0);
  f.write(kRectSub, 0x400, 0);
  f.write(kRectSub, 0x404, uint32_t(hw.u16(hwinfo::kVisibleWidth)) << 16 | hw.u16(hwinfo::kVisibleHeight));
  return 1;
}

template <int Bits>
uint32_t HwBitBltDst(BlitEnv& env) {
  HwCall<Bits> c(env);
  if (!c.ok()) return 0;
  // 0xAA leaves the destination as it is, so the call succeeds without drawing.
  if (c.rop_word == 0xAA) return 1;
  BltRect& r = c.frame->rect;
  // Nothing left after the cut is also success.
  if (!c.clip_to_dest(r, false)) return 1;
  c.surface_to_bitmap();
  c.fifo.wait_for_room(16, kRopSub);
  c.fifo.write(kRopSub, 0x300, c.rop_word);
  c.fifo.write(kRectSub, 0x3FC, 0);
  // As the frame holds them (DestY | DestX << 16, yExt | xExt << 16), once cut.
  c.fifo.write(kRectSub, 0x400, XY(r.dy, r.dx));
  c.fifo.write(kRectSub, 0x404, XY(r.h, r.w));
  c.fifo.command_fence();
  c.surface_to_screen();
  return 1;
}

#define KZ_INSTANTIATE(B)                         \
  template uint32_t ClearScreen<B>(BlitEnv&); \
  template uint32_t HwBitBltDst<B>(BlitEnv&);
KZ_INSTANTIATE(8)
KZ_INSTANTIATE(16)
KZ_INSTANTIATE(32)
#undef KZ_INSTANTIATE

}  // namespace kz::gen1
