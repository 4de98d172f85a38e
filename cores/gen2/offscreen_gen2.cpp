#include "cores/gen2/offscreen_gen2.h"

#include "cores/common/offscreen/offscreen_node.h"
#include "cores/gen2/core.h"
#include "cores/gen2/hw_info_block.h"
#include "cores/gen2/ring.h"

namespace kz::gen2 {

namespace n = core::offscreen::node;

namespace {
constexpr uint32_t kLargestOffset = 0x2000000;  // video memory is addressed up to 32 MiB
}  // namespace

core::OffscreenParams offscreen_params(int shift) {
  core::OffscreenParams p;
  p.align = 32;
  p.max_offset = kLargestOffset;
  p.shift = shift;
  p.hw.pixels_per_line = hwinfo::kPixelsPerLine;
  p.hw.lines = hwinfo::kVramLines;
  p.hw.vram_base = hwinfo::kVramBase;
  p.hw.bits_per_pixel = hwinfo::kBitsPerPixel;
  p.hw.vram_tag = hwinfo::kVramTag;
  p.hw.heap_start = hwinfo::kHeapStart;
  p.hw.visible_height = hwinfo::kVisibleHeight;
  p.hw.policy = hwinfo::kOffscreenPolicy;
  return p;
}

void offscreen_reset_clip(sim::Machine& m, uint32_t hw_info) {
  const core::RecordView hw{m.mem, hw_info};
  Ring ring(m, hw_info);
  core::ResetClip(ring, uint32_t(hw.u16(hwinfo::kVramLines)) << 16 | 0x800);
}

void offscreen_wait_chip(sim::Machine& m, uint32_t hw_info) {
  if (!m.mem.read32(hw_info + hwinfo::kNotifiers)) return;
  Ring(m, hw_info).drain();
}

uint32_t OffscreenAllocForHost(core::OffscreenManager& o, const core::RecordView& hw, uint32_t size) {
  const uint32_t block = o.alloc_block(size);
  if (!block) return 0;
  const uint32_t offset = block - hw.u32(hwinfo::kVramBase);
  if (offset >= kLargestOffset) {
    // An offset the host cannot use: the block goes back rather than staying lost until the
    // heap is rebuilt.
    o.release(o.find_allocated(block));
    return 0;
  }
  return offset;
}

uint32_t OffscreenFreeForHost(core::OffscreenManager& o, sim::Machine& m, const core::RecordView& hw,
                              uint32_t offset) {
  if (offset == 0 || offset > kLargestOffset) return 0;
  const uint32_t node = o.find_allocated(hw.u32(hwinfo::kVramBase) + offset);
  // Only a block handed out as a raw block: a device bitmap's goes through slot 19.
  if (!node || m.mem.read32(node + n::kOwner) != core::offscreen::kRawBlockTag) return 0;
  // Queued drawing may still target the block, and whoever gets it next writes it.
  offscreen_wait_chip(m, hw.base());
  o.release(node);
  return 1;
}

template <int Bits>
void install_raw_blocks(Core<Bits>& core) {
  core::OffscreenManager& o = core.offscreen();
  core.glue().set_handler(22, [&core, &o](sim::Regs& r) {
    return OffscreenAllocForHost(o, core.hw_info(), o.frame_dword(r));
  });
  core.glue().set_handler(23, [&core, &o](sim::Regs& r) {
    return OffscreenFreeForHost(o, core.glue().machine(), core.hw_info(), o.frame_dword(r));
  });
}

template void install_raw_blocks(Core<8>&);
template void install_raw_blocks(Core<16>&);
template void install_raw_blocks(Core<32>&);

}  // namespace kz::gen2
