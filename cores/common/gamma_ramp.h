// The gamma ramp of slot 21 as both generations read and write it: the caller's three tables of
// 256 16-bit values (red at +0x000, green at +0x200, blue at +0x400) against HwColorTable, whose
// entries are 0x00RRGGBB. Setting keeps the top byte of each value; reading gives each byte back
// as the high byte of its value.
#pragma once

#include <cstdint>
#include <optional>

#include "cores/common/entry_glue.h"
#include "sim/machine/machine.h"

namespace kz::core {

inline constexpr uint32_t kRampBytes = 3 * 0x200;
inline constexpr uint32_t kColorTableBytes = 0x400;

// A call of slot 21: frame +0x06 the ramp's 16:16 pointer, +0x0A non-zero to set, 0 to read.
struct GammaCall {
  bool set = false;
  uint32_t ramp = 0;   // linear, all kRampBytes reachable: readable to set, writable to read
  uint32_t table = 0;  // HwColorTable, linear (HostSharedBlock +0x4C)
};
// Nothing when the frame, the ramp or the table cannot be reached as the direction needs.
std::optional<GammaCall> ReadGammaCall(CoreGlue& glue, const sim::Regs& r);

// HwColorTable from the ramp, and the ramp from HwColorTable.
void RampToTable(sim::LinearMemory& mem, const GammaCall& c);
void TableToRamp(sim::LinearMemory& mem, const GammaCall& c);

}  // namespace kz::core
