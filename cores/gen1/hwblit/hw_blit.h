// The chip BitBlt entries of the first generation: they draw on the screen and on device bitmaps
// that the offscreen manager has placed in video memory, by writing the chip's command FIFO.
// Slot 4 (no source, no pattern), slot 5 (with a source: blit, image upload or colour
// expansion), slot 6 (with a pattern; also Output's span filler for chip destinations), slot 7
// (with source and pattern) and slot 47 (the visible screen cleared to black). Each reads the
// BitBlt HostFrame that the call's registers locate and answers in the slot result convention;
// a frame, destination header, source header, DRAWMODE or brush that the host's selectors do not
// cover answers 0. After every entry the chip's clip is the default, the destination surface the
// screen's, and the free count of HwInfoBlock the room that is left.
#pragma once

#include <cstdint>

#include "cores/gen1/blit/blit_env.h"

namespace kz::gen1 {

template <int Bits> uint32_t ClearScreen(BlitEnv& env);
template <int Bits> uint32_t HwBitBltDst(BlitEnv& env);
template <int Bits> uint32_t HwBitBltSrc(BlitEnv& env);
template <int Bits> uint32_t HwBitBltPat(BlitEnv& env);
template <int Bits> uint32_t HwBitBltSrcPat(BlitEnv& env);

}  // namespace kz::gen1
