// The host's memory manager: global-memory blocks (each with a selector of its own whose limit
// covers the whole block, so a huge block is addressed through its first selector) and runs of
// 4096-byte pages. Every block and every page run is a region of the linear space of its own,
// with unmapped space on both sides, and freeing it unmaps it: a read past a block's end, before
// its start or after its free is a Fault. Blocks start at varying 16-byte boundaries (their
// selectors' bases are not page-aligned), page runs at page boundaries; freed addresses are handed
// out again only after the rest of the space has been used. The manager keeps the accounting that
// tests read: blocks and pages still allocated, double frees, frees of handles it never gave out.
// Refusals can be injected.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "sim/machine/machine.h"

namespace kz::sim {

class HostMemory {
 public:
  struct Block {
    uint16_t handle;
    uint16_t selector;
    uint32_t linear;
    uint32_t size;
    bool from_core = false;  // given out through the host routine rather than to the host itself
  };
  struct Pages {
    uint32_t handle;
    uint32_t linear;
    uint32_t count;
  };

  // Blocks and pages are placed in [base, base + span); at most `budget` bytes are live at once.
  HostMemory(Machine& m, uint32_t base, uint32_t span, uint32_t budget);
  ~HostMemory();
  HostMemory(const HostMemory&) = delete;
  HostMemory& operator=(const HostMemory&) = delete;

  // Null (handle 0) when refused or out of memory.
  Block alloc_block(uint32_t bytes, bool from_core = false);
  bool free_block(uint16_t handle);
  // Frees the block whose selector this is (a record the host made for one call).
  bool free_selector(uint16_t selector);
  Pages alloc_pages(uint32_t count);
  bool free_pages(uint32_t handle);
  const Block* block(uint16_t handle) const;

  // Failure injection: the next n requests are refused.
  int refuse_blocks = 0;
  int refuse_pages = 0;

  size_t live_blocks() const { return blocks_.size(); }
  size_t live_pages() const { return pages_.size(); }
  uint64_t live_bytes() const { return live_bytes_; }
  int double_frees = 0;
  int bad_handles = 0;
  // A line per problem: blocks given to the core and pages still held, double frees, bad
  // handles. Empty when all is well.
  std::vector<std::string> problems() const;

  // Unmapped bytes before every region.
  static constexpr uint32_t kGuard = 0x1000;

 private:
  // Reserves address space for a region of `bytes` at `skew` past a boundary of `align`, with a
  // guard before it; the region's start, or 0 when the space is used up.
  uint32_t reserve(uint32_t bytes, uint32_t align, uint32_t skew);
  void unreserve(uint32_t start);
  uint32_t place(const char* kind, uint32_t handle, uint32_t bytes, uint32_t align, uint32_t skew);
  void remove(uint32_t start, uint32_t bytes);

  Machine& m_;
  uint32_t base_, budget_;
  uint64_t live_bytes_ = 0;
  uint32_t cursor_;                    // where the next search for space starts
  std::map<uint32_t, uint32_t> free_;  // address ranges: start -> bytes, merged
  std::map<uint32_t, std::pair<uint32_t, uint32_t>> reserved_;  // region start -> range
  std::map<uint16_t, Block> blocks_;
  std::map<uint16_t, uint16_t> by_selector_;  // selector key -> handle
  std::map<uint32_t, Pages> pages_;
  std::set<uint16_t> freed_blocks_;
  std::set<uint32_t> freed_pages_;
  uint16_t next_block_handle_ = 0x100;
  uint32_t next_page_handle_ = 0;
  uint32_t serial_ = 0;
};

}  // namespace kz::sim
