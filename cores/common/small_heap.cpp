/*
 * Serves small requests from pages carved into equal blocks, one list of pages per size class, and
 * larger ones as runs of whole pages. The list heads and a small cache of empty pages live in the
 * host shared block, while each page's own header holds its use count, free list, link and handle.
 * alloc takes a block from the first page of the class that has one, adding a page when none does.
 * free returns the block, and a page whose count falls to zero leaves its list for the cache, or
 * goes back to the page allocator when the cache is full.
 */
#include "cores/common/small_heap.h"

#include "cores/common/host_shared_block.h"

namespace kz::core {

using namespace small_heap;

namespace {
constexpr uint32_t kRunHead = hsb::kHeapClassHeads + 4 * kClasses;  // the ninth head
// Page header and block header take 20 bytes, and the other 4095 round up: 4076 bytes give 8191 >>
// 12 = 1 page, 4077 give 8192 >> 12 = 2.
constexpr uint32_t kRunOverhead = kPageSize + kFirstBlock + kHeaderSize - 1;  // 4115
}  // namespace

uint32_t SmallHeap::class_head(int k) const { return shared().u32(hsb::kHeapClassHeads + 4 * uint32_t(k)); }
uint32_t SmallHeap::cached_count() const { return shared().u32(hsb::kHeapCachedCount); }
uint32_t SmallHeap::cached_page(uint32_t i) const { return shared().u32(hsb::kHeapCachedPages + 4 * i); }

bool SmallHeap::is_page(uint32_t page) const {
  return page && mem().is_ram(page, kFirstBlock) && mem().read16(page + kMagic) == kMagicValue;
}

// Chains the blocks in address order through their first dwords, the last one holding 0. The
// next-page link and the handle are left alone, because new_page has set them by now.
void SmallHeap::carve(uint32_t page, int k) const {
  const RecordView p{mem(), page};
  p.set_u16(kMagic, kMagicValue);
  p.set_u16(kInUse, 0);
  p.set_u32(kFirstFree, page + kFirstBlock);
  const uint32_t n = blocks_per_page(k), size = block_size(k);
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t block = page + kFirstBlock + i * size;
    mem().write32(block, i + 1 < n ? block + size : 0);
  }
}

uint32_t SmallHeap::new_page(sim::Regs& r, int k) {
  const RecordView s = shared();
  uint32_t page;
  // A count above the cache's room is treated like an empty cache, so no entry is read beyond the
  // array.
  if (const uint32_t cached = s.u32(hsb::kHeapCachedCount); cached > 0 && cached <= kMaxCachedPages) {
    // The most recently cached page; its handle stays.
    page = s.u32(hsb::kHeapCachedPages + 4 * (cached - 1));
    s.set_u32(hsb::kHeapCachedCount, cached - 1);
  } else {
    page = glue_.call_alloc_pages(r, 1);
    if (!page) return 0;
    // The shared field serves all allocations, so the handle is copied into the page, where free
    // looks for it later.
    mem().write32(page + kHandle, s.u32(hsb::kPageHandle));
  }
  const uint32_t head = hsb::kHeapClassHeads + 4 * uint32_t(k);
  mem().write32(page + kNextPage, s.u32(head));
  s.set_u32(head, page);
  carve(page, k);
  return page;
}

uint32_t SmallHeap::alloc_run(sim::Regs& r, uint32_t pages) {
  const RecordView s = shared();
  // Cleared first, so that a failed allocation leaves no earlier run in this head.
  s.set_u32(kRunHead, 0);
  const uint32_t page = glue_.call_alloc_pages(r, pages);
  if (!page) return 0;
  const RecordView p{mem(), page};
  p.set_u16(kMagic, kMagicValue);
  p.set_u16(kInUse, 0);
  p.set_u32(kNextPage, 0);
  p.set_u32(kFirstFree, page + kFirstBlock);
  p.set_u32(kHandle, s.u32(hsb::kPageHandle));
  const RecordView h{mem(), page + kFirstBlock};
  h.set_u8(kTag, kTagValue);
  h.set_u8(kClass, kRunClass);
  // The page count is at least 1 here and 0 in a small block's header, which is how free tells the
  // two apart.
  h.set_u16(kPages, uint16_t(pages));
  s.set_u32(kRunHead, page);
  return page + kFirstBlock + kHeaderSize;
}

uint32_t SmallHeap::alloc(sim::Regs& r, uint32_t size) {
  const RecordView s = shared();
  if (s.u32(hsb::kHeapClassCount) == 0) {
    s.set_u32(hsb::kHeapClassCount, kClasses);
    s.set_u32(hsb::kHeapCachedCount, 0);
  }
  if (size >= kRunThreshold) {
    // A size whose page count would wrap, or not fit the header's 16 bits, is refused.
    const uint64_t pages = (uint64_t(size) + kRunOverhead) >> 12;
    // The 64-bit sum matters: size 0xFFFFFFFF gives 1048577 pages and is refused, while in 32 bits
    // it would wrap to 4114 and pass as one page.
    if (pages > 0xFFFF) return 0;
    return alloc_run(r, uint32_t(pages));
  }
  const int k = class_of(size);
  const uint32_t head = hsb::kHeapClassHeads + 4 * uint32_t(k);
  if (!s.u32(head) && !new_page(r, k)) return 0;
  uint32_t page = s.u32(head);
  while (page && !mem().read32(page + kFirstFree)) page = mem().read32(page + kNextPage);
  if (!page) {
    // The result needs no test: on failure the head is still a full page, whose empty free list
    // makes the next check return 0.
    new_page(r, k);
    page = s.u32(head);
    if (!mem().read32(page + kFirstFree)) return 0;
  }
  const uint32_t block = mem().read32(page + kFirstFree);
  // The link to the next free block sits in the dword that the header is about to overwrite, so it
  // is taken out first.
  mem().write32(page + kFirstFree, mem().read32(block));
  mem().write16(page + kInUse, uint16_t(mem().read16(page + kInUse) + 1));
  const RecordView h{mem(), block};
  h.set_u8(kTag, kTagValue);
  h.set_u8(kClass, uint8_t(k));
  h.set_u16(kPages, 0);
  return block + kHeaderSize;
}

bool SmallHeap::unlink_page(int k, uint32_t page) const {
  // link is the address of the pointer that leads to the current page, first the class head and
  // then a page's next field, so one write unlinks a page at either place.
  uint32_t link = shared().at(hsb::kHeapClassHeads + 4 * uint32_t(k));
  for (uint32_t p = mem().read32(link); p; p = mem().read32(link)) {
    if (p == page) {
      mem().write32(link, mem().read32(page + kNextPage));
      return true;
    }
    link = p + kNextPage;
  }
  return false;
}

void SmallHeap::free(sim::Regs& r, uint32_t address) {
  if (address < kHeaderSize) return;
  const uint32_t block = address - kHeaderSize;
  if (!mem().is_ram(block, kHeaderSize)) return;
  const RecordView h{mem(), block};
  if (h.u8(kTag) != kTagValue) return;
  if (h.u16(kPages) != 0) {
    // A page run: its SmallHeapPage lies 0x10 bytes before the header.
    const uint32_t page = block - kFirstBlock;
    if (block < kFirstBlock || !is_page(page)) return;
    h.set_u8(kTag, kFreedTag);  // a second free finds no tag
    glue_.call_free_pages(r, mem().read32(page + kHandle));
    return;
  }
  const uint8_t k = h.u8(kClass);
  if (k >= kClasses) return;
  // A small block lies within one page, so clearing the low bits of its address finds the page
  // header; this relies on pages being aligned to their size.
  const uint32_t page = block & ~(kPageSize - 1);
  if (!is_page(page)) return;
  const int16_t in_use = int16_t(mem().read16(page + kInUse) - 1);
  mem().write16(page + kInUse, uint16_t(in_use));
  if (in_use > 0) {
    // Its first dword, the header, becomes the link: the tag is gone with it.
    mem().write32(block, mem().read32(page + kFirstFree));
    mem().write32(page + kFirstFree, block);
    return;
  }
  // The page's last block: the block is not listed again (the page is carved anew when used).
  h.set_u8(kTag, kFreedTag);
  // Unlinking comes before caching because new_page will reuse the page's next field, perhaps for
  // another class. A page not found in its class list is neither cached nor given back.
  if (!unlink_page(k, page)) return;
  const RecordView s = shared();
  const uint32_t cached = s.u32(hsb::kHeapCachedCount);
  if (cached < kMaxCachedPages) {
    s.set_u32(hsb::kHeapCachedPages + 4 * cached, page);
    s.set_u32(hsb::kHeapCachedCount, cached + 1);
  } else {
    glue_.call_free_pages(r, mem().read32(page + kHandle));
  }
}

}  // namespace kz::core
