/*
 * Holds the linear space as a list of regions sorted by base, each backed by its own RAM or by a
 * device. Reads, writes and spans go through checked(), which finds the one region for the whole
 * range or faults; RAM is then touched directly, while a device is called with an offset from its
 * region's base. last_ remembers the region found last and is dropped whenever the list changes.
 */
#include "sim/machine/linear_memory.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "sim/machine/fault.h"

namespace kz::sim {

// The bytes come from calloc, so they must go back through free and not delete.
void Region::FreeDeleter::operator()(uint8_t* p) const { std::free(p); }

namespace {
Region& insert_region(std::vector<std::unique_ptr<Region>>& regions, std::unique_ptr<Region> r) {
  // The end is computed in 64 bits: a region may reach exactly 4 GB but not pass it, and an empty
  // one is refused.
  if (r->size == 0 || uint64_t(r->base) + r->size > 0x100000000ull)
    fault("region %s at 0x%08X size 0x%X does not fit the linear space", r->name.c_str(), r->base,
          r->size);
  auto pos = std::lower_bound(regions.begin(), regions.end(), r->base,
                              [](const std::unique_ptr<Region>& a, uint32_t b) { return a->base < b; });
  // The list is sorted and free of overlaps, so only the neighbours can overlap the new region.
  const Region* next = pos == regions.end() ? nullptr : pos->get();
  const Region* prev = pos == regions.begin() ? nullptr : std::prev(pos)->get();
  for (const Region* o : {prev, next}) {
    // Ends are exclusive, so a region of 0x1000 bytes at 0x1000 may touch one at 0x2000.
    if (o && uint64_t(r->base) < uint64_t(o->base) + o->size && uint64_t(o->base) < uint64_t(r->base) + r->size)
      fault("region %s at 0x%08X overlaps %s", r->name.c_str(), r->base, o->name.c_str());
  }
  // The vector moves only the owning pointers, so the returned reference stays valid until the
  // region is unmapped.
  return **regions.insert(pos, std::move(r));
}
}  // namespace

Region& LinearMemory::map_ram(std::string name, uint32_t base, uint32_t size) {
  auto r = std::make_unique<Region>();
  r->name = std::move(name);
  r->base = base;
  r->size = size;
  // calloc: large regions get zero pages lazily from the system.
  r->ram.reset(static_cast<uint8_t*>(std::calloc(size, 1)));
  if (!r->ram) throw std::bad_alloc();
  last_ = nullptr;
  return insert_region(regions_, std::move(r));
}

Region& LinearMemory::map_device(std::string name, uint32_t base, uint32_t size, MmioDevice& device) {
  auto r = std::make_unique<Region>();
  r->name = std::move(name);
  r->base = base;
  r->size = size;
  // The region only borrows the device, which must outlive the mapping.
  r->device = &device;
  last_ = nullptr;
  return insert_region(regions_, std::move(r));
}

void LinearMemory::unmap(uint32_t base) {
  // Without this, last_ could point to the erased region and the next find() would read freed
  // memory.
  last_ = nullptr;
  auto it = std::lower_bound(regions_.begin(), regions_.end(), base,
                             [](const std::unique_ptr<Region>& a, uint32_t b) { return a->base < b; });
  // Only the exact base names a region; an address inside one is a fault.
  if (it == regions_.end() || (*it)->base != base) fault("unmap: no region at 0x%08X", base);
  regions_.erase(it);
}

// Tries the region of the previous hit first. Otherwise upper_bound gives the first region
// starting after addr, so the one before it is the only candidate. The whole range is put to that
// one region. A hit updates last_ although the method is const.
const Region* LinearMemory::find(uint32_t addr, uint64_t len) const {
  if (last_ && last_->contains(addr, len)) return last_;
  auto it = std::upper_bound(regions_.begin(), regions_.end(), addr,
                             [](uint32_t a, const std::unique_ptr<Region>& r) { return a < r->base; });
  if (it == regions_.begin()) return nullptr;
  const Region* r = std::prev(it)->get();
  if (!r->contains(addr, len)) return nullptr;
  last_ = r;
  return r;
}

// Answers false for a device or an unmapped range instead of faulting.
bool LinearMemory::is_ram(uint32_t addr, uint64_t len) const {
  const Region* r = find(addr, len);
  return r && r->ram;
}

Region& LinearMemory::checked(uint32_t a, uint64_t len, const char* what) {
  const Region* r = find(a, len);
  if (!r) fault("%s of %llu bytes at linear 0x%08X: outside every mapped region", what,
                (unsigned long long)len, a);
  return const_cast<Region&>(*r);
}

uint32_t LinearMemory::read(uint32_t a, unsigned bytes) {
  Region& r = checked(a, bytes, "read");
  // A device gets the access whole, with its width, rather than split into bytes.
  if (r.device) return r.device->mmio_read(a - r.base, bytes);
  const uint8_t* p = r.ram.get() + (a - r.base);
  uint32_t v = 0;
  // Lowest byte first, whatever the order of the machine running this: bytes 34 12 read as 0x1234.
  // At most 4 bytes fit in the result.
  for (unsigned i = 0; i < bytes; ++i) v |= uint32_t(p[i]) << (8 * i);
  return v;
}

void LinearMemory::write(uint32_t a, unsigned bytes, uint32_t v) {
  Region& r = checked(a, bytes, "write");
  if (r.device) return r.device->mmio_write(a - r.base, bytes, v);
  uint8_t* p = r.ram.get() + (a - r.base);
  for (unsigned i = 0; i < bytes; ++i) p[i] = uint8_t(v >> (8 * i));
}

// Gives direct access to the RAM, so the span must not be used after the region is unmapped. A
// device has no bytes to point at and faults.
std::span<uint8_t> LinearMemory::span(uint32_t addr, uint32_t len) {
  Region& r = checked(addr, len, "span");
  if (!r.ram) fault("span of %u bytes at 0x%08X: region %s is a device", len, addr, r.name.c_str());
  return {r.ram.get() + (addr - r.base), len};
}

void LinearMemory::read_block(uint32_t addr, void* dst, size_t len) {
  if (!len) return;
  Region& r = checked(addr, len, "read");
  // A device sees a block as single-byte reads in rising address order; write_block does the same
  // with writes.
  if (r.device) {
    auto* d = static_cast<uint8_t*>(dst);
    for (size_t i = 0; i < len; ++i) d[i] = uint8_t(r.device->mmio_read(uint32_t(addr - r.base + i), 1));
    return;
  }
  std::memcpy(dst, r.ram.get() + (addr - r.base), len);
}

void LinearMemory::write_block(uint32_t addr, const void* src, size_t len) {
  if (!len) return;
  Region& r = checked(addr, len, "write");
  if (r.device) {
    auto* s = static_cast<const uint8_t*>(src);
    for (size_t i = 0; i < len; ++i) r.device->mmio_write(uint32_t(addr - r.base + i), 1, s[i]);
    return;
  }
  std::memcpy(r.ram.get() + (addr - r.base), src, len);
}

void LinearMemory::fill(uint32_t addr, uint8_t value, size_t len) {
  if (!len) return;
  // Going through span() makes filling a device a fault, unlike write_block, which passes the
  // bytes on.
  std::memset(span(addr, uint32_t(len)).data(), value, len);
}

void LinearMemory::move(uint32_t dst, uint32_t src, size_t len) {
  if (!len) return;
  // Both ranges are checked before a byte moves, so a fault leaves the destination untouched. They
  // may overlap, hence memmove.
  uint8_t* s = span(src, uint32_t(len)).data();
  uint8_t* d = span(dst, uint32_t(len)).data();
  std::memmove(d, s, len);
}

}  // namespace kz::sim
