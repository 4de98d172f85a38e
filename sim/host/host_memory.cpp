/*
 * Hands out simulated global blocks and page runs and keeps account of what is still held. An
 * allocation picks an unused handle, then place checks the budget, has reserve find an address
 * range and maps it as RAM; a block also gets a selector. Freeing runs the other way through
 * remove, which unmaps the range and returns it to the free map. Failed frees are counted, and
 * problems turns these counts and the remaining allocations into text.
 */
#include "sim/host/host_memory.h"

#include <algorithm>
#include <cstdio>

#include "sim/machine/fault.h"

namespace kz::sim {

namespace {
constexpr uint16_t kFirstBlockHandle = 0x100;
constexpr uint32_t kFirstPageHandle = 0x5000, kPageHandles = 0x10000;
}  // namespace

HostMemory::HostMemory(Machine& m, uint32_t base, uint32_t span, uint32_t budget)
    : m_(m), base_(base), budget_(budget), cursor_(base) {
  free_[base] = span;
}

HostMemory::~HostMemory() {
  // The descriptor table belongs to the machine, so selectors of blocks still live are given back
  // to it.
  for (const auto& [h, b] : blocks_) m_.desc.release(b.selector);
}

uint32_t HostMemory::reserve(uint32_t bytes, uint32_t align, uint32_t skew) {
  // Next fit: the space after the last reservation first, then from the start.
  for (int pass = 0; pass < 2; ++pass) {
    const uint32_t from = pass == 0 ? cursor_ : base_;
    // Steps back one region because the one containing from may begin before it; if that region
    // ends at or before from, the lo test skips it.
    auto it = free_.upper_bound(from);
    if (it != free_.begin()) --it;
    for (; it != free_.end(); ++it) {
      const uint64_t fend = uint64_t(it->first) + it->second;
      const uint64_t lo = std::max<uint64_t>(it->first, from);
      if (lo >= fend) continue;
      // The skew is added after aligning, so start itself need not be a multiple of align. The
      // 64-bit sums keep a range near 4 GB from wrapping past the fend check.
      const uint64_t start = (lo + kGuard + align - 1) / align * align + skew;
      if (start + bytes > fend) continue;
      const uint32_t fstart = it->first;
      free_.erase(it);
      if (lo > fstart) free_[fstart] = uint32_t(lo - fstart);
      if (start + bytes < fend) free_[uint32_t(start + bytes)] = uint32_t(fend - start - bytes);
      // The guard and alignment gap below start belong to the reservation, so unreserve recovers
      // them as well.
      reserved_[uint32_t(start)] = {uint32_t(lo), uint32_t(start + bytes)};
      cursor_ = uint32_t(start + bytes);
      return uint32_t(start);
    }
  }
  return 0;
}

void HostMemory::unreserve(uint32_t start) {
  auto r = reserved_.find(start);
  if (r == reserved_.end()) return;
  uint32_t lo = r->second.first, size = r->second.second - r->second.first;
  reserved_.erase(r);
  // Joins the freed range with touching free neighbours, so that large requests can fit again.
  // Freeing 0x2000 to 0x3000 between free regions at 0x1000 and 0x3000, each 0x1000 long, leaves
  // one region at 0x1000 of length 0x3000.
  auto next = free_.lower_bound(lo);
  if (next != free_.end() && next->first == lo + size) {
    size += next->second;
    free_.erase(next);
  }
  auto prev = free_.lower_bound(lo);
  if (prev != free_.begin()) {
    --prev;
    if (prev->first + prev->second == lo) {
      lo = prev->first;
      size += prev->second;
      free_.erase(prev);
    }
  }
  free_[lo] = size;
}

uint32_t HostMemory::place(const char* kind, uint32_t handle, uint32_t bytes, uint32_t align,
                           uint32_t skew) {
  // The budget counts mapped bytes, not guards or alignment gaps.
  if (live_bytes_ + bytes > budget_) return 0;
  const uint32_t lin = reserve(bytes, align, skew);
  if (!lin) return 0;
  char name[48];
  std::snprintf(name, sizeof name, "host %s 0x%X", kind, handle);
  m_.mem.map_ram(name, lin, bytes);  // zero-filled
  live_bytes_ += bytes;
  return lin;
}

void HostMemory::remove(uint32_t start, uint32_t bytes) {
  m_.mem.unmap(start);
  unreserve(start);
  live_bytes_ -= bytes;
}

HostMemory::Block HostMemory::alloc_block(uint32_t bytes, bool from_core) {
  // While the counter is positive, each request fails and lowers it by one, before a handle or
  // serial is used.
  if (refuse_blocks > 0) {
    --refuse_blocks;
    return {};
  }
  if (bytes > budget_) return {};
  // A request for zero bytes still gets 16, which keeps the selector's limit, size - 1, from
  // wrapping; 17 bytes become 32.
  const uint32_t size = bytes ? (bytes + 15) & ~15u : 16;
  // A handle not in use (the handles wrap around).
  uint16_t handle = next_block_handle_;
  for (uint32_t tries = 0; blocks_.count(handle); ++tries) {
    if (tries > 0x10000) return {};
    // After 0xFFFE the 16-bit sum is 0, which is below 0x100, so the handles start again there.
    handle = uint16_t(handle + 2) < kFirstBlockHandle ? kFirstBlockHandle : uint16_t(handle + 2);
  }
  // Blocks start at varying 16-byte boundaries within a page.
  const uint32_t skew = (++serial_ * 0x1D0u) & 0xFF0u;
  const uint32_t lin = place("block", handle, size, 0x1000, skew);
  if (!lin) return {};
  // Moves on only after success, so a failed request uses up no handle.
  next_block_handle_ = uint16_t(handle + 2) < kFirstBlockHandle ? kFirstBlockHandle : uint16_t(handle + 2);
  Block b{handle, 0, lin, size, from_core};
  b.selector = m_.desc.allocate({.base = lin, .limit = size - 1});
  blocks_[b.handle] = b;
  by_selector_[selector_key(b.selector)] = b.handle;
  freed_blocks_.erase(b.handle);
  return b;
}

bool HostMemory::free_block(uint16_t handle) {
  auto it = blocks_.find(handle);
  if (it == blocks_.end()) {
    // A handle that was freed and not reissued counts as a double free, one never issued as a bad
    // handle.
    if (freed_blocks_.count(handle)) ++double_frees;
    else ++bad_handles;
    return false;
  }
  m_.desc.release(it->second.selector);
  by_selector_.erase(selector_key(it->second.selector));
  remove(it->second.linear, it->second.size);
  blocks_.erase(it);
  freed_blocks_.insert(handle);
  return true;
}

bool HostMemory::free_selector(uint16_t selector) {
  auto it = by_selector_.find(selector_key(selector));
  if (it == by_selector_.end()) {
    // The selector's entry goes away with its block, so a second free by selector counts as a bad
    // handle, not a double free, as long as no new block has that selector.
    ++bad_handles;
    return false;
  }
  return free_block(it->second);
}

HostMemory::Pages HostMemory::alloc_pages(uint32_t count) {
  if (refuse_pages > 0) {
    --refuse_pages;
    return {};
  }
  // Comparing in pages, before multiplying, keeps count * 4096 within the budget and so within 32
  // bits.
  if (count == 0 || count > budget_ / 4096) return {};
  uint32_t handle = kFirstPageHandle + next_page_handle_;
  for (uint32_t tries = 0; pages_.count(handle); ++tries) {
    if (tries > kPageHandles) return {};
    next_page_handle_ = (next_page_handle_ + 1) % kPageHandles;
    handle = kFirstPageHandle + next_page_handle_;
  }
  const uint32_t lin = place("pages", handle, count * 4096, 0x1000, 0);
  if (!lin) return {};
  next_page_handle_ = (next_page_handle_ + 1) % kPageHandles;
  Pages p{handle, lin, count};
  pages_[p.handle] = p;
  freed_pages_.erase(p.handle);
  return p;
}

bool HostMemory::free_pages(uint32_t handle) {
  auto it = pages_.find(handle);
  if (it == pages_.end()) {
    if (freed_pages_.count(handle)) ++double_frees;
    else ++bad_handles;
    return false;
  }
  remove(it->second.linear, it->second.count * 4096);
  pages_.erase(it);
  freed_pages_.insert(handle);
  return true;
}

const HostMemory::Block* HostMemory::block(uint16_t handle) const {
  auto it = blocks_.find(handle);
  return it == blocks_.end() ? nullptr : &it->second;
}

std::vector<std::string> HostMemory::problems() const {
  std::vector<std::string> out;
  char buf[128];
  for (const auto& [h, b] : blocks_) {
    // Blocks not marked from_core are no leak. Page runs carry no such mark, so each one still
    // live is reported below.
    if (!b.from_core) continue;
    std::snprintf(buf, sizeof buf, "leaked global block handle 0x%04X (%u bytes)", h, b.size);
    out.push_back(buf);
  }
  for (const auto& [h, p] : pages_) {
    std::snprintf(buf, sizeof buf, "leaked page run handle 0x%X (%u pages)", h, p.count);
    out.push_back(buf);
  }
  if (double_frees) out.push_back(std::to_string(double_frees) + " double free(s)");
  if (bad_handles) out.push_back(std::to_string(bad_handles) + " free(s) of unknown handles");
  return out;
}

}  // namespace kz::sim
