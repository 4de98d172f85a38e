#include "sim/host/host_memory.h"

#include <cstdio>

#include "sim/machine/fault.h"

namespace kz::sim {

HostMemory::HostMemory(Machine& m, uint32_t base, uint32_t size) : m_(m), base_(base), size_(size) {
  m_.mem.map_ram("host memory", base, size);
  free_[base] = size;
}

uint32_t HostMemory::carve(uint32_t bytes, uint32_t align) {
  for (auto it = free_.begin(); it != free_.end(); ++it) {
    const uint32_t start = (it->first + align - 1) & ~(align - 1);
    const uint64_t end = uint64_t(it->first) + it->second;
    if (start + uint64_t(bytes) > end) continue;
    const uint32_t fstart = it->first;
    free_.erase(it);
    if (start > fstart) free_[fstart] = start - fstart;
    if (start + uint64_t(bytes) < end) free_[start + bytes] = uint32_t(end - start - bytes);
    used_[start] = bytes;
    m_.mem.fill(start, 0, bytes);
    return start;
  }
  return 0;
}

void HostMemory::give_back(uint32_t linear) {
  auto u = used_.find(linear);
  if (u == used_.end()) return;
  uint32_t start = linear, size = u->second;
  used_.erase(u);
  auto next = free_.lower_bound(start);
  if (next != free_.end() && next->first == start + size) {
    size += next->second;
    free_.erase(next);
  }
  auto prev = free_.lower_bound(start);
  if (prev != free_.begin()) {
    --prev;
    if (prev->first + prev->second == start) {
      start = prev->first;
      size += prev->second;
      free_.erase(prev);
    }
  }
  free_[start] = size;
}

HostMemory::Block HostMemory::alloc_block(uint32_t bytes, bool from_core) {
  if (refuse_blocks > 0) {
    --refuse_blocks;
    return {};
  }
  const uint32_t size = bytes ? (bytes + 15) & ~15u : 16;
  const uint32_t lin = carve(size, 16);
  if (!lin) return {};
  Block b{next_block_handle_, 0, lin, size, from_core};
  next_block_handle_ = uint16_t(next_block_handle_ + 2);
  if (next_block_handle_ < 0x100) next_block_handle_ = 0x100;
  b.selector = m_.desc.allocate({.base = lin, .limit = size - 1});
  blocks_[b.handle] = b;
  freed_blocks_.erase(b.handle);
  return b;
}

bool HostMemory::free_block(uint16_t handle) {
  auto it = blocks_.find(handle);
  if (it == blocks_.end()) {
    if (freed_blocks_.count(handle)) ++double_frees;
    else ++bad_handles;
    return false;
  }
  m_.desc.release(it->second.selector);
  give_back(it->second.linear);
  blocks_.erase(it);
  freed_blocks_[handle] = true;
  return true;
}

HostMemory::Pages HostMemory::alloc_pages(uint32_t count) {
  if (refuse_pages > 0) {
    --refuse_pages;
    return {};
  }
  if (count == 0 || count > size_ / 4096) return {};
  const uint32_t lin = carve(count * 4096, 4096);
  if (!lin) return {};
  Pages p{next_page_handle_++, lin, count};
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
  give_back(it->second.linear);
  pages_.erase(it);
  freed_pages_[handle] = true;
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
