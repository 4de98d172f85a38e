// The first generation's command FIFO as the cores see it: an aperture of eight subchannel
// windows of 0x2000 bytes. Method m of the object bound to subchannel n is the dword at window
// n + m; method 0 binds an object by handle; the 16-bit register at window + 0x010 reports the
// free space of the FIFO in bytes.
//
// The FIFO holds at most kCapacity bytes. Written methods are executed at once by the engine
// behind the FIFO; what the model keeps is the accounting: every write takes 4 bytes of the
// credit that the last read of the free-space register granted, and a write without credit is an
// overrun that fails loudly. How fast the FIFO drains between reads is a policy: generous
// (empty at every read), stingy (4 bytes per read) or random (seeded).
//
// Notifications (method 0x104) complete lazily: the notifier record stays busy until the core
// polls again (the spin hook of its busy wait), then the chip finishes the work before it and
// clears the record's status byte.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <random>

#include "sim/chip/chip_log.h"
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
};

class ChannelFifo : public MmioDevice {
 public:
  static constexpr uint32_t kWindow = 0x2000;
  static constexpr uint32_t kApertureSize = 8 * kWindow;
  static constexpr uint32_t kCapacity = 0x7C;
  static constexpr uint16_t kBindMethod = 0x000;
  static constexpr uint16_t kFreeSpace = 0x010;
  static constexpr uint16_t kRequestNotify = 0x104;

  enum class Policy { Generous, Stingy, Random };

  // The aperture is mapped at `base`; the notifier record lies at `notifier` (linear).
  ChannelFifo(Machine& m, uint32_t base, uint32_t notifier);
  ~ChannelFifo() override;

  void set_engine(ChipEngine* e) { engine_ = e; }
  void set_policy(Policy p, uint32_t seed = 1);
  void set_notifier(uint32_t linear) { notifier_ = linear; }

  uint32_t base() const { return base_; }
  uint32_t bound(uint8_t subch) const { return bound_[subch & 7]; }
  // Bytes the core may still write on the strength of its last free-space read.
  uint32_t credit() const { return credit_; }
  bool notify_pending() const { return notify_pending_; }
  ChipLog& log() { return log_; }

  uint32_t mmio_read(uint32_t offset, unsigned bytes) override;
  void mmio_write(uint32_t offset, unsigned bytes, uint32_t value) override;

  // Spin hook: completes a pending notification.
  void tick();

 private:
  Machine& m_;
  uint32_t base_;
  uint32_t notifier_;
  ChipEngine* engine_ = nullptr;
  Policy policy_ = Policy::Generous;
  std::mt19937 rng_{1};
  std::array<uint32_t, 8> bound_{};
  uint32_t queued_ = 0;  // bytes in the FIFO not yet drained
  uint32_t credit_ = 0;
  bool notify_pending_ = false;
  ChipLog log_;
};

}  // namespace kz::sim
