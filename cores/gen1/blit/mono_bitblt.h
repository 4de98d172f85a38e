// BitBlt onto 1-bit memory bitmaps, for every ROP3 code: MonoBitBlt (slot 12, near; slot 32 is
// its far form and Output's interior filler for 1-bit bitmaps) picks its path from the operands
// the code reads; MonoBitBltSrcPat draws the codes that read source and pattern. Colour sources
// are first reduced to a temporary 1-bit copy.
#pragma once

#include <cstdint>

#include "cores/gen1/blit/blit_env.h"

namespace kz::gen1 {

template <int Bits> uint32_t MonoBitBlt(BlitEnv& env);

}  // namespace kz::gen1
