// FarToFlat: a 16:32 pointer turned into the flat address of the same byte, for callers that hold
// a 32-bit offset (the host's routine takes a 16:16 pointer: the offset's low half goes to it and
// its high half is added back), together with the core's flat data selector through which the
// address is read.
#pragma once

#include <cstdint>

#include "cores/common/entry_glue.h"

namespace kz::core {

inline sim::FarPtr32 FarToFlat(CoreGlue& glue, sim::Regs& r, uint32_t offset, uint16_t selector) {
  return {glue.far_to_flat(r, selector, offset), glue.data_selector()};
}

}  // namespace kz::core
