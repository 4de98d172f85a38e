// The descriptor table of the segmented model: selector to base, limit and access rights. The
// queries mirror the processor's own: the limit of a selector (LSL), readability (VERR) and
// writability (VERW) give "no" instead of faulting; translating an access through a selector
// faults when the selector does not cover it or its rights do not allow it (a write through a
// read-only or code segment, a read through an execute-only one, a jump into data).
#pragma once

#include <cstddef>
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
  bool readable = true;   // code segments: readable code (false: execute-only)
  bool writable = true;   // data segments only
  bool big = false;       // 32-bit segment (D/B bit); 16-bit otherwise
};

// What an access through a selector does.
enum class Access : uint8_t { Read, Write, Execute };

class DescriptorTable {
 public:
  // Local selectors the table can hand out (indices 0x20 to 0x1FFF).
  static constexpr size_t kCapacity = 0x2000 - 0x20;

  // Allocates a fresh local selector (table bit and privilege level 3 set, as the host's are). A
  // full table is a Fault at once.
  uint16_t allocate(const Descriptor& d);
  // Installs a descriptor under a chosen selector (the system's fixed flat selectors).
  void set(uint16_t sel, const Descriptor& d);
  void release(uint16_t sel);
  // Selectors allocated and not released.
  size_t allocated() const { return allocated_; }

  const Descriptor* lookup(uint16_t sel) const;
  Descriptor* lookup_mut(uint16_t sel);

  std::optional<uint32_t> limit(uint16_t sel) const;  // LSL: none for null, absent or unknown
  bool readable(uint16_t sel) const;                   // VERR
  bool writable(uint16_t sel) const;                   // VERW
  // True when the selector is present and its rights allow the access.
  bool allows(uint16_t sel, Access a) const;
  // True when the selector is usable and offsets [off, off+len) lie within its limit.
  bool covers(uint16_t sel, uint32_t off, uint32_t len) const;
  // covers() and allows() together: the access would not fault in the translation.
  bool reaches(uint16_t sel, uint32_t off, uint32_t len, Access a) const {
    return allows(sel, a) && covers(sel, off, len);
  }

  // Linear address of sel:off for an access of len bytes; a Fault when the selector is null,
  // absent or unknown, its rights do not allow the access, or the access runs past the limit.
  uint32_t linear(uint16_t sel, uint32_t off, uint32_t len, Access a) const;
  uint32_t linear(FarPtr16 p, uint32_t len, Access a) const { return linear(p.sel, p.off, len, a); }
  uint32_t linear(FarPtr32 p, uint32_t len, Access a) const { return linear(p.sel, p.off, len, a); }

 private:
  bool is_local(uint16_t key) const;

  std::unordered_map<uint16_t, Descriptor> table_;
  uint16_t next_index_ = 0x20;
  size_t allocated_ = 0;
};

const char* to_string(Access a);

}  // namespace kz::sim
