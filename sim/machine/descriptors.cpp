#include "sim/machine/descriptors.h"

#include "sim/machine/fault.h"

namespace kz::sim {

uint16_t DescriptorTable::allocate(const Descriptor& d) {
  for (;;) {
    uint16_t sel = uint16_t(next_index_ << 3 | 4 | 3);
    if (++next_index_ >= 0x2000) next_index_ = 0x20;
    if (!table_.count(selector_key(sel))) {
      table_[selector_key(sel)] = d;
      return sel;
    }
  }
}

void DescriptorTable::set(uint16_t sel, const Descriptor& d) {
  if (selector_key(sel) == 0) fault("the null selector cannot be given a descriptor");
  table_[selector_key(sel)] = d;
}

void DescriptorTable::release(uint16_t sel) { table_.erase(selector_key(sel)); }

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

bool DescriptorTable::readable(uint16_t sel) const {
  const Descriptor* d = lookup(sel);
  return d && d->present && d->readable;
}

bool DescriptorTable::writable(uint16_t sel) const {
  const Descriptor* d = lookup(sel);
  return d && d->present && !d->code && d->writable;
}

bool DescriptorTable::covers(uint16_t sel, uint32_t off, uint32_t len) const {
  const Descriptor* d = lookup(sel);
  if (!d || !d->present) return false;
  if (len == 0) return off <= d->limit;
  return uint64_t(off) + len - 1 <= d->limit;
}

uint32_t DescriptorTable::linear(uint16_t sel, uint32_t off, uint32_t len) const {
  const Descriptor* d = lookup(sel);
  if (!d) fault("selector 0x%04X is null or unknown (offset 0x%X)", sel, off);
  if (!d->present) fault("selector 0x%04X is not present", sel);
  if (len && uint64_t(off) + len - 1 > d->limit)
    fault("offset 0x%X + %u runs past the limit 0x%X of selector 0x%04X", off, len, d->limit, sel);
  return d->base + off;
}

}  // namespace kz::sim
