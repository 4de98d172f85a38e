// Temporary 1-bit copies of colour sources for BitBlt onto 1-bit bitmaps: a bit is 1 where the
// source pixel has the drawing mode's background colour. The copy's BITMAP header is the one at
// the start of HostScratchArea; its bits are the host scratch buffer when they fit in 64 KB and a
// block from the host otherwise (its handle in HwInfoBlock+0x66, freed by the caller).
#pragma once

#include <cstdint>

#include "cores/gen1/blit/blit_env.h"
#include "cores/gen1/blit/blit_frame.h"
#include "sim/machine/far_ptr.h"

namespace kz::gen1 {

// Whole lines first .. first + lines - 1 of a memory bitmap of the build's depth. 1 built, 0 the
// host refused the allocation (or the source cannot be read), -1 another depth.
template <int Bits>
uint32_t MonoTempFromBitmap(BlitEnv& env, sim::FarPtr16 src, const DrawMode& mode, int32_t first,
                            int32_t lines);

// The rectangle (x, y, width, lines) of video memory at the engine's ReadBackSource, read back
// through BounceBuffer. 1 built, 0 allocation refused, -1 when a line does not fit a half of
// BounceBuffer or the engine has no host memory to read into.
template <int Bits>
uint32_t MonoTempFromScreen(BlitEnv& env, const DrawMode& mode, int32_t y, int32_t lines,
                            int32_t x, int32_t width);

// The temporary header's 16:16 address.
sim::FarPtr16 MonoTempHeader(const BlitEnv& env);

}  // namespace kz::gen1
