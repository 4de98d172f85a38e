// The processor BitBlt entries for memory-bitmap destinations of the build's depth: slot 8
// (destination only), slot 9 (with a source), slot 10 (with a pattern; also Output's interior
// filler through a span list) and slot 11 (with source and pattern). A 1-bit destination is
// handed to MonoBitBlt. Each reads the BitBlt HostFrame that the call's registers locate and
// answers in the slot result convention.
#pragma once

#include <cstdint>

#include "cores/gen1/blit/blit_env.h"

namespace kz::gen1 {

template <int Bits> uint32_t SwBitBltDst(BlitEnv& env);
template <int Bits> uint32_t SwBitBltSrc(BlitEnv& env);
template <int Bits> uint32_t SwBitBltPat(BlitEnv& env);
template <int Bits> uint32_t SwBitBltSrcPat(BlitEnv& env);

}  // namespace kz::gen1
