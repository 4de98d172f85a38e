/*
 * Keeps descriptors in lazily made pages, indexed by selector without its privilege bits.
 * allocate(), set() and release() change entries and keep allocated_ equal to the number of local
 * entries in use. The queries go through lookup() and answer no for a selector that is null,
 * unknown or not present, while linear() turns the same conditions into faults.
 */
#include "sim/machine/descriptors.h"

#include "sim/machine/fault.h"

namespace kz::sim {

namespace {
constexpr uint16_t kFirstIndex = 0x20, kEndIndex = 0x2000;
// Index 0x20 gives 0x107 and the last index, 0x1FFF, gives 0xFFFF, so each index fits in 16 bits.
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

// Only these entries count towards allocated_. Selectors installed by set() outside this range
// take nothing from the capacity.
bool DescriptorTable::is_local(uint16_t key) const {
  return (key & 4) && (key >> 3) >= kFirstIndex;
}

DescriptorTable::Entry* DescriptorTable::entry(uint16_t key, bool make) {
  // Dropping the two privilege bits leaves index and table bit: key 0x104 is entry 65 of page 0.
  const uint32_t index = uint32_t(key) >> 2;
  std::unique_ptr<Page>& p = pages_[index / kPageEntries];
  if (!p) {
    if (!make) return nullptr;
    p = std::make_unique<Page>();
  }
  return &(*p)[index % kPageEntries];
}

uint16_t DescriptorTable::allocate(const Descriptor& d) {
  if (allocated_ >= kCapacity)
    fault("the descriptor table is full: all %zu local selectors are in use (none was given back)",
          kCapacity);
  // The search ends because the check above leaves at least one local entry unused. The index
  // moves on after each try, so a released selector is handed out again only once the search has
  // come round to it.
  for (;;) {
    const uint16_t sel = local_selector(next_index_);
    if (++next_index_ >= kEndIndex) next_index_ = kFirstIndex;
    Entry* e = entry(selector_key(sel), true);
    if (!e->used) {
      e->d = d;
      e->used = true;
      ++allocated_;
      return sel;
    }
  }
}

void DescriptorTable::set(uint16_t sel, const Descriptor& d) {
  const uint16_t key = selector_key(sel);
  if (key == 0) fault("the null selector cannot be given a descriptor");
  Entry* e = entry(key, true);
  // Replacing a descriptor already in use must not count it twice.
  if (is_local(key) && !e->used) ++allocated_;
  e->d = d;
  e->used = true;
}

void DescriptorTable::release(uint16_t sel) {
  const uint16_t key = selector_key(sel);
  if (key == 0) return;
  Entry* e = entry(key, false);
  // Releasing a selector twice has no effect, which keeps the count right.
  if (!e || !e->used) return;
  e->used = false;
  e->d = {};
  if (is_local(key)) --allocated_;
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
  return d && d->present && RightsAllow(*d, a);
}

bool DescriptorTable::covers(uint16_t sel, uint32_t off, uint32_t len) const {
  const Descriptor* d = lookup(sel);
  return d && d->present && WithinLimit(*d, off, len);
}

// Tests in turn what translate() tests at once, so that each fault can name its cause.
uint32_t DescriptorTable::linear(uint16_t sel, uint32_t off, uint32_t len, Access a) const {
  const Descriptor* d = lookup(sel);
  if (!d) fault("selector 0x%04X is null or unknown (%s at offset 0x%X)", sel, to_string(a), off);
  if (!d->present) fault("selector 0x%04X is not present", sel);
  if (!RightsAllow(*d, a))
    fault("a %s through selector 0x%04X at offset 0x%X: the %s segment does not allow it",
          to_string(a), sel, off,
          d->code ? (d->readable ? "code" : "execute-only code") : (d->writable ? "data" : "read-only data"));
  // The sum is 64-bit so that a high offset cannot wrap round to a low one. With limit 0xFFFF, 2
  // bytes at 0xFFFE pass and 4 bytes fault.
  if (len && uint64_t(off) + len - 1 > d->limit)
    fault("offset 0x%X + %u runs past the limit 0x%X of selector 0x%04X", off, len, d->limit, sel);
  return d->base + off;
}

}  // namespace kz::sim
