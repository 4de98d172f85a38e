// Device bitmaps in the offscreen heap: the slots, placing a bitmap by rewriting its DIBENGINE
// header, and eviction, which copies the bits back into host memory and restores the header.
#include <algorithm>
#include <cstring>

#include "cores/common/host_access.h"
#include "cores/common/offscreen/offscreen_manager.h"
#include "cores/common/offscreen/offscreen_node.h"
#include "cores/common/records/gdi_headers.h"

namespace kz::core {

namespace n = offscreen::node;
namespace de = dibengine;
using offscreen::kRawBlockTag;

namespace {

constexpr uint32_t kMaxSide = 2048;
constexpr uint32_t kMinBitmapBlock = 512;

// Owners compare with the lowest bit of the selector ignored.
bool same_owner(uint32_t a, uint32_t b) { return (a & ~0x10000u) == (b & ~0x10000u); }

// One row, in the access pattern of the processor copy: a byte when the destination is odd, a word
// when it is then not 4-aligned, dwords, then the bytes left.
void copy_row(uint8_t* dst, const uint8_t* src, uint32_t len, uint32_t dst_linear) {
  uint32_t i = 0;
  if ((dst_linear & 1) && len - i >= 1) {
    dst[0] = src[0];
    i = 1;
  }
  if (((dst_linear + i) & 2) && len - i >= 2) {
    std::memmove(dst + i, src + i, 2);
    i += 2;
  }
  for (; len - i >= 4; i += 4) std::memmove(dst + i, src + i, 4);
  for (; i < len; ++i) dst[i] = src[i];
}

// The bytes that `rows` rows of `row_bytes` at `start`, `step` apart, cover: [lo, hi).
struct Extent {
  int64_t lo, hi;
};
Extent rows_extent(int64_t start, int32_t step, int rows, uint32_t row_bytes) {
  const int64_t last = start + int64_t(step) * (rows - 1);
  return {std::min(start, last), std::max(start, last) + row_bytes};
}

}  // namespace

void OffscreenManager::install(CoreGlue& glue) {
  glue.set_handler(16, [this](sim::Regs& r) { return heap_init(r, frame_dword(r)); });
  glue.set_handler(17, [this](sim::Regs& r) { return evict_all(r, frame_dword(r)); });
  glue.set_handler(18, [this](sim::Regs& r) { return alloc_bitmap(r, frame_dword(r)); });
  glue.set_handler(19, [this](sim::Regs& r) { return free_bitmap(r, frame_dword(r)); });
  glue.set_handler(20, [this](sim::Regs& r) { return notify(r, r.frame_pointer); });
}

bool OffscreenManager::engine_ready() const { return engine_ready_ && engine_ready_(); }

uint32_t OffscreenManager::frame_dword(const sim::Regs& r) const {
  const std::optional<uint32_t> at = Reach(glue_.machine(), r.frame_selector, r.frame_pointer, 4, sim::Access::Read);
  return at ? mem_.read32(*at) : 0;
}

// ---------------------------------------------------------------------------------------------
// Reaching headers

std::optional<SegmentRecord> OffscreenManager::reach_header(uint32_t header, bool write) const {
  const sim::FarPtr16 p = sim::FarPtr16::from_dword(header);
  if (!p.sel || !Reach(glue_.machine(), p, de::kSize, sim::Access::Read)) return std::nullopt;
  if (write && !glue_.machine().desc.writable(p.sel)) return std::nullopt;
  return SegmentRecord(glue_.machine(), p.sel, p.off);
}

std::optional<SegmentRecord> OffscreenManager::reach_flat_header(uint32_t linear) const {
  if (!ReachFlat(glue_.machine(), linear, de::kSize)) return std::nullopt;
  return SegmentRecord(glue_.machine(), sim::kFlatDataSelector, linear);
}

// A DIB-engine surface of the screen's depth; `placed`: one that carries the screen's VramTag.
bool OffscreenManager::is_device_header(const SegmentRecord& h, bool placed) const {
  return h.u16(de::kType) == de::kTypeValue && h.u16(de::kVersion) == de::kVersionValue &&
         h.u8(de::kBitsPixel) == hw().u8(params_.hw.bits_per_pixel) &&
         (!placed || h.u32(de::kReserved1) == hw().u32(params_.hw.vram_tag));
}

// ---------------------------------------------------------------------------------------------
// Slots

uint32_t OffscreenManager::heap_init(sim::Regs& r, uint32_t record) {
  // Building the heap writes the command FIFO: nothing is built while the engine is down.
  if (!engine_ready()) return kNoResult;
  const std::optional<uint32_t> at =
      Reach(glue_.machine(), sim::FarPtr16::from_dword(record), 8, sim::Access::Read);
  const uint32_t lines = at && (record >> 16) ? mem_.read16(*at + 6) : 0;
  const bool more = lines > hw().u16(params_.hw.lines);
  if (more) hw().set_u16(params_.hw.lines, uint16_t(lines));
  build(r, more);
  if (glyph_restore_vram_) glyph_restore_vram_();
  return kNoResult;
}

uint32_t OffscreenManager::evict_all(sim::Regs& r, uint32_t copy) {
  wait_for_chip();
  for (uint32_t a = alloc_head(); a; a = at(a).u32(n::kBack)) {
    const uint32_t owner = at(a).u32(n::kOwner);
    if (!owner) continue;
    // Without copying, the headers are still given back their host bits.
    if (owner != kRawBlockTag) evict_bitmap(r, a, copy != 0, false, true);
    at(a).set_u32(n::kOwner, 0);
  }
  if (glyph_drop_vram_) glyph_drop_vram_();
  reset_nodes();
  return 1;
}

// Gives video memory up: every device bitmap is copied back through its 16:16 header pointer, or,
// when that pointer does not serve, through the flat addresses recorded when it was placed.
void OffscreenManager::give_up(sim::Regs& r) {
  wait_for_chip();
  for (uint32_t a = alloc_head(); a; a = at(a).u32(n::kBack)) {
    const uint32_t owner = at(a).u32(n::kOwner);
    if (!owner) continue;
    if (owner != kRawBlockTag && !evict_bitmap(r, a, true, false, false))
      evict_bitmap(r, a, true, true, false);
    at(a).set_u32(n::kOwner, 0);
  }
  if (glyph_drop_vram_) glyph_drop_vram_();
  reset_nodes();
}

uint32_t OffscreenManager::notify(sim::Regs& r, uint32_t code) {
  if (code == 3) {
    give_up(r);
  } else if (code == 2 && engine_ready()) {
    build(r, hw().u16(params_.hw.lines) > hw().u16(params_.hw.visible_height));
    if (glyph_restore_vram_) glyph_restore_vram_();
  }
  return code;
}

uint32_t OffscreenManager::alloc_bitmap(sim::Regs& r, uint32_t header) {
  if (!engine_ready()) return 0;
  // The header is rewritten: it must be reachable for writing.
  const std::optional<SegmentRecord> found = reach_header(header, true);
  if (!found) return 0;
  const SegmentRecord& h = *found;
  const bool descriptor = header == save_descriptor();
  const uint32_t tag = hw().u32(params_.hw.vram_tag);
  if (!is_device_header(h, false)) return 0;
  // A bitmap already in video memory keeps its one block (the save descriptor comes marked).
  if (!descriptor && h.u32(de::kReserved1) == tag) return 0;

  const int16_t w = h.s16(de::kWidth), ht = h.s16(de::kHeight);
  if (w <= 16 && ht <= 16) return 0;
  if (!enabled()) return 0;
  if (uint16_t(w) > kMaxSide || uint16_t(ht) > kMaxSide) return 0;
  const uint32_t row = uint32_t(w) << params_.shift;
  const uint32_t pitch = align_up(row);
  const uint32_t size = std::max(kMinBitmapBlock, align_up(uint32_t(ht) * pitch));
  const uint32_t f = take_first_fit(size);
  if (!f) return 0;

  const RecordView nd = at(f);
  const uint32_t address = nd.u32(n::kAddress);
  const uint16_t bits_sel = h.u16(de::kBitsSelector);
  const uint32_t bits_off = h.u32(de::kBitsOffset);
  nd.set_u32(n::kOwner, header);
  nd.set_u32(n::kSavedDeltaScan, h.u32(de::kDeltaScan));
  nd.set_u32(n::kSavedReserved1, h.u32(de::kReserved1));
  nd.set_u16(n::kSavedWidthBytes, h.u16(de::kWidthBytes));
  nd.set_u32(n::kSavedBitsOffset, bits_off);
  nd.set_u16(n::kSavedBitsSelector, bits_sel);
  nd.set_u32(n::kHeaderFlat, glue_.call_far_to_flat(r, header));
  nd.set_u32(n::kHostBitsFlat, descriptor ? 0 : glue_.far_to_flat(r, bits_sel, bits_off));

  h.set_u16(de::kWidthBytes, uint16_t((row + 1) & ~1u));
  h.set_u32(de::kReserved1, tag);
  h.set_u32(de::kDeltaScan, pitch);
  h.set_u32(de::kBitsOffset, address);
  h.set_u16(de::kBitsSelector, glue_.data_selector());
  h.set_u32(de::kDriverReserved, address - hw().u32(params_.hw.vram_base));
  return 1;
}

uint32_t OffscreenManager::free_bitmap(sim::Regs& r, uint32_t header) {
  // A header with bit 15 of deReserved1 set is left alone, unless that value is the tag of a
  // bitmap placed here (a tag may have bit 15 set).
  if (const std::optional<SegmentRecord> h = reach_header(header, false)) {
    const uint32_t reserved1 = h->u32(de::kReserved1);
    if ((reserved1 & 0x8000) && reserved1 != hw().u32(params_.hw.vram_tag)) return 1;
    // A header that cannot be restored keeps its block: it goes on naming memory of its own.
    if (!h->writable()) return 1;
  }
  wait_for_chip();
  const uint32_t f = free_node(header);
  if (f && same_owner(at(f).u32(n::kOwner), header)) {
    evict_bitmap(r, f, false, false, false);
    at(f).set_u32(n::kOwner, 0);
  }
  return 1;
}

// ---------------------------------------------------------------------------------------------
// Internal operations

uint32_t OffscreenManager::free_node(uint32_t header) {
  const std::optional<SegmentRecord> found = reach_header(header, false);
  if (!found) return 0;
  const SegmentRecord& h = *found;
  if (!is_device_header(h, true)) return 0;
  const uint32_t offset = h.u32(de::kDriverReserved);
  if (!offset || offset > params_.max_offset) return 0;
  uint32_t f = find_allocated(offset + hw().u32(params_.hw.vram_base));
  for (uint32_t a = alloc_head(); a && !f; a = at(a).u32(n::kBack))
    if (same_owner(at(a).u32(n::kOwner), header)) f = a;
  if (!f) return 0;
  release(f);
  return f;
}

uint32_t OffscreenManager::evict_bitmap(sim::Regs& r, uint32_t node, bool copy, bool flat,
                                        bool check) {
  const RecordView nd = at(node);
  const uint32_t owner = nd.u32(n::kOwner);
  if (!(owner >> 16) || owner == kRawBlockTag || owner == save_descriptor()) return 0;
  // The header is restored: it must be reachable for writing.
  std::optional<SegmentRecord> found;
  if (flat) {
    found = reach_flat_header(nd.u32(n::kHeaderFlat));
  } else {
    found = reach_header(owner, true);
    if (found && check && !glue_.call_check_bitmap(r, uint16_t(owner >> 16))) return 0;
  }
  if (!found) return 0;
  const SegmentRecord& h = *found;
  if (!is_device_header(h, true)) return 0;
  if (copy) copy_back(nd, h, flat);

  h.set_u16(de::kWidthBytes, nd.u16(n::kSavedWidthBytes));
  h.set_u32(de::kDeltaScan, nd.u32(n::kSavedDeltaScan));
  const uint16_t sel_now = h.u16(de::kBitsSelector);
  h.set_u32(de::kDriverReserved, sel_now == glue_.data_selector() ? 0 : 0xDEAD0000u | sel_now);
  h.set_u32(de::kReserved1, nd.u32(n::kSavedReserved1));
  h.set_u16(de::kBitsSelector, nd.u16(n::kSavedBitsSelector));
  h.set_u32(de::kBitsOffset, nd.u32(n::kSavedBitsOffset));
  return 1;
}

// Copies deHeight rows of the bitmap from its block (the header's current pitch) to its host bits
// (the saved pitch, which may be negative). Bits that cannot be reached whole are left alone.
void OffscreenManager::copy_back(const RecordView& nd, const SegmentRecord& h, bool flat) {
  const int rows = h.s16(de::kHeight), width = h.s16(de::kWidth);
  if (rows <= 0 || width <= 0) return;
  const uint32_t row_bytes = uint32_t(width) << params_.shift;
  const int32_t src_step = h.s32(de::kDeltaScan);
  const int32_t dst_step = nd.s32(n::kSavedDeltaScan);
  const uint32_t src = nd.u32(n::kBitsAddress);

  const Extent se = rows_extent(src, src_step, rows, row_bytes);
  if (se.lo < 0 || se.hi > int64_t(1) << 32 || !mem_.is_ram(uint32_t(se.lo), uint32_t(se.hi - se.lo)))
    return;

  uint32_t dst = 0;
  if (flat) {
    dst = nd.u32(n::kHostBitsFlat);
    if (!dst) return;
  } else {
    const uint16_t sel = nd.u16(n::kSavedBitsSelector);
    const uint32_t off = nd.u32(n::kSavedBitsOffset);
    if (!sel && !off) return;
    const sim::DescriptorTable& d = glue_.machine().desc;
    const Extent de_off = rows_extent(off, dst_step, rows, row_bytes);
    if (de_off.lo < 0 || !d.reaches(sel, uint32_t(de_off.lo), uint32_t(de_off.hi - de_off.lo), sim::Access::Write))
      return;
    dst = d.linear(sel, off, 0, sim::Access::Write);
  }
  const Extent dx = rows_extent(dst, dst_step, rows, row_bytes);
  if (dx.lo < 0 || dx.hi > int64_t(1) << 32 || !mem_.is_ram(uint32_t(dx.lo), uint32_t(dx.hi - dx.lo)))
    return;

  for (int i = 0; i < rows; ++i) {
    const uint32_t s = src + uint32_t(int64_t(src_step) * i);
    const uint32_t t = dst + uint32_t(int64_t(dst_step) * i);
    copy_row(mem_.ptr(t, row_bytes), mem_.ptr(s, row_bytes), row_bytes, t);
  }
}

// ---------------------------------------------------------------------------------------------
// Calls from inside the core

// Calls slot `slot`'s own entry far, its frame the one dword in the core's data area under the
// core's data selector.
uint32_t OffscreenManager::call_own_slot(sim::Regs& r, int slot, uint32_t arg) {
  const uint32_t frame = state_ + offscreen::kNearFrame;
  mem_.write32(frame, arg);
  sim::Regs c = r;
  c.frame_pointer = frame;
  c.frame_selector = glue_.data_selector();
  const uint32_t row = glue_.row_address(slot);
  const uint16_t cs = r.cs ? r.cs : sim::kFlatCodeSelector;
  glue_.machine().call_far32(c, uint16_t(mem_.read32(row + 4)), mem_.read32(row), cs,
                             glue_.base() + image::kCallReturn);
  return c.result;
}

uint32_t OffscreenManager::alloc_bitmap_near(sim::Regs& r, uint32_t header) {
  return call_own_slot(r, 18, header);
}

uint32_t OffscreenManager::free_bitmap_near(sim::Regs& r, uint32_t header) {
  return call_own_slot(r, 19, header);
}

}  // namespace kz::core
