// The descriptor table of the segmented model: selector to base, limit and access rights. The
// queries mirror the processor's own: the limit of a selector (LSL), readability (VERR) and
// writability (VERW) give "no" instead of faulting; translating an access through a selector
// faults when the selector does not cover it.
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>

#include "sim/machine/far_ptr.h"

namespace kz::sim {

struct Descriptor {
  uint32_t base = 0;
  uint32_t limit = 0;  // last valid offset
  bool present = true;
  bool code = false;
  bool readable = true;   // code segments: readable code
  bool writable = true;   // data segments only
  bool big = false;       // 32-bit segment (D/B bit); 16-bit otherwise
};

class DescriptorTable {
 public:
  // Allocates a fresh local selector (table bit and privilege level 3 set, as the host's are).
  uint16_t allocate(const Descriptor& d);
  // Installs a descriptor under a chosen selector (the system's fixed flat selectors).
  void set(uint16_t sel, const Descriptor& d);
  void release(uint16_t sel);

  const Descriptor* lookup(uint16_t sel) const;
  Descriptor* lookup_mut(uint16_t sel);

  std::optional<uint32_t> limit(uint16_t sel) const;  // LSL: none for null, absent or unknown
  bool readable(uint16_t sel) const;                   // VERR
  bool writable(uint16_t sel) const;                   // VERW
  // True when the selector is usable and offsets [off, off+len) lie within its limit.
  bool covers(uint16_t sel, uint32_t off, uint32_t len) const;

  // Linear address of sel:off for an access of len bytes; a Fault when the selector is null,
  // absent or unknown, or the access runs past the limit.
  uint32_t linear(uint16_t sel, uint32_t off, uint32_t len = 1) const;
  uint32_t linear(FarPtr16 p, uint32_t len = 1) const { return linear(p.sel, p.off, len); }
  uint32_t linear(FarPtr32 p, uint32_t len = 1) const { return linear(p.sel, p.off, len); }

 private:
  std::unordered_map<uint16_t, Descriptor> table_;
  uint16_t next_index_ = 0x20;
};

}  // namespace kz::sim
