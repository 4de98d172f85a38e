// The offscreen video-memory manager, one for both generations: video memory below the visible
// screen is a heap of blocks described by 256 OffscreenNode records in the core's data area.
// Device bitmaps are placed in it by rewriting their DIBENGINE headers, and copied back into host
// memory (their headers restored) when video memory must be given up; raw blocks serve the
// engine's own use. Behind slots 16 to 20.
//
// What a generation changes is given as parameters (alignment, the largest offset in video memory,
// where its HwInfoBlock keeps the fields read here) and hooks (how it resets the clip while the heap
// is built, and the glyph cache's copies in video memory, which follow the heap).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "cores/common/command_writer.h"
#include "cores/common/entry_glue.h"
#include "cores/common/record_view.h"

namespace kz::core {

struct OffscreenParams {
  uint32_t align = 16;             // heap start, pitches and block sizes
  uint32_t max_offset = 0x1000000; // largest deDriverReserved a placed header may carry
  int shift = 1;                   // log2 of the build's bytes per pixel
  // Offsets of the fields read in HwInfoBlock.
  struct {
    uint32_t pixels_per_line = 0x00;  // 16
    uint32_t lines = 0x02;            // 16
    uint32_t vram_base = 0x04;        // 32
    uint32_t bits_per_pixel = 0x09;   // 8
    uint32_t vram_tag = 0x28;         // 32
    uint32_t heap_start = 0x3C;       // 32, written here
    uint32_t visible_height = 0x42;   // 16
    uint32_t policy = 0x5C;           // 32: a host record whose dword +0x0C forbids raw blocks
  } hw;
};

// The clip reset while the heap is built, through either generation's writer: subchannel 0's clip
// object at the origin with `size` (the width in the low half).
void ResetClip(CommandWriter& w, uint32_t size);

class OffscreenManager {
 public:
  static constexpr uint32_t kNoResult = 0xFFFFFFFF;

  using Hook = std::function<void()>;

  OffscreenManager(CoreGlue& glue, const OffscreenParams& params);
  // The generation's reset of subchannel 0's clip, run while the heap is built.
  void set_clip_reset(Hook h) { reset_clip_ = std::move(h); }
  // The generation's wait until the chip has done everything it was given (nothing when it was
  // never set up). Run before the processor copies device bitmaps out of video memory and before
  // blocks go back to the heap, since queued drawing may still target them.
  void set_chip_wait(Hook h) { chip_wait_ = std::move(h); }
  // GlyphCacheDropVram and GlyphCacheRestoreVram: the glyph cache forgets its copies in video
  // memory when the heap goes, and takes new raw blocks for them when it is built. Empty until
  // the glyph cache sets them.
  void set_glyph_hooks(Hook drop, Hook restore) {
    glyph_drop_vram_ = std::move(drop);
    glyph_restore_vram_ = std::move(restore);
  }
  // Whether the engine is set up. What writes the command FIFO (building the heap: slot 16 and
  // code 2 of slot 20) and placing bitmaps (slot 18) wait for it; eviction and freeing run
  // whenever they are called, so no header is left pointing into video memory.
  void set_engine_ready(std::function<bool()> ready) { engine_ready_ = std::move(ready); }
  // Registers slots 16 to 20.
  void install(CoreGlue& glue);

  // The slots, their argument decoded.
  uint32_t heap_init(sim::Regs& r, uint32_t record);   // OffscreenHeapInit: -1
  uint32_t evict_all(sim::Regs& r, uint32_t copy);      // OffscreenEvictAll: 1
  uint32_t alloc_bitmap(sim::Regs& r, uint32_t header); // OffscreenAllocBitmap: 1 placed, 0 not
  uint32_t free_bitmap(sim::Regs& r, uint32_t header);  // OffscreenFreeBitmap: 1
  uint32_t notify(sim::Regs& r, uint32_t code);         // OffscreenNotify: the code

  // OffscreenAllocBlock: a raw block; its linear address, or 0.
  uint32_t alloc_block(uint32_t size);
  // OffscreenFreeNode: the node of a placed header, given back to the free list; or 0.
  uint32_t free_node(uint32_t header);
  // OffscreenEvictBitmap: restores (and with copy, copies back) the bitmap of a node; 1 or 0.
  uint32_t evict_bitmap(sim::Regs& r, uint32_t node, bool copy, bool flat, bool check);
  // Slots 18 and 19 called from inside the core with a one-dword frame in the core's memory.
  uint32_t alloc_bitmap_near(sim::Regs& r, uint32_t header);
  uint32_t free_bitmap_near(sim::Regs& r, uint32_t header);

  // The allocated node whose block starts at `address`, or 0.
  uint32_t find_allocated(uint32_t address) const;
  // Takes an allocated node off its list into the free list and merges it with free neighbours;
  // the node may end up on the spare list, its saved fields intact.
  void release(uint32_t node);
  // The dword that a slot's frame pointer designates (0 when it cannot be read).
  uint32_t frame_dword(const sim::Regs& r) const;

  // Where the records lie (linear addresses) and what the heads hold.
  uint32_t state() const { return state_; }
  uint32_t node_address(uint32_t i) const;
  uint32_t free_head() const;
  uint32_t alloc_head() const;
  uint32_t spare_head() const;
  bool enabled() const { return free_head() != 0 && spare_head() != 0; }

 private:
  RecordView hw() const { return {mem_, glue_.hw_info_block()}; }
  RecordView at(uint32_t linear) const { return {mem_, linear}; }
  void set_head(uint32_t which, uint32_t node) const;
  uint32_t align_up(uint32_t v) const { return (v + params_.align - 1) & ~(params_.align - 1); }
  uint32_t save_descriptor() const { return glue_.scratch().area_16e; }

  // Heap building and tearing down.
  void reset_nodes();
  void give_up(sim::Regs& r);
  void build(sim::Regs& r, bool condition);
  uint32_t take_first_fit(uint32_t size);

  // Header access: a header reached through its 16:16 pointer (selector usable, readable and,
  // with `write`, writable, its limit covering the whole header, the header in host memory) or
  // through a flat address under the system's flat data selector.
  std::optional<SegmentRecord> reach_header(uint32_t header, bool write) const;
  std::optional<SegmentRecord> reach_flat_header(uint32_t linear) const;
  bool is_device_header(const SegmentRecord& h, bool placed) const;
  void copy_back(const RecordView& n, const SegmentRecord& h, bool flat);
  bool engine_ready() const;

  uint32_t call_own_slot(sim::Regs& r, int slot, uint32_t arg);

  CoreGlue& glue_;
  sim::LinearMemory& mem_;
  OffscreenParams params_;
  // Only while blocks are handed out: queued drawing can target nothing else.
  void wait_for_chip() const {
    if (chip_wait_ && alloc_head()) chip_wait_();
  }

  Hook reset_clip_, chip_wait_, glyph_drop_vram_, glyph_restore_vram_;
  std::function<bool()> engine_ready_;
  uint32_t state_;
};

}  // namespace kz::core
