// The stretch entries of the second generation, slots 40 and 42: the shared entries and engine
// (cores/common/stretch) with this generation's records, its 5-6-5 colour rules and scaling
// objects (0x1A80 and 0x1C80 take 5-5-5 sources), its 12.20 ratio rule and default clip, and the
// command ring (ring_channel.h). It has no BitBlt rows 5 and 9: requests of equal extents and
// stretched screen or video-memory sources answer -1, so the host draws them. A 16-bpp StretchBlt
// source is taken in the screen's 5-6-5 format.
#pragma once

#include <cstdint>

#include "cores/gen2/core.h"

namespace kz::gen2 {

template <int Bits>
uint32_t StretchBltDispatch(Core<Bits>& core, sim::Regs& r);
template <int Bits>
uint32_t StretchDIBitsDispatch(Core<Bits>& core, sim::Regs& r);

}  // namespace kz::gen2
