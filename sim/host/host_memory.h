// The host's memory manager: global-memory blocks (each with a selector of its own whose limit
// covers the whole block, so a huge block is addressed through its first selector) and runs of
// 4096-byte pages. It keeps the accounting that tests read: blocks and pages still allocated,
// double frees, frees of handles it never gave out. Refusals can be injected.
#pragma once

#include <cstdint>
#include <map>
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

  HostMemory(Machine& m, uint32_t base, uint32_t size);

  // Null (handle 0) when refused or out of memory.
  Block alloc_block(uint32_t bytes, bool from_core = false);
  bool free_block(uint16_t handle);
  Pages alloc_pages(uint32_t count);
  bool free_pages(uint32_t handle);
  const Block* block(uint16_t handle) const;

  // Failure injection: the next n requests are refused.
  int refuse_blocks = 0;
  int refuse_pages = 0;

  size_t live_blocks() const { return blocks_.size(); }
  size_t live_pages() const { return pages_.size(); }
  int double_frees = 0;
  int bad_handles = 0;
  // A line per problem: blocks given to the core and pages still held, double frees, bad
  // handles. Empty when all is well.
  std::vector<std::string> problems() const;

 private:
  uint32_t carve(uint32_t bytes, uint32_t align);
  void give_back(uint32_t linear);

  Machine& m_;
  uint32_t base_, size_;
  std::map<uint32_t, uint32_t> free_;  // linear -> size, merged
  std::map<uint32_t, uint32_t> used_;  // linear -> size
  std::map<uint16_t, Block> blocks_;
  std::map<uint32_t, Pages> pages_;
  std::map<uint16_t, bool> freed_blocks_;
  std::map<uint32_t, bool> freed_pages_;
  uint16_t next_block_handle_ = 0x100;
  uint32_t next_page_handle_ = 0x5000;
};

}  // namespace kz::sim
