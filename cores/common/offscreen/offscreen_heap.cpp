// The heap's lists: building and clearing them, first fit with split, and giving a block back with
// the merge of free neighbours.
#include <algorithm>

#include "cores/common/host_access.h"
#include "cores/common/offscreen/offscreen_manager.h"
#include "cores/common/offscreen/offscreen_node.h"

namespace kz::core {

namespace n = offscreen::node;
using offscreen::kAllocHead;
using offscreen::kFreeHead;
using offscreen::kNodeCount;
using offscreen::kSpareHead;

OffscreenManager::OffscreenManager(CoreGlue& glue, const OffscreenParams& params)
    : glue_(glue),
      mem_(glue.mem()),
      params_(params),
      state_(glue.core_data() + core_data::kOffscreen) {}

uint32_t OffscreenManager::node_address(uint32_t i) const {
  return state_ + offscreen::kNodes + i * n::kRecordSize;
}
uint32_t OffscreenManager::free_head() const { return mem_.read32(state_ + kFreeHead); }
uint32_t OffscreenManager::alloc_head() const { return mem_.read32(state_ + kAllocHead); }
uint32_t OffscreenManager::spare_head() const { return mem_.read32(state_ + kSpareHead); }
void OffscreenManager::set_head(uint32_t which, uint32_t node) const {
  mem_.write32(state_ + which, node);
}

// Clears the heads and the heap start, chains the 256 nodes and clears their block and owner:
// the heap is disabled. A save held in video memory is forgotten with it.
void OffscreenManager::reset_nodes() {
  set_head(kFreeHead, 0);
  set_head(kAllocHead, 0);
  set_head(kSpareHead, 0);
  hw().set_u32(params_.hw.heap_start, 0);
  for (uint32_t i = 0; i < kNodeCount; ++i) {
    RecordView nd = at(node_address(i));
    nd.set_u32(n::kBack, i ? node_address(i - 1) : 0);
    nd.set_u32(n::kForward, i + 1 < kNodeCount ? node_address(i + 1) : 0);
    nd.set_u32(n::kAddress, 0);
    nd.set_u32(n::kSize, 0);
    nd.set_u32(n::kOwner, 0);
  }
  const sim::FarPtr16 d = sim::FarPtr16::from_dword(save_descriptor());
  if (d.sel) {
    if (const std::optional<uint32_t> at =
            Reach(glue_.machine(), d.sel, d.off + 0x2Cu, 4, sim::Access::Write))
      mem_.write32(*at, 0);
  }
}

// The heap over the lines below the visible screen, when `condition` holds; disabled otherwise.
// Whatever lived in video memory is given up first, so no header keeps pointing into it.
void OffscreenManager::build(sim::Regs& r, bool condition) {
  give_up(r);
  if (!condition) return;
  if (reset_clip_) reset_clip_();
  RecordView h = hw();
  const uint64_t line_bytes = uint64_t(h.u16(params_.hw.pixels_per_line)) << params_.shift;
  const uint32_t base = h.u32(params_.hw.vram_base);
  const uint64_t start = base + ((line_bytes * h.u16(params_.hw.visible_height) + params_.align - 1) &
                                 ~uint64_t(params_.align - 1));
  // The host's line count is taken as it comes, but the heap never reaches past the video memory
  // behind the base, nor to offsets that a placed header cannot carry.
  uint64_t end = base + line_bytes * h.u16(params_.hw.lines);
  const sim::Region* vram = mem_.find(base);
  end = std::min(end, vram && vram->ram ? uint64_t(vram->base) + vram->size : uint64_t(base));
  end = std::min(end, uint64_t(base) + params_.max_offset);
  if (start >= end) return;
  RecordView first = at(node_address(0));
  first.set_u32(n::kAddress, uint32_t(start));
  first.set_u32(n::kSize, uint32_t(end - start));
  first.set_u32(n::kBack, 0);
  first.set_u32(n::kForward, 0);
  h.set_u32(params_.hw.heap_start, uint32_t(start));
  set_head(kFreeHead, node_address(0));
  set_head(kSpareHead, node_address(1));
}

// First fit over the free list; the chosen node keeps the start of its block and becomes the
// newest allocated node, a spare node takes the rest of the block (possibly 0 bytes) in its place.
uint32_t OffscreenManager::take_first_fit(uint32_t size) {
  if (!enabled()) return 0;
  uint32_t f = free_head();
  while (f && at(f).u32(n::kSize) < size) f = at(f).u32(n::kForward);
  if (!f) return 0;
  RecordView chosen = at(f);
  const uint32_t s = spare_head();
  RecordView rest = at(s);
  set_head(kSpareHead, rest.u32(n::kForward));

  const uint32_t prev = chosen.u32(n::kBack), next = chosen.u32(n::kForward);
  rest.set_u32(n::kAddress, chosen.u32(n::kAddress) + size);
  rest.set_u32(n::kSize, chosen.u32(n::kSize) - size);
  rest.set_u32(n::kBack, prev);
  rest.set_u32(n::kForward, next);
  if (prev) at(prev).set_u32(n::kForward, s);
  else set_head(kFreeHead, s);
  if (next) at(next).set_u32(n::kBack, s);

  const uint32_t newest = alloc_head();
  chosen.set_u32(n::kSize, size);
  chosen.set_u32(n::kBack, newest);
  chosen.set_u32(n::kForward, 0);
  if (newest) at(newest).set_u32(n::kForward, f);
  set_head(kAllocHead, f);
  chosen.set_u32(n::kBitsAddress, chosen.u32(n::kAddress));
  return f;
}

uint32_t OffscreenManager::alloc_block(uint32_t size) {
  if (!enabled()) return 0;
  const uint32_t policy = hw().u32(params_.hw.policy);
  if (policy && mem_.read32(policy + 0x0C)) return 0;
  // A block of no bytes would share its address with a neighbour (and a size near 4 GiB
  // rounds to none).
  const uint32_t rounded = align_up(size);
  if (size == 0 || rounded == 0) return 0;
  const uint32_t f = take_first_fit(rounded);
  if (!f) return 0;
  RecordView nd = at(f);
  nd.set_u32(n::kOwner, offscreen::kRawBlockTag);
  nd.set_u32(n::kSavedReserved1, rounded);
  nd.set_u32(n::kHeaderFlat, 0);
  return nd.u32(n::kAddress);
}

void ResetClip(CommandWriter& w, uint32_t size) {
  const uint32_t clip[] = {0, size};
  w.reserve(0, 2);
  w.burst(0, 0x300, clip, 2);
  w.publish();
}

uint32_t OffscreenManager::find_allocated(uint32_t address) const {
  for (uint32_t a = alloc_head(); a; a = at(a).u32(n::kBack))
    if (at(a).u32(n::kAddress) == address) return a;
  return 0;
}

void OffscreenManager::release(uint32_t node) {
  RecordView nd = at(node);
  // Off the allocated list.
  const uint32_t older = nd.u32(n::kBack), newer = nd.u32(n::kForward);
  if (older) at(older).set_u32(n::kForward, newer);
  if (newer) at(newer).set_u32(n::kBack, older);
  if (alloc_head() == node) set_head(kAllocHead, older);

  // Into the free list in ascending address order.
  const uint32_t addr = nd.u32(n::kAddress);
  const uint32_t head = free_head();
  if (!head || addr < at(head).u32(n::kAddress)) {
    nd.set_u32(n::kBack, 0);
    nd.set_u32(n::kForward, head);
    if (head) at(head).set_u32(n::kBack, node);
    set_head(kFreeHead, node);
  } else {
    uint32_t p = head;
    for (uint32_t q = at(p).u32(n::kForward); q && at(q).u32(n::kAddress) < addr;
         q = at(p).u32(n::kForward))
      p = q;
    const uint32_t q = at(p).u32(n::kForward);
    nd.set_u32(n::kBack, p);
    nd.set_u32(n::kForward, q);
    at(p).set_u32(n::kForward, node);
    if (q) at(q).set_u32(n::kBack, node);
  }

  auto to_spare = [&](uint32_t x) {
    at(x).set_u32(n::kForward, spare_head());
    set_head(kSpareHead, x);
  };
  // Merge forward: the next blocks that the freed one reaches are absorbed. There may be more than
  // one: an exact fit leaves a free block of no bytes where its hole ended, and the block that
  // starts there, when freed, goes in ahead of it and reaches the free block beyond as well.
  for (uint32_t next = nd.u32(n::kForward);
       next && uint64_t(addr) + nd.u32(n::kSize) >= at(next).u32(n::kAddress); next = nd.u32(n::kForward)) {
    RecordView nx = at(next);
    nd.set_u32(n::kSize, nd.u32(n::kSize) + nx.u32(n::kSize));
    const uint32_t after = nx.u32(n::kForward);
    nd.set_u32(n::kForward, after);
    if (after) at(after).set_u32(n::kBack, node);
    to_spare(next);
  }
  // Merge backward: the previous block absorbs this one.
  if (const uint32_t prev = nd.u32(n::kBack);
      prev && uint64_t(at(prev).u32(n::kAddress)) + at(prev).u32(n::kSize) >= addr) {
    RecordView pv = at(prev);
    pv.set_u32(n::kSize, pv.u32(n::kSize) + nd.u32(n::kSize));
    const uint32_t after = nd.u32(n::kForward);
    pv.set_u32(n::kForward, after);
    if (after) at(after).set_u32(n::kBack, prev);
    to_spare(node);
  }
}

}  // namespace kz::core
