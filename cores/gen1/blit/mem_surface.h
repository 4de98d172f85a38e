// The processor's view of memory bitmaps is shared by both generations
// (cores/common/mem_surface.h); the first generation's code names it here.
#pragma once

#include "cores/common/mem_surface.h"

namespace kz::gen1 {

using core::HeaderInfo;
using core::HugeScanLocate;
using core::MemSurface;
using core::ReadHeaderInfo;
using core::ReadMemSurface;
using core::SurfaceRows;

}  // namespace kz::gen1
