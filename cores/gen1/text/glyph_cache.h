// The glyph cache: slot 13 (GlyphCacheRealize) copies a host glyph set into one of the eight
// GlyphCacheSlot records, in a cached form with a copy in host memory (from the small-block heap)
// and one in offscreen video memory (a raw block), and gives the host the record for its own
// drawing. GlyphCacheDropVram and GlyphCacheRestoreVram, the offscreen manager's glyph hooks,
// keep the video-memory copies in step with the offscreen heap: dropped when it goes, copied
// again from the host copies when it is built.
#pragma once

#include <cstdint>
#include <functional>

#include "cores/common/entry_glue.h"
#include "cores/common/offscreen/offscreen_manager.h"
#include "cores/common/small_heap.h"

namespace kz::gen1 {

class GlyphCache {
 public:
  // `slots`: the linear address of the record array while the engine is set up, else 0.
  GlyphCache(core::CoreGlue& glue, core::SmallHeap& heap, core::OffscreenManager& offscreen,
             std::function<uint32_t()> slots);

  // GlyphCacheRealize: the argument is the dword the frame pointer designates (a 16:16 pointer to
  // the glyph set). The record's address, or 0.
  uint32_t realize(sim::Regs& r);
  uint32_t realize(sim::Regs& r, uint32_t glyph_set);
  // GlyphCacheDropVram: the records with a glyph set forget their video-memory copies.
  void drop_vram();
  // GlyphCacheRestoreVram: every record with a host copy takes a raw block and a copy of it; a
  // record that gets no block has no video-memory copy.
  void restore_vram();

 private:
  sim::LinearMemory& mem() const { return glue_.mem(); }
  uint32_t vram_base() const;

  core::CoreGlue& glue_;
  core::SmallHeap& heap_;
  core::OffscreenManager& offscreen_;
  std::function<uint32_t()> slots_;
};

}  // namespace kz::gen1
