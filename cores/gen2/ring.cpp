#include "cores/gen2/ring.h"

#include <cstring>
#include <span>

#include "cores/gen2/hw_info_block.h"

namespace kz::gen2 {

using namespace ring;

RingPlace RingPlace::From(const core::RecordView& hw) {
  RingPlace p;
  p.regs = hw.u32(hwinfo::kChannelRegs);
  p.buffer = hw.u32(hwinfo::kCommandBuffer);
  p.write_pos = hw.u32(hwinfo::kWritePosVar);
  p.free_count = hw.u32(hwinfo::kFreeCountVar);
  p.subch7 = hw.u32(hwinfo::kSubch7Var);
  p.records = hw.u32(hwinfo::kNotifiers);
  p.port = hw.u32(hwinfo::kPutPortFlag) != 0;
  return p;
}

RingWriter::RingWriter(sim::Machine& m, const RingPlace& place) : m_(m), p_(place) {}

uint32_t RingWriter::checked_write_pos(uint32_t w) const {
  const uint32_t off = w - p_.buffer;
  if (w >= p_.buffer && off <= kUsable && off % 4 == 0) return w;
  // The host's write position is lost: the chip's put offset is where the commands it knows of
  // end, and so where the next ones go.
  return p_.buffer + (m_.mem.read32(p_.regs + kPut) & ~3u);
}

uint32_t RingWriter::get_offset() const { return m_.mem.read32(p_.regs + kGet); }

void RingWriter::put_store(uint32_t put_offset) {
  if (p_.port) m_.out8(kPort, 0);
  m_.mem.write32(p_.regs + kPut, put_offset);
}

void RingWriter::wrap(uint32_t gap) {
  m_.mem.write32(w_, kWrapJump);
  m_.mem.write32(w_ + gap, 0);
  put_store(0);
  w_ = p_.buffer;
  mark_changed();
}

uint32_t RingWriter::append(uint8_t subch, uint16_t method, const uint32_t* data, uint32_t n) {
  if (n == 0) return 0;  // a header counts at least one dword
  uint32_t written = 0;
  do {
    const uint32_t k = n < MaxCount(method) ? n : MaxCount(method);
    const std::span<uint8_t> out = m_.mem.span(w_, 4 * (k + 1));
    const uint32_t header = MethodHeader(k, subch, method);
    std::memcpy(out.data(), &header, 4);
    std::memcpy(out.data() + 4, data, 4 * size_t(k));
    w_ += 4 * (k + 1);
    written += k + 1;
    data += k;
    n -= k;
    if (method < kDataPorts) method = uint16_t(method + 4 * k);
  } while (n);
  mark_changed();
  return written;
}

void RingWriter::bind7(uint32_t handle) {
  if (m_.mem.read32(p_.subch7) == handle) return;
  append(7, kBind, handle);
  put();
  m_.mem.write32(p_.subch7, handle);
}

uint16_t RingWriter::status(int k) const {
  return m_.mem.read16(p_.records + kRecordBytes * uint32_t(k) + kStatus);
}

void RingWriter::wait_idle(int k) {
  sim::SpinWait spin(m_);
  while (status(k) == kPending) spin();
}

void RingWriter::mark_pending(int k) {
  m_.mem.write16(p_.records + kRecordBytes * uint32_t(k) + kStatus, kPending);
}

// The direct form.

Ring::Ring(sim::Machine& m, uint32_t hw_info)
    : RingWriter(m, RingPlace::From(core::RecordView{m.mem, hw_info})) {
  const uint32_t w = m_.mem.read32(p_.write_pos);
  w_ = checked_write_pos(w);
  f_ = int32_t(m_.mem.read32(p_.free_count));
  if (w_ != w || !fits(f_)) {
    f_ = 0;
    mark_changed();
  }
}

void Ring::wait_for_room(uint32_t n) {
  sim::SpinWait spin(m_);
  while (f_ < int32_t(n)) {
    const uint32_t g = get_offset();
    const uint32_t c = offset() & ~3u;
    if (c < g) {
      // The chip is ahead after a wrap: one dword stays free, so that the put offset never
      // catches up with the get offset from behind.
      f_ = int32_t((g - c) / 4) - 1;
    } else {
      f_ = int32_t((kUsable - c) / 4);
      if (g != 0 && f_ < int32_t(n)) {
        wrap(36);
        continue;  // the room before the get offset, measured at once
      }
      // With the get offset at 0 a wrap would make put and get equal: wait for the chip.
    }
    if (f_ < int32_t(n)) spin();
  }
  f_ -= int32_t(n);
  mark_changed();
}

void Ring::reserve(uint8_t, uint32_t dwords, uint32_t bursts) {
  // A header for every burst, and one more for every piece a long burst may be cut into.
  wait_for_room(dwords + bursts + dwords / 512);
}

void Ring::store() {
  if (!changed()) return;
  m_.mem.write32(p_.write_pos, w_);
  m_.mem.write32(p_.free_count, uint32_t(f_));
}

// The cached form.

CachedRing::CachedRing(sim::Machine& m, uint32_t hw_info)
    : RingWriter(m, RingPlace::From(core::RecordView{m.mem, hw_info})) {
  const uint32_t w = m_.mem.read32(p_.write_pos);
  w_ = checked_write_pos(w);
  f_ = int32_t(m_.mem.read32(p_.free_count));
  if (w_ != w) m_.mem.write32(p_.write_pos, w_);  // so that the first kick publishes from here
  if (w_ != w || !fits(f_)) f_ = 0;
}

void CachedRing::wait_for_room(uint32_t n, bool or_equal) {
  if (or_equal ? f_ > int32_t(n) : f_ >= int32_t(n)) return;
  sim::SpinWait spin(m_);
  bool published = false;  // what was written went out once in this stall
  for (;;) {
    const uint32_t g = get_offset();
    const uint32_t c = offset();
    if (c < g) {
      const uint32_t r = g - c;
      if (r > 4 * n) {
        f_ = int32_t(r / 4) - 1;
        return;
      }
    } else {
      const uint32_t r = kUsable - c;
      if (r > 4 * n) {
        f_ = int32_t(r / 4) - 1;
        return;
      }
      if (!published) {
        put_store(c);
        published = true;
      }
      if (g != 0) wrap(32);
    }
    spin();
  }
}

void CachedRing::reserve(uint8_t, uint32_t dwords, uint32_t bursts) {
  wait_for_room(dwords + bursts + dwords / 512);
}

void CachedRing::burst(uint8_t subch, uint16_t method, const uint32_t* data, uint32_t n) {
  f_ -= int32_t(append(subch, method, data, n));
}

void CachedRing::bind7(uint32_t handle) {
  if (m_.mem.read32(p_.subch7) == handle) return;
  wait_for_room(2);
  burst(7, kBind, &handle, 1);
  kick();
  m_.mem.write32(p_.subch7, handle);
}

void CachedRing::kick() {
  if (m_.mem.read32(p_.write_pos) == w_) return;
  m_.mem.write32(p_.write_pos, w_);
  m_.mem.write32(p_.buffer + kKickZero, 0);
  put();
}

void CachedRing::finish() {
  if (finished_) return;
  finished_ = true;
  kick();
  m_.mem.write32(p_.free_count, uint32_t(f_));
}

}  // namespace kz::gen2
