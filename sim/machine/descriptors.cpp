#include "sim/machine/descriptors.h"

#include "sim/machine/fault.h"

namespace kz::sim {

namespace {
constexpr uint16_t kFirstIndex = 0x20, kEndIndex = 0x2000;
constexpr uint16_t local_selector(uint16_t index) { return uint16_t(index << 3 | 4 | 3); }
}  // namespace

const char* to_string(Access a) {
  switch (a) {
    case Access::Read: return "read";
    case Access::Write: return "write";
    case Access::Execute: return "execute";
  }
  return "?";
}

bool DescriptorTable::is_local(uint16_t key) const {
  return (key & 4) && (key >> 3) >= kFirstIndex;
}

uint16_t DescriptorTable::allocate(const Descriptor& d) {
  if (allocated_ >= kCapacity)
    fault("the descriptor table is full: all %zu local selectors are in use (none was given back)",
          kCapacity);
  for (;;) {
    const uint16_t sel = local_selector(next_index_);
    if (++next_index_ >= kEndIndex) next_index_ = kFirstIndex;
    if (!table_.count(selector_key(sel))) {
      table_[selector_key(sel)] = d;
      ++allocated_;
      return sel;
    }
  }
}

void DescriptorTable::set(uint16_t sel, const Descriptor& d) {
  const uint16_t key = selector_key(sel);
  if (key == 0) fault("the null selector cannot be given a descriptor");
  if (is_local(key) && !table_.count(key)) ++allocated_;
  table_[key] = d;
}

void DescriptorTable::release(uint16_t sel) {
  const uint16_t key = selector_key(sel);
  if (table_.erase(key) && is_local(key)) --allocated_;
}

const Descriptor* DescriptorTable::lookup(uint16_t sel) const {
  if (selector_key(sel) == 0) return nullptr;
  auto it = table_.find(selector_key(sel));
  return it == table_.end() ? nullptr : &it->second;
}

Descriptor* DescriptorTable::lookup_mut(uint16_t sel) {
  return const_cast<Descriptor*>(static_cast<const DescriptorTable*>(this)->lookup(sel));
}

std::optional<uint32_t> DescriptorTable::limit(uint16_t sel) const {
  const Descriptor* d = lookup(sel);
  if (!d || !d->present) return std::nullopt;
  return d->limit;
}

bool DescriptorTable::readable(uint16_t sel) const { return allows(sel, Access::Read); }

bool DescriptorTable::writable(uint16_t sel) const { return allows(sel, Access::Write); }

bool DescriptorTable::allows(uint16_t sel, Access a) const {
  const Descriptor* d = lookup(sel);
  if (!d || !d->present) return false;
  switch (a) {
    case Access::Read: return d->readable;
    case Access::Write: return !d->code && d->writable;
    case Access::Execute: return d->code;
  }
  return false;
}

bool DescriptorTable::covers(uint16_t sel, uint32_t off, uint32_t len) const {
  const Descriptor* d = lookup(sel);
  if (!d || !d->present) return false;
  if (len == 0) return off <= d->limit;
  return uint64_t(off) + len - 1 <= d->limit;
}

uint32_t DescriptorTable::linear(uint16_t sel, uint32_t off, uint32_t len, Access a) const {
  const Descriptor* d = lookup(sel);
  if (!d) fault("selector 0x%04X is null or unknown (%s at offset 0x%X)", sel, to_string(a), off);
  if (!d->present) fault("selector 0x%04X is not present", sel);
  if (!allows(sel, a))
    fault("a %s through selector 0x%04X at offset 0x%X: the %s segment does not allow it",
          to_string(a), sel, off,
          d->code ? (d->readable ? "code" : "execute-only code") : (d->writable ? "data" : "read-only data"));
  if (len && uint64_t(off) + len - 1 > d->limit)
    fault("offset 0x%X + %u runs past the limit 0x%X of selector 0x%04X", off, len, d->limit, sel);
  return d->base + off;
}

}  // namespace kz::sim
