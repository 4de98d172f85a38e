// The descriptor table of the segmented model: selector to base, limit and access rights. The
// queries mirror the processor's own: the limit of a selector (LSL), readability (VERR) and
// writability (VERW) give "no" instead of faulting; translating an access through a selector
// faults when the selector does not cover it or its rights do not allow it (a write through a
// read-only or code segment, a read through an execute-only one, a jump into data).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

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

// Whether a present descriptor's rights allow the access.
constexpr bool RightsAllow(const Descriptor& d, Access a) {
  switch (a) {
    case Access::Read: return d.readable;
    case Access::Write: return !d.code && d.writable;
    case Access::Execute: return d.code;
  }
  return false;
}
// Whether offsets [off, off+len) lie within the descriptor's limit (len 0: off itself).
constexpr bool WithinLimit(const Descriptor& d, uint32_t off, uint32_t len) {
  return len == 0 ? off <= d.limit : uint64_t(off) + len - 1 <= d.limit;
}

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

  const Descriptor* lookup(uint16_t sel) const {
    const uint32_t index = selector_key(sel) >> 2;
    if (index == 0) return nullptr;
    const Page* p = pages_[index / kPageEntries].get();
    if (!p) return nullptr;
    const Entry& e = (*p)[index % kPageEntries];
    return e.used ? &e.d : nullptr;
  }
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
    return translate(sel, off, len, a).has_value();
  }
  // The linear address of an access that reaches() allows, or nothing.
  std::optional<uint32_t> translate(uint16_t sel, uint32_t off, uint32_t len, Access a) const {
    const Descriptor* d = lookup(sel);
    if (!d || !d->present || !RightsAllow(*d, a) || !WithinLimit(*d, off, len)) return std::nullopt;
    return d->base + off;
  }

  // Linear address of sel:off for an access of len bytes; a Fault when the selector is null,
  // absent or unknown, its rights do not allow the access, or the access runs past the limit.
  uint32_t linear(uint16_t sel, uint32_t off, uint32_t len, Access a) const;
  uint32_t linear(FarPtr16 p, uint32_t len, Access a) const { return linear(p.sel, p.off, len, a); }
  uint32_t linear(FarPtr32 p, uint32_t len, Access a) const { return linear(p.sel, p.off, len, a); }

 private:
  bool is_local(uint16_t key) const;
  // The entry of a selector, made when `make`; null when there is none.
  struct Entry;
  Entry* entry(uint16_t key, bool make);

  // Every selector key (index and table bit) has its entry, looked up by direct indexing: pages
  // of entries, made when a selector in them is first given a descriptor. Entries never move, so
  // a descriptor's address stays valid until it is released.
  struct Entry {
    Descriptor d;
    bool used = false;
  };
  static constexpr size_t kPageEntries = 256;
  using Page = std::array<Entry, kPageEntries>;
  std::array<std::unique_ptr<Page>, 0x4000 / kPageEntries> pages_;
  uint16_t next_index_ = 0x20;
  size_t allocated_ = 0;
};

const char* to_string(Access a);

}  // namespace kz::sim
