// A boundary record in the linear address space: a base address and named offsets, read and
// written little-endian through the checked accessors of linear memory. No native pointer into
// a record is kept beyond one access.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "sim/machine/far_ptr.h"
#include "sim/machine/fault.h"
#include "sim/machine/linear_memory.h"
#include "sim/machine/machine.h"

namespace kz::core {

class RecordView {
 public:
  RecordView() = default;
  RecordView(sim::LinearMemory& mem, uint32_t base) : mem_(&mem), base_(base) {}

  uint32_t base() const { return base_; }
  uint32_t at(uint32_t off) const { return base_ + off; }
  sim::LinearMemory& mem() const { return *mem_; }

  uint8_t u8(uint32_t off) const { return mem_->read8(base_ + off); }
  uint16_t u16(uint32_t off) const { return mem_->read16(base_ + off); }
  uint32_t u32(uint32_t off) const { return mem_->read32(base_ + off); }
  int16_t s16(uint32_t off) const { return int16_t(u16(off)); }
  int32_t s32(uint32_t off) const { return int32_t(u32(off)); }
  void set_u8(uint32_t off, uint8_t v) const { mem_->write8(base_ + off, v); }
  void set_u16(uint32_t off, uint16_t v) const { mem_->write16(base_ + off, v); }
  void set_u32(uint32_t off, uint32_t v) const { mem_->write32(base_ + off, v); }

  sim::FarPtr16 far16(uint32_t off) const { return sim::FarPtr16::from_dword(u32(off)); }
  void set_far16(uint32_t off, sim::FarPtr16 p) const { set_u32(off, p.dword()); }
  // A 6-byte far pointer: 32-bit offset, then 16-bit selector.
  sim::FarPtr32 far32(uint32_t off) const { return {u32(off), u16(off + 4)}; }
  void set_far32(uint32_t off, sim::FarPtr32 p) const {
    set_u32(off, p.off);
    set_u16(off + 4, p.sel);
  }

 private:
  sim::LinearMemory* mem_ = nullptr;
  uint32_t base_ = 0;
};

// A record resolved once (core::ReachRecord): its bytes as one checked span of RAM, its fields
// read from (and written to) that span at named offsets, each access within the record's size.
// For a record read field by field within one call; it is not kept beyond the call, and a write
// through it is made only after the selector was checked for writing.
class RecordBytes {
 public:
  RecordBytes() = default;
  RecordBytes(uint32_t linear, uint8_t* bytes, uint32_t size) : linear_(linear), p_(bytes), size_(size) {}

  uint32_t linear() const { return linear_; }
  uint32_t size() const { return size_; }
  const uint8_t* bytes(uint32_t off, uint32_t len) const { return p_ + check(off, len); }

  uint8_t u8(uint32_t off) const { return get<uint8_t>(off); }
  uint16_t u16(uint32_t off) const { return get<uint16_t>(off); }
  uint32_t u32(uint32_t off) const { return get<uint32_t>(off); }
  int16_t s16(uint32_t off) const { return int16_t(u16(off)); }
  int32_t s32(uint32_t off) const { return int32_t(u32(off)); }
  sim::FarPtr16 far16(uint32_t off) const { return sim::FarPtr16::from_dword(u32(off)); }
  void set_u8(uint32_t off, uint8_t v) const { set<uint8_t>(off, v); }
  void set_u16(uint32_t off, uint16_t v) const { set<uint16_t>(off, v); }
  void set_u32(uint32_t off, uint32_t v) const { set<uint32_t>(off, v); }

 private:
  static_assert(std::endian::native == std::endian::little, "records are little-endian");
  uint32_t check(uint32_t off, uint32_t len) const {
    if (uint64_t(off) + len > size_)
      sim::fault("a field at +0x%X of %u bytes lies outside its record of 0x%X bytes at 0x%08X", off,
                 len, size_, linear_);
    return off;
  }
  template <class X>
  X get(uint32_t off) const {
    X v;
    std::memcpy(&v, p_ + check(off, sizeof v), sizeof v);
    return v;
  }
  template <class X>
  void set(uint32_t off, X v) const {
    std::memcpy(p_ + check(off, sizeof v), &v, sizeof v);
  }

  uint32_t linear_ = 0;
  uint8_t* p_ = nullptr;
  uint32_t size_ = 0;
};

// A record reached through a selector: every access is translated through the selector with its
// rights and limit, so a write through a selector that does not allow writing is a Fault at that
// write. Code that writes such a record checks the selector for writing first.
class SegmentRecord {
 public:
  SegmentRecord(sim::Machine& m, uint16_t sel, uint32_t off) : m_(&m), sel_(sel), off_(off) {}

  uint16_t selector() const { return sel_; }
  uint32_t offset() const { return off_; }
  bool writable() const { return m_->desc.writable(sel_); }

  uint8_t u8(uint32_t o) const { return m_->mem.read8(at(o, 1, sim::Access::Read)); }
  uint16_t u16(uint32_t o) const { return m_->mem.read16(at(o, 2, sim::Access::Read)); }
  uint32_t u32(uint32_t o) const { return m_->mem.read32(at(o, 4, sim::Access::Read)); }
  int16_t s16(uint32_t o) const { return int16_t(u16(o)); }
  int32_t s32(uint32_t o) const { return int32_t(u32(o)); }
  void set_u8(uint32_t o, uint8_t v) const { m_->mem.write8(at(o, 1, sim::Access::Write), v); }
  void set_u16(uint32_t o, uint16_t v) const { m_->mem.write16(at(o, 2, sim::Access::Write), v); }
  void set_u32(uint32_t o, uint32_t v) const { m_->mem.write32(at(o, 4, sim::Access::Write), v); }

 private:
  uint32_t at(uint32_t o, uint32_t len, sim::Access a) const {
    return m_->desc.linear(sel_, off_ + o, len, a);
  }

  sim::Machine* m_;
  uint16_t sel_;
  uint32_t off_;
};

}  // namespace kz::core
