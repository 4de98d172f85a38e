// What the uncompressed and the run-length-encoded transfers of slot 36 share once the header
// has been checked: the frame, the destination and its extent, and the clip.
#pragma once

#include <cstdint>
#include <optional>

#include "cores/common/dib/dib_call.h"
#include "cores/common/dib/dib_header.h"
#include "cores/gen1/blit/blit_env.h"
#include "cores/gen1/fifo.h"
#include "cores/gen1/hwblit/hw_call.h"

namespace kz::gen1 {

struct DibTransfer {
  core::dib::DibFrame frame;
  core::dib::DibHeader header;
  core::dib::DibDest dest;
  core::dib::ClipRect clip;
  bool clip_given = false;

  // Subchannel 2's surface switched to a device-bitmap destination, and back to the screen.
  void surface_to_bitmap(Fifo& f) const {
    if (!dest.tagged) return;
    f.wait_for_room(8, kSurfaceSub);
    f.write(kSurfaceSub, 0x308, dest.pitch);
    f.write(kSurfaceSub, 0x30C, dest.offset);
  }
  void surface_to_screen(Fifo& f, uint32_t screen_pitch) const {
    if (!dest.tagged) return;
    f.wait_for_room(8, kSurfaceSub);
    f.write(kSurfaceSub, 0x308, screen_pitch);
    f.write(kSurfaceSub, 0x30C, 0);
  }
  // The chip's clip set to the transfer's, and back to the default.
  void load_clip(Fifo& f) const {
    f.wait_for_room(8, kClipSub);
    f.write(kClipSub, 0x300, XY(clip.left, clip.top));
    f.write(kClipSub, 0x304, XY(clip.right - clip.left, clip.bottom - clip.top));
  }
  static void default_clip(Fifo& f) {
    f.wait_for_room(8, kClipSub);
    f.write(kClipSub, 0x300, 0);
    f.write(kClipSub, 0x304, kDefaultClipSize);
  }
};

// The destination and clip of a transfer whose header passed its checks: a null bits pointer or
// destination, or a destination header that cannot be read, answers 0. The clip (the frame's,
// or the chip's default of 2048 by 16384) is cut to the destination: a device bitmap's size, or
// the visible screen.
std::optional<uint32_t> PrepareTransfer(BlitEnv& env, DibTransfer& t);

// The run-length-encoded transfer, after the header checks of slot 36.
template <int Bits>
uint32_t HwSetDIBitsRle(BlitEnv& env, DibTransfer& t);

}  // namespace kz::gen1
