// The first generation's command FIFO as the cores see it: an aperture of eight subchannel
// windows of 0x2000 bytes. Method m of the object bound to subchannel n is the dword at window
// n + m; method 0 binds an object by handle; the 16-bit register at window + 0x010 reports the
// free space of the FIFO in bytes.
//
// The queue. The FIFO holds at most kCapacity bytes: every method write (a bind too) is accepted
// into the queue as one operation of 4 bytes, and stays there until the chip has done it. The
// engine behind the FIFO executes each method when it is written, but through ChipMemory
// (chip_memory.h), so that what a queued operation draws stays invisible to the processor
// (poison) and may not be touched by it until the operation leaves the queue. Operations leave
// the queue, oldest first:
// - at a free-space read, as many as the FIFO policy says the chip finished since the last read:
//   generous (all of them), stingy (one, 4 bytes) or random (seeded; at least one while any are
//   queued). The register then reports kCapacity less what is still queued, and that is the
//   credit: every write takes 4 bytes of the credit that the last read granted, and a write
//   without credit is an overrun that fails loudly;
// - after a method write, as many as the drawing policy says: eager (all: the chip keeps up with
//   the processor), lazy (none: the chip works only when it is asked how far it is) or random;
// - all of them when a notification completes.
// So a read that reports kCapacity (an empty FIFO) or a completed notifier means that everything
// written before is done; nothing else does.
//
// Notifications (method 0x104 on any object, or a method that the engine says notifies by
// itself) follow the NotifierRecord at `notifier` (16 bytes; status byte at +0x0F, 0xFF = busy):
// - the notifying write is accepted only while the status byte holds the busy mark (the core
//   marks the record before it asks) and no other notification is pending (the core waits for
//   one before it starts the next); anything else fails the test;
// - the notification completes at the processor's next poll (the spin hook of its busy wait):
//   the chip finishes everything queued, then writes the record: a time stamp in the first 8
//   bytes, 0 in the next 7, and a done status that is not the busy mark in +0x0F. The done status
//   varies from one completion to the next and the first one is not 0, so a core must wait for
//   "no longer busy", not for any particular value.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <random>

#include "sim/chip/chip_log.h"
#include "sim/chip/chip_memory.h"
#include "sim/machine/machine.h"

namespace kz::sim {

// What executes the methods: the engine's objects. The FIFO hands it every method write other
// than the bind; a notification flushes the engine's deferred work first.
class ChipEngine {
 public:
  virtual ~ChipEngine() = default;
  virtual void bind(uint8_t subch, uint32_t handle) = 0;
  virtual void method(uint8_t subch, uint32_t handle, uint16_t method, uint32_t value) = 0;
  virtual void complete_pending() {}
  // Whether this method write asks for the notifier record like RequestNotify does.
  virtual bool notifies(uint8_t /*subch*/, uint32_t /*handle*/, uint16_t /*method*/) const {
    return false;
  }
  // The memory the engine's objects reach (queued accesses), or none.
  virtual ChipMemory* queue_memory() { return nullptr; }
};

class ChannelFifo : public MmioDevice {
 public:
  static constexpr uint32_t kWindow = 0x2000;
  static constexpr uint32_t kApertureSize = 8 * kWindow;
  static constexpr uint32_t kCapacity = 0x7C;
  static constexpr uint16_t kBindMethod = 0x000;
  static constexpr uint16_t kFreeSpace = 0x010;
  static constexpr uint16_t kRequestNotify = 0x104;
  static constexpr uint32_t kStatusByte = 0x0F;
  static constexpr uint8_t kBusy = 0xFF;

  // How much of the queue the chip finishes by each free-space read.
  enum class Policy { Generous, Stingy, Random };
  // How much of the queue the chip finishes after each method write.
  enum class Drawing { Eager, Lazy, Random };

  // The aperture is mapped at `base`; the notifier record lies at `notifier` (linear).
  ChannelFifo(Machine& m, uint32_t base, uint32_t notifier);
  ~ChannelFifo() override;

  void set_engine(ChipEngine* e) { engine_ = e; }
  void set_policy(Policy p, uint32_t seed = 1);
  void set_drawing(Drawing d) { drawing_ = d; }
  void set_notifier(uint32_t linear) { notifier_ = linear; }
  Policy policy() const { return policy_; }
  Drawing drawing() const { return drawing_; }

  uint32_t base() const { return base_; }
  uint32_t bound(uint8_t subch) const { return bound_[subch & 7]; }
  // Bytes the core may still write on the strength of its last free-space read.
  uint32_t credit() const { return credit_; }
  // Bytes of operations still queued.
  uint32_t queued() const { return uint32_t(4 * queue_.size()); }
  bool notify_pending() const { return notify_pending_; }
  uint32_t notifications() const { return notifications_; }
  ChipLog& log() { return log_; }

  uint32_t mmio_read(uint32_t offset, unsigned bytes) override;
  void mmio_write(uint32_t offset, unsigned bytes, uint32_t value) override;

  // Spin hook: completes a pending notification.
  void tick();
  // What a test or the runner does before it looks at what the chip drew: the chip finishes
  // everything queued and completes a pending notification (no log entry but "notified").
  void run_until_idle();

 private:
  // The oldest n operations are done.
  void finish(size_t n);
  void complete_notification();
  size_t random_count();

  Machine& m_;
  uint32_t base_;
  uint32_t notifier_;
  ChipEngine* engine_ = nullptr;
  Policy policy_ = Policy::Generous;
  Drawing drawing_ = Drawing::Lazy;
  std::mt19937 rng_{1};
  std::array<uint32_t, 8> bound_{};
  std::deque<uint32_t> queue_;  // the operations (method writes) not yet done, oldest first
  uint32_t next_op_ = 1;
  uint32_t credit_ = 0;
  bool notify_pending_ = false;
  uint32_t notifications_ = 0;
  ChipLog log_;
};

}  // namespace kz::sim
