/*
 * Supplies the shared offscreen manager with this generation's limits and info block offsets, and
 * carries out its waits and clip resets through a Fifo built for each call.
 */
#include "cores/gen1/offscreen_gen1.h"

#include "cores/gen1/fifo.h"
#include "cores/gen1/hw_info_block.h"

namespace kz::gen1 {

core::OffscreenParams offscreen_params(int shift) {
  core::OffscreenParams p;
  p.align = 16;
  p.max_offset = 0x1000000;
  p.shift = shift;
  // These are offsets into the info block, not the values themselves.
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

void offscreen_wait_chip(sim::Machine& m, uint32_t hw_info) {
  if (!m.mem.read32(hw_info + hwinfo::kFifo)) return;
  Fifo fifo(m, hw_info);
  fifo.wait_for_empty();
}

void offscreen_reset_clip(sim::Machine& m, uint32_t hw_info) {
  Fifo fifo(m, hw_info);
  // The size packs height over width: 0x4000 is 16384 lines, 0x0800 is 2048 pixels.
  core::ResetClip(fifo, 0x40000800);
}

}  // namespace kz::gen1
