// The command ring of the second generation, as every entry writes it: command words
// (MethodHeader and data) in the CommandBuffer, the free-space wait WaitForRoom in its two forms,
// the put update (the port byte first when PutPortFlag asks for it), the subchannel-7 rebinding
// and the notifier records.
//
// The ring state (HostWritePos, HostFreeCount, HostSubch7Handle) is the host's: a writer loads the
// write position and free count when it is made and stores them back when it ends, on every path
// (its destructor), but only when it has changed them, so that an entry that refuses before it
// writes leaves the host's variables as they were. What it loads is checked first: a write
// position outside the ring or off a dword boundary is replaced by the chip's put offset (where
// the commands the chip knows of end) with no free count, and a free count that is negative or
// reaches past the ring's usable length by 0, so that the next wait measures the room afresh
// instead of writing outside the ring.
//
// Ring is the direct form (every entry but Output and stretching): the wait takes its N off the
// free count in one step, and every burst is published by its own put update (append() and put()
// publish several together). CachedRing is the cached form (OutputDispatch, StretchEngine and what
// they call): bursts are published at each kick (KickPut) and when the writer ends. Both are the
// second generation's CommandWriter (cores/common/command_writer.h).
#pragma once

#include <cstdint>

#include "cores/common/command_writer.h"
#include "cores/common/record_view.h"
#include "sim/machine/machine.h"

namespace kz::gen2 {

namespace ring {
inline constexpr uint32_t kUsable = 0x1FFF6C;     // usable bytes of the CommandBuffer
inline constexpr uint32_t kBufferBytes = 0x1FFFB0; // what the writers touch of it
inline constexpr uint32_t kKickZero = 0x1FFFAC;   // the dword the cached form's kick clears
inline constexpr uint32_t kWrapJump = 0x20000000;
inline constexpr uint32_t kMaxCount = 0x7FF;      // data dwords one MethodHeader can count
inline constexpr uint32_t kPut = 0x40, kGet = 0x44;  // in ChannelRegs
inline constexpr uint32_t kRegsBytes = 0x48;
inline constexpr uint16_t kPort = 0x3D0;
inline constexpr uint16_t kBind = 0x000, kNoOperation = 0x100, kRequestNotify = 0x104;
inline constexpr uint16_t kDataPorts = 0x400;     // methods from here on take streamed data
inline constexpr uint32_t kRecords = 5, kRecordBytes = 16, kStatus = 0x0E;
inline constexpr uint16_t kPending = 0xFFFF;

constexpr uint32_t MethodHeader(uint32_t count, uint8_t subch, uint16_t method) {
  return count << 18 | uint32_t(subch & 7) << 13 | (method & 0x1FFFu);
}
// The most data dwords one header may carry to `method`: the header's count, and the method
// space above it.
constexpr uint32_t MaxCount(uint16_t method) {
  const uint32_t room = (0x2000u - method) / 4;
  return room < kMaxCount ? room : kMaxCount;
}
}  // namespace ring

// Where the ring is reached, from HwInfoBlock.
struct RingPlace {
  uint32_t regs = 0;        // ChannelRegs
  uint32_t buffer = 0;      // the CommandBuffer's start
  uint32_t write_pos = 0;   // address of HostWritePos
  uint32_t free_count = 0;  // address of HostFreeCount
  uint32_t subch7 = 0;      // address of HostSubch7Handle
  uint32_t records = 0;     // the five NotifierRecords
  bool port = false;        // PutPortFlag

  static RingPlace From(const core::RecordView& hw_info);
};

// What both forms share.
class RingWriter : public core::CommandWriter {
 public:
  RingWriter(sim::Machine& m, const RingPlace& place);
  RingWriter(const RingWriter&) = delete;
  RingWriter& operator=(const RingWriter&) = delete;

  uint32_t max_burst() const override { return ring::kMaxCount; }

  // Header and data at the write position, which moves on; no put update. A burst longer than a
  // header can count is split, the pieces of a data stream (methods 0x400 and up) each going to
  // the same port, other methods continuing where the last piece ended.
  // Answers the dwords written, headers included.
  uint32_t append(uint8_t subch, uint16_t method, const uint32_t* data, uint32_t n);
  uint32_t append(uint8_t subch, uint16_t method, uint32_t value) { return append(subch, method, &value, 1); }
  // The put update: the port byte when PutPortFlag is set, then the write position as the put
  // offset.
  void put() { put_store(offset()); }

  // Subchannel-7 rebinding: binds `handle` on subchannel 7 (a burst of its own, published) and
  // records it in HostSubch7Handle, unless HostSubch7Handle already holds it.
  void bind7(uint32_t handle);

  // Notifier records: spin while record k is pending; mark it pending.
  void wait_idle(int k);
  void mark_pending(int k);
  uint16_t status(int k) const;

  sim::Machine& machine() const { return m_; }
  const RingPlace& place() const { return p_; }
  uint32_t write_pos() const { return w_; }          // linear
  uint32_t offset() const { return w_ - p_.buffer; }  // from the CommandBuffer's start

 protected:
  // The loaded write position, or the put offset's place when it lies outside the ring.
  uint32_t checked_write_pos(uint32_t w) const;
  // Whether a free count of f dwords at the write position stays inside the usable length.
  bool fits(int64_t f) const { return f >= 0 && offset() + 4 * f <= ring::kUsable; }
  uint32_t get_offset() const;
  void put_store(uint32_t put_offset);
  // WrapJump at the write position and a zero dword `gap` bytes after it, the put offset to 0,
  // the write position to the start.
  void wrap(uint32_t gap);
  void mark_changed() { changed_ = true; }
  bool changed() const { return changed_; }

  sim::Machine& m_;
  RingPlace p_;
  uint32_t w_ = 0;

 private:
  bool changed_ = false;
};

// The direct form.
class Ring final : public RingWriter {
 public:
  // Loads the ring state of the host through HwInfoBlock (linear address).
  Ring(sim::Machine& m, uint32_t hw_info);
  ~Ring() override { store(); }

  // WaitForRoom for n dwords: until n dwords may be written at the write position (wrapping the
  // ring when the room before its end is short); then the free count drops by n.
  void wait_for_room(uint32_t n);
  // CommandWriter: a reservation is a wait for the data, a header per burst (and per piece of a
  // long burst); every burst is published by its own put update.
  void reserve(uint8_t subch, uint32_t dwords, uint32_t bursts = 1) override;
  void burst(uint8_t subch, uint16_t method, const uint32_t* data, uint32_t n) override {
    append(subch, method, data, n);
    put();
  }
  using RingWriter::burst;

  // NotifyAndWait on record k: waits until it is not pending, marks it, writes RequestNotify on
  // `subch` followed by what `operation` appends (room for all of it reserved by the caller),
  // publishes, and waits until the chip has finished.
  template <class Operation>
  void notify_and_wait(int k, uint8_t subch, Operation operation) {
    wait_idle(k);
    mark_pending(k);
    append(subch, ring::kRequestNotify, 0);
    operation();
    put();
    wait_idle(k);
  }

  // NotifyAndWait on record 0 with a no-operation: returns once the chip has finished every
  // command written before.
  void drain() {
    wait_for_room(4);
    notify_and_wait(0, 0, [this] { append(0, ring::kNoOperation, 0); });
  }

  int32_t free_count() const { return f_; }
  // Stores the write position and free count into the host's variables, when they changed.
  void store();

 private:
  int32_t f_ = 0;
};

// The cached form.
class CachedRing final : public RingWriter {
 public:
  CachedRing(sim::Machine& m, uint32_t hw_info);
  ~CachedRing() override { finish(); }

  // WaitForRoom for n dwords, when the free count is below n (with `or_equal`, when it is not
  // above n). What was written is published once in a stall before the end of the ring.
  void wait_for_room(uint32_t n, bool or_equal = false);
  void reserve(uint8_t subch, uint32_t dwords, uint32_t bursts = 1) override;
  void burst(uint8_t subch, uint16_t method, const uint32_t* data, uint32_t n) override;
  using RingWriter::burst;
  void publish() override { kick(); }
  // Subchannel-7 rebinding in the cached form: the bind burst is counted off the free count and
  // published by a kick.
  void bind7(uint32_t handle);

  // KickPut: when something was written since the last kick, HostWritePos := the write position,
  // a zero dword at kKickZero, the put update.
  void kick();
  // The end of the owner's call: a kick, and the free count back into HostFreeCount.
  void finish();
  int32_t free_count() const { return f_; }
  // The free count drops by n for bursts that follow through append(), which counts nothing (a
  // wait that covers a group of bursts of its own size).
  void take(uint32_t n) { f_ -= int32_t(n); }

 private:
  int32_t f_ = 0;
  bool finished_ = false;
};

}  // namespace kz::gen2
