// The small-block heap, the same for both generations: blocks that outlive one call (the host
// copies of cached glyph sets, screen areas saved to host memory) carved from 4096-byte pages
// that the host's page routine gives, in eight power-of-two size classes of 32 to 4096 bytes, and
// page runs for larger requests. Emptied pages are cached (up to four) for the next class that
// needs one; the rest go back to the host. All its state lives in the HostSharedBlock, so it
// starts empty when the core is loaded and neither engine set-up nor reset touches it.
//
// Records in host memory (offsets stay):
// - SmallHeapPage, at the start of each page (aligned to 4096): +0x00 magic 0xCDAB (16), +0x02
//   blocks in use (16, signed), +0x04 next page of the class (0 ends), +0x08 first free block
//   (0 = none), +0x0C the host's page handle; the blocks from +0x10. A free block's first dword
//   links the next free block of its page.
// - SmallHeapBlock, the 4 bytes in front of every address handed out: tag 0xEF, the size class
//   (8 for a page run), and 0 or the page run's number of pages (16).
//
// Both entries run inside a slot entered through row 46: pages come and go through the call-out
// thunks, which use the host stack of the call in progress.
#pragma once

#include <cstdint>

#include "cores/common/entry_glue.h"
#include "cores/common/record_view.h"

namespace kz::core {

namespace small_heap {
inline constexpr uint32_t kPageSize = 4096;
inline constexpr int kClasses = 8;
inline constexpr uint32_t kMaxCachedPages = 4;
inline constexpr uint32_t kRunThreshold = 4076;  // this size and larger get a page run

// SmallHeapPage.
inline constexpr uint32_t kMagic = 0x00;     // 16
inline constexpr uint32_t kInUse = 0x02;     // 16, signed
inline constexpr uint32_t kNextPage = 0x04;  // 32
inline constexpr uint32_t kFirstFree = 0x08; // 32
inline constexpr uint32_t kHandle = 0x0C;    // 32
inline constexpr uint32_t kFirstBlock = 0x10;
inline constexpr uint16_t kMagicValue = 0xCDAB;

// SmallHeapBlock.
inline constexpr uint32_t kHeaderSize = 4;
inline constexpr uint32_t kTag = 0x00;    // 8
inline constexpr uint32_t kClass = 0x01;  // 8
inline constexpr uint32_t kPages = 0x02;  // 16
inline constexpr uint8_t kTagValue = 0xEF;
inline constexpr uint8_t kFreedTag = 0x00;  // what a freed header's tag becomes
inline constexpr uint8_t kRunClass = kClasses;

inline constexpr uint32_t block_size(int k) { return 32u << k; }
// Blocks a fresh page of class k holds: 127, 63, 31, 15, 7, 3, 1, 1.
inline constexpr uint32_t blocks_per_page(int k) {
  const uint32_t n = (kPageSize - kFirstBlock) / block_size(k);
  return n ? n : 1;
}
// The largest request class k serves.
inline constexpr uint32_t class_limit(int k) { return block_size(k) - 20; }
// The class of a request below kRunThreshold.
inline constexpr int class_of(uint32_t size) {
  int k = 0;
  while (k < kClasses - 1 && size > class_limit(k)) ++k;
  return k;
}
}  // namespace small_heap

class SmallHeap {
 public:
  explicit SmallHeap(CoreGlue& glue) : glue_(glue) {}

  // SmallHeapAlloc: the address of a block of at least `size` bytes, or 0 when the host refuses
  // a page (or the request is too large to describe).
  uint32_t alloc(sim::Regs& r, uint32_t size);
  // SmallHeapFree: gives a block back; 0 and addresses without a valid header are ignored.
  void free(sim::Regs& r, uint32_t address);

  // The HostSharedBlock fields of the heap, for the tests' walks.
  uint32_t class_head(int k) const;
  uint32_t cached_count() const;
  uint32_t cached_page(uint32_t i) const;

 private:
  RecordView shared() const { return glue_.shared(); }
  sim::LinearMemory& mem() const { return glue_.mem(); }
  uint32_t new_page(sim::Regs& r, int k);        // SmallHeapNewPage: the page, or 0
  uint32_t alloc_run(sim::Regs& r, uint32_t pages);  // SmallHeapAllocRun: the address, or 0
  void carve(uint32_t page, int k) const;
  bool unlink_page(int k, uint32_t page) const;
  // A page's header, when the page is mapped and carries the magic.
  bool is_page(uint32_t page) const;

  CoreGlue& glue_;
};

}  // namespace kz::core
