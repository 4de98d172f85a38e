// The stretch entries of the first generation: the shared entries (cores/common/stretch) with the
// first generation's records, colour rules (5-5-5 colours), BitBlt rows and the stretch engine
// writing the command FIFO (fifo_channel.h).
#pragma once

#include <cstdint>

#include "cores/common/stretch/stretch_entries.h"
#include "cores/gen1/blit/blit_env.h"

namespace kz::gen1 {

using core::stretch::StretchColourMatch;

template <int Bits>
uint32_t StretchBltDispatch(BlitEnv& env, const StretchColourMatch& colours = {});
template <int Bits>
uint32_t StretchDIBitsDispatch(BlitEnv& env, const StretchColourMatch& colours = {});

}  // namespace kz::gen1
