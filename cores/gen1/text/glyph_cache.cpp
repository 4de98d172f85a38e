/*
 * Turns a host glyph set into a cached record: equal-sized glyph entries in a host memory block,
 * plus a copy in video memory when a block can be had. Realizing validates the whole set, takes
 * the memory and only then fills a free record. The host copy is the lasting one: dropping clears
 * just the video-memory fields, and restoring rebuilds them from it. A record counts as in use
 * while its key is not 0.
 */
#include "cores/gen1/text/glyph_cache.h"

#include <algorithm>
#include <bit>

#include "cores/common/record_view.h"
#include "cores/gen1/hw_info_block.h"
#include "cores/gen1/text/glyph_set.h"
#include "cores/gen1/text/text_records.h"

namespace kz::gen1 {

namespace gc = glyph_slot;

GlyphCache::GlyphCache(core::CoreGlue& glue, core::SmallHeap& heap,
                       core::OffscreenManager& offscreen, std::function<uint32_t()> slots)
    : glue_(glue), heap_(heap), offscreen_(offscreen), slots_(std::move(slots)) {}

uint32_t GlyphCache::vram_base() const {
  return mem().read32(glue_.hw_info_block() + hwinfo::kVramBase);
}

// Fetches the glyph set pointer from the caller's frame; an unreadable frame gives 0.
uint32_t GlyphCache::realize(sim::Regs& r) {
  const sim::DescriptorTable& d = glue_.machine().desc;
  if (!d.reaches(r.frame_selector, r.frame_pointer, 4, sim::Access::Read)) return 0;
  return realize(r, mem().read32(d.linear(r.frame_selector, r.frame_pointer, 4, sim::Access::Read)));
}

uint32_t GlyphCache::realize(sim::Regs& r, uint32_t glyph_set) {
  const uint32_t slots = slots_();
  if (!slots) return 0;
  uint32_t record = 0;
  // Takes the first record whose key is 0; with none free, realizing fails and nothing is evicted.
  for (uint32_t i = 0; i < gc::kRecords && !record; ++i)
    if (mem().read32(slots + i * gc::kRecordSize + gc::kKey) == 0) record = slots + i * gc::kRecordSize;
  if (!record) return 0;
  const std::optional<HostGlyphSet> set =
      HostGlyphSet::Open(glue_.machine(), sim::FarPtr16::from_dword(glyph_set).sel);
  if (!set || set->count() > gc::kMaxGlyphs || set->height() > gc::kMaxHeight) return 0;
  // A key of 0 would leave the record looking free while it holds both copies.
  if (set->key() == 0) return 0;

  // The largest glyph sets the stride; every record must be readable before anything is taken.
  uint64_t largest = 0;
  for (uint32_t i = 0; i < set->count(); ++i) {
    const std::optional<GlyphRecord> g = set->glyph(i);
    if (!g) return 0;
    largest = std::max<uint64_t>(largest, g->bits);
  }
  // Bits rounded up to whole dwords, plus the entry header: 100 bits take 4 dwords, or 16 bytes.
  const uint64_t entry = ((largest + 31) >> 5) * 4 + gc::kGlyphHeader;
  if (entry > gc::kMaxStride) return 0;
  // A power of two, so that the record can hold the stride as a shift count: 64 is stored as 6 in
  // the top four bits.
  const uint32_t stride = std::max(gc::kMinStride, std::bit_ceil(uint32_t(entry)));
  const uint32_t size = gc::copy_size(stride, set->count());

  // The host copy is required, while a failed video-memory allocation is tolerated. No return of 0
  // follows this point, so a failed call leaves the record untouched.
  const uint32_t host = heap_.alloc(r, size);
  if (!host) return 0;
  const uint32_t vram = offscreen_.alloc_block(size);

  const core::RecordView rec{mem(), record};
  rec.set_u32(gc::kStrideCode, uint32_t(std::countr_zero(stride)) << 28);
  rec.set_u16(gc::kStride, uint16_t(stride));
  rec.set_u16(gc::kCount, uint16_t(set->count()));
  rec.set_u32(gc::kKey, set->key());
  rec.set_u32(gc::kHostCopy, host);
  for (uint32_t i = 0; i < set->count(); ++i) {
    // Dereferenced untested because the sizing loop has already read each glyph.
    const GlyphRecord g = *set->glyph(i);
    const uint32_t at = host + i * stride;
    mem().write32(at, uint32_t(uint16_t(g.y_offset)) << 16 | uint16_t(g.x_offset));
    mem().write32(at + 4, (g.height & 0xFFFF) << 16 | (g.width & 0xFFFF));
    mem().move(at + gc::kGlyphHeader, g.bits_linear, g.words() * 4);
  }
  if (vram) {
    rec.set_u32(gc::kVramCopy, vram);
    rec.set_u32(gc::kVramOffset, vram - vram_base());
    mem().move(vram, host, size);
  } else {
    rec.set_u32(gc::kVramCopy, 0);
    rec.set_u32(gc::kVramOffset, 0);
  }
  return record;
}

// Releases no blocks. Key, stride, count and host copy stay, as restore_vram() needs them.
void GlyphCache::drop_vram() {
  const uint32_t slots = slots_();
  if (!slots) return;
  for (uint32_t i = 0; i < gc::kRecords; ++i) {
    const core::RecordView rec{mem(), slots + i * gc::kRecordSize};
    if (!rec.u32(gc::kKey)) continue;
    rec.set_u32(gc::kVramCopy, 0);
    rec.set_u32(gc::kVramOffset, 0);
  }
}

// Overwrites the video-memory fields without freeing a block they may name, so drop_vram() or the
// loss of the heap must come first.
void GlyphCache::restore_vram() {
  const uint32_t slots = slots_();
  if (!slots) return;
  for (uint32_t i = 0; i < gc::kRecords; ++i) {
    const core::RecordView rec{mem(), slots + i * gc::kRecordSize};
    const uint32_t host = rec.u32(gc::kHostCopy);
    if (!rec.u32(gc::kKey) || !host) continue;
    // Stride and count give the same size that realize() allocated, so the copy stays within the
    // host block.
    const uint32_t size = gc::copy_size(rec.u16(gc::kStride), rec.u16(gc::kCount));
    const uint32_t vram = offscreen_.alloc_block(size);
    rec.set_u32(gc::kVramCopy, vram);
    rec.set_u32(gc::kVramOffset, vram ? vram - vram_base() : 0);
    if (!vram) continue;
    for (uint32_t off = 0; off < size; off += 4) mem().write32(vram + off, mem().read32(host + off));
  }
}

}  // namespace kz::gen1
