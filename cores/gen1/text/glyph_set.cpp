/*
 * Reads a glyph set out of a segment of the simulated machine. Open checks the selector and the
 * header once and copies the header's fields into the object. The glyph and advance lookups go
 * back to the segment on each call, turning an offset into a linear address through at, whose null
 * they pass on to the caller. A changed header is therefore seen only after another Open, while
 * changed tables and records are seen at once.
 */
#include "cores/gen1/text/glyph_set.h"

#include "cores/common/host_access.h"
#include "cores/gen1/text/text_records.h"

namespace kz::gen1 {

namespace gs = glyph_set;

std::optional<uint32_t> HostGlyphSet::at(uint64_t offset, uint64_t len) const {
  // Nothing to read (a glyph without bits) needs no room.
  if (len == 0) return offset <= 0xFFFFFFFFull ? std::optional(m_->desc.linear(sel_, uint32_t(offset), 0, sim::Access::Read)) : std::nullopt;
  // The segment's limit alone does not say that the set's bytes are there (a flat or over-wide
  // selector covers more than its block): they must be mapped memory too.
  if (offset + len > 0x100000000ull) return std::nullopt;
  // Neither cast loses bits: len is at least 1, so the sum check keeps offset below 2^32, and the
  // longest length asked for is 2^29 bytes, from a 32-bit bit count.
  return core::Reach(*m_, sel_, uint32_t(offset), uint32_t(len), sim::Access::Read);
}

std::optional<HostGlyphSet> HostGlyphSet::Open(sim::Machine& m, uint16_t selector) {
  if (!m.desc.allows(selector, sim::Access::Read)) return std::nullopt;
  HostGlyphSet s(m, selector);
  const std::optional<uint32_t> h = s.at(0, gs::kHeaderSize);
  if (!h) return std::nullopt;
  sim::LinearMemory& mem = m.mem;
  s.flags_ = mem.read16(*h + gs::kFlags);
  s.count_ = mem.read16(*h + gs::kCount);
  s.table_ = mem.read32(*h + gs::kGlyphTable);
  s.advances_ = mem.read32(*h + gs::kAdvanceTable);
  s.height_ = mem.read16(*h + gs::kHeight);
  s.key_ = mem.read32(*h + gs::kKey);
  return s;
}

bool HostGlyphSet::wide() const { return flags_ & gs::kWideFlag; }

std::optional<GlyphRecord> HostGlyphSet::glyph(uint32_t index) const {
  if (index >= count_) return std::nullopt;
  sim::LinearMemory& mem = m_->mem;
  const uint32_t entry = wide() ? 4 : 2;
  // The sum is made in 64 bits so that a table near 4 GB cannot wrap to a low offset. With the
  // table at 0x100, index 3 is read at 0x10C when wide and at 0x106 when narrow.
  const std::optional<uint32_t> e = at(uint64_t(table_) + uint64_t(entry) * index, entry);
  if (!e) return std::nullopt;
  const uint32_t offset = wide() ? mem.read32(*e) : mem.read16(*e);
  const uint32_t head = wide() ? gs::kWideBits : gs::kNarrowBits;
  const std::optional<uint32_t> rec = at(offset, head);
  if (!rec) return std::nullopt;
  GlyphRecord g;
  if (wide()) {
    g.x_offset = int16_t(mem.read16(*rec));
    g.y_offset = int16_t(mem.read16(*rec + 2));
    g.width = mem.read16(*rec + 4);
    g.height = mem.read16(*rec + 6);
    g.bits = mem.read32(*rec + 8);
  } else {
    g.x_offset = int8_t(mem.read8(*rec));
    g.y_offset = int8_t(mem.read8(*rec + 1));
    g.width = mem.read8(*rec + 2);
    g.height = mem.read8(*rec + 3);
    g.bits = mem.read16(*rec + 4);
  }
  // Bits are reached in whole dwords: 33 bits make 2 words, so 8 bytes must be there.
  const std::optional<uint32_t> bits = at(uint64_t(offset) + head, uint64_t(g.words()) * 4);
  if (!bits) return std::nullopt;
  g.bits_linear = *bits;
  return g;
}

std::optional<int16_t> HostGlyphSet::advance(uint32_t index) const {
  if (index >= count_) return std::nullopt;
  const std::optional<uint32_t> a = at(uint64_t(advances_) + 2ull * index, 2);
  if (!a) return std::nullopt;
  return int16_t(m_->mem.read16(*a));
}

}  // namespace kz::gen1
