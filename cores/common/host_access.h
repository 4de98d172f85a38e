// Reaching host memory through a selector or a flat address that the host handed over. A
// selector's limit alone does not say that memory lies behind it (a flat selector covers all of
// the linear space, an over-wide one more than its block), so every reach also checks that the
// bytes are mapped RAM; and the selector's rights must allow the access. Code that may meet a bad
// pointer asks here first and refuses the call instead of faulting.
#pragma once

#include <cstdint>
#include <optional>

#include "cores/common/record_view.h"
#include "sim/machine/machine.h"

namespace kz::core {

// The linear address of sel:off for `len` bytes accessed as `a`, or nothing.
std::optional<uint32_t> Reach(const sim::Machine& m, uint16_t sel, uint32_t off, uint32_t len,
                              sim::Access a);
inline std::optional<uint32_t> Reach(const sim::Machine& m, sim::FarPtr16 p, uint32_t len,
                                     sim::Access a) {
  return Reach(m, p.sel, p.off, len, a);
}
// The same reach, resolved into the record's bytes (len > 0).
std::optional<RecordBytes> ReachRecord(const sim::Machine& m, uint16_t sel, uint32_t off, uint32_t len,
                                       sim::Access a);
inline std::optional<RecordBytes> ReachRecord(const sim::Machine& m, sim::FarPtr16 p, uint32_t len,
                                              sim::Access a) {
  return ReachRecord(m, p.sel, p.off, len, a);
}
// A flat address: `len` bytes of mapped RAM at a non-zero address, or nothing.
std::optional<uint32_t> ReachFlat(const sim::Machine& m, uint32_t linear, uint32_t len);

}  // namespace kz::core
