// The writer of ChannelFifo that every first-generation operation uses, with the free-space
// discipline (WaitForRoom): an operation loads the cached free count from HwInfoBlock, re-reads
// the free-space register only while the count is short of the next burst, subtracts each burst
// and stores the count back when it ends, on every path (the destructor stores it).
//
// It also carries the notifier handshake (mark the NotifierRecord busy, write the operation with
// its RequestNotify, wait until the chip has changed the mark) and CommandFence, the locked
// exchange that the 16-bit build makes right after the write that starts a chip operation.
//
// It is also the first generation's CommandWriter (cores/common/command_writer.h): a reservation
// waits for 4 bytes a dword, a burst is that many method writes, publishing does nothing (the
// FIFO starts on every write).
#pragma once

#include <cstdint>

#include "cores/common/command_writer.h"
#include "cores/gen1/hw_info_block.h"
#include "cores/gen1/notifier_area.h"
#include "sim/machine/machine.h"

namespace kz::gen1 {

inline constexpr uint32_t kWindow = 0x2000;
inline constexpr uint16_t kFreeSpaceRegister = 0x010;
inline constexpr uint16_t kRequestNotify = 0x104;

class Fifo final : public core::CommandWriter {
 public:
  static constexpr uint32_t kEmpty = 0x7C;  // the free count of an empty FIFO

  // hw_info: linear address of HwInfoBlock. Loads the cached free count, the channel's and the
  // notifier area's addresses. fence_word: the CommandFence word, 0 in builds without one.
  Fifo(sim::Machine& m, uint32_t hw_info, uint32_t fence_word = 0)
      : m_(m), hw_(hw_info), base_(m.mem.read32(hw_info + hwinfo::kFifo)),
        notifier_(m.mem.read32(hw_info + hwinfo::kNotifierArea)),
        count_(m.mem.read32(hw_info + hwinfo::kFreeCount)), fence_(fence_word) {}
  ~Fifo() override { store(); }
  Fifo(const Fifo&) = delete;
  Fifo& operator=(const Fifo&) = delete;

  // Room for `bytes` before a burst: re-read the register (of subchannel `subch`'s window) while
  // the count is short, then take the burst off the count.
  void wait_for_room(uint32_t bytes, uint8_t subch = 0) {
    sim::SpinWait spin(m_);
    while (count_ < bytes) {
      count_ = m_.mem.read16(base_ + kWindow * subch + kFreeSpaceRegister);
      if (count_ < bytes) spin();
    }
    count_ -= bytes;
  }
  // The same, but the register is read at least once whatever the cached count says.
  void wait_for_room_fresh(uint32_t bytes, uint8_t subch = 0) {
    count_ = 0;
    wait_for_room(bytes, subch);
  }

  // Until the FIFO is empty (the register reports kEmpty bytes): the chip has done everything
  // written before. The count keeps that room.
  void wait_for_empty(uint8_t subch = 0) {
    wait_for_room(kEmpty, subch);
    give_back(kEmpty);
  }

  // Returns room taken by the last wait that a burst turned out not to need.
  void give_back(uint32_t bytes) { count_ += bytes; }
  // A wait for `bytes` before a group that writes only `used` of them: the rest stays in the
  // count, so that the count stored back is exactly the room the chip still grants.
  void wait_for_group(uint32_t bytes, uint32_t used, uint8_t subch = 0) {
    wait_for_room(bytes, subch);
    give_back(bytes - used);
  }

  void write(uint8_t subch, uint16_t method, uint32_t value) {
    m_.mem.write32(base_ + kWindow * subch + method, value);
  }

  // CommandWriter.
  void reserve(uint8_t subch, uint32_t dwords, uint32_t /*bursts*/ = 1) override {
    wait_for_room(4 * dwords, subch);
  }
  void burst(uint8_t subch, uint16_t method, const uint32_t* data, uint32_t n) override {
    for (uint32_t i = 0; i < n; ++i) write(subch, uint16_t(method + 4 * i), data[i]);
  }
  uint32_t max_burst() const override { return kEmpty / 4; }
  void bind(uint8_t subch, uint32_t handle) { write(subch, 0x000, handle); }

  // Notifier handshake.
  void notifier_busy() { m_.mem.write8(notifier_ + notifier::kStatus, notifier::kBusy); }
  void notifier_clear() { m_.mem.write8(notifier_ + notifier::kStatus, 0); }
  void request_notify(uint8_t subch) { write(subch, kRequestNotify, 0); }
  // Spins until the chip has changed the busy mark (at once when no operation is pending).
  void wait_notifier() {
    sim::SpinWait spin(m_);
    while (m_.mem.read8(notifier_ + notifier::kStatus) == notifier::kBusy) spin();
  }

  // CommandFence: one locked exchange with the fence word; nothing in builds without one.
  void command_fence() {
    if (fence_) m_.locked_exchange(fence_, count_);
  }

  // Never more than `most` stored back, whatever the register reported.
  void clamp_count(uint32_t most) { count_ = count_ < most ? count_ : most; }

  uint32_t count() const { return count_; }
  uint32_t base() const { return base_; }
  uint32_t notifier() const { return notifier_; }
  sim::Machine& machine() const { return m_; }
  void store() { m_.mem.write32(hw_ + hwinfo::kFreeCount, count_); }

 private:
  sim::Machine& m_;
  uint32_t hw_;
  uint32_t base_;
  uint32_t notifier_;
  uint32_t count_;
  uint32_t fence_;
};

}  // namespace kz::gen1
