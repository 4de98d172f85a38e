// A host glyph set read through its selector: the header, and each glyph's record and advance,
// every access checked against the segment's limit and against the memory behind it first.
#pragma once

#include <cstdint>
#include <optional>

#include "sim/machine/machine.h"

namespace kz::gen1 {

struct GlyphRecord {
  int32_t x_offset = 0, y_offset = 0;  // y offset: above the baseline
  uint32_t width = 0, height = 0;
  uint32_t bits = 0;
  uint32_t bits_linear = 0;  // the bit words
  uint32_t words() const { return uint32_t((uint64_t(bits) + 31) >> 5); }
};

class HostGlyphSet {
 public:
  // Null when the selector is not a readable segment holding the header.
  static std::optional<HostGlyphSet> Open(sim::Machine& m, uint16_t selector);

  uint16_t flags() const { return flags_; }
  bool wide() const;
  uint32_t count() const { return count_; }
  uint16_t height() const { return height_; }
  uint32_t key() const { return key_; }

  // The record of a glyph index: null for an index outside the set and for a record (bits
  // included) or table entry that the segment does not hold.
  std::optional<GlyphRecord> glyph(uint32_t index) const;
  // The advance of a glyph index from the advance table; null outside the set or the segment.
  std::optional<int16_t> advance(uint32_t index) const;

 private:
  HostGlyphSet(sim::Machine& m, uint16_t sel) : m_(&m), sel_(sel) {}
  std::optional<uint32_t> at(uint64_t offset, uint64_t len) const;  // linear, when covered

  sim::Machine* m_;
  uint16_t sel_;
  uint16_t flags_ = 0, count_ = 0, height_ = 0;
  uint32_t table_ = 0, advances_ = 0, key_ = 0;
};

}  // namespace kz::gen1
