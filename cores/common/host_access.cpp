/*
 * Each reach translates the address first and then asks the memory whether RAM backs the whole
 * range, so a result can be used for all `len` bytes.
 */
#include "cores/common/host_access.h"

namespace kz::core {

std::optional<uint32_t> Reach(const sim::Machine& m, uint16_t sel, uint32_t off, uint32_t len,
                              sim::Access a) {
  const std::optional<uint32_t> lin = m.desc.translate(sel, off, len, a);
  // A zero length needs only a translation that succeeds; ReachRecord refuses it instead.
  if (!lin || (len && !m.mem.is_ram(*lin, len))) return std::nullopt;
  return lin;
}

std::optional<RecordBytes> ReachRecord(const sim::Machine& m, uint16_t sel, uint32_t off, uint32_t len,
                                       sim::Access a) {
  const std::optional<uint32_t> lin = m.desc.translate(sel, off, len, a);
  if (!lin || !len) return std::nullopt;
  uint8_t* bytes = m.mem.ram_bytes(*lin, len);
  if (!bytes) return std::nullopt;
  return RecordBytes(*lin, bytes, len);
}

std::optional<uint32_t> ReachFlat(const sim::Machine& m, uint32_t linear, uint32_t len) {
  // A zero length still tests one byte.
  if (!linear || !m.mem.is_ram(linear, len ? len : 1)) return std::nullopt;
  return linear;
}

}  // namespace kz::core
