// The host's translation of palette indices as an 8-bit core finds it in HostSharedBlock: the
// translate-active byte (+0x58) and the 256-word table at +0x50. A table that is not in memory
// translates nothing. Both generations' 8-bit builds match colours through it.
#pragma once

#include <cstdint>

#include "cores/common/entry_glue.h"
#include "cores/depth8/colour_match.h"

namespace kz::depth8 {

IndexTranslation HostTranslation(const core::CoreGlue& glue, uint32_t pixel_mask);

}  // namespace kz::depth8
