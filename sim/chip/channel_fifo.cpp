#include "sim/chip/channel_fifo.h"

#include "sim/machine/fault.h"

namespace kz::sim {

ChannelFifo::ChannelFifo(Machine& m, uint32_t base, uint32_t notifier)
    : m_(m), base_(base), notifier_(notifier) {
  m_.mem.map_device("ChannelFifo", base_, kApertureSize, *this);
  m_.add_spin_hook([this] { tick(); });
  m_.add_fence_hook([this](uint32_t) { log_.add({ChipEvent::Fence}); });
}

ChannelFifo::~ChannelFifo() { m_.mem.unmap(base_); }

void ChannelFifo::set_policy(Policy p, uint32_t seed) {
  policy_ = p;
  rng_.seed(seed);
}

uint32_t ChannelFifo::mmio_read(uint32_t offset, unsigned bytes) {
  const uint16_t method = uint16_t(offset % kWindow);
  if (method != kFreeSpace || bytes != 2)
    fault("ChannelFifo: read of %u bytes at window %u + 0x%03X: only the free-space register reads",
          bytes, offset / kWindow, method);
  switch (policy_) {
    case Policy::Generous: queued_ = 0; break;
    case Policy::Stingy: queued_ = queued_ >= 4 ? queued_ - 4 : 0; break;
    case Policy::Random: {
      uint32_t drained = std::uniform_int_distribution<uint32_t>(0, queued_ / 4)(rng_) * 4;
      // A FIFO that stays full would hang the core; a random chip still makes progress.
      if (queued_ && !drained) drained = 4;
      queued_ -= drained;
      break;
    }
  }
  const uint32_t free = kCapacity - queued_;
  credit_ = free;
  log_.add({ChipEvent::FreeRead, uint8_t(offset / kWindow), method, free});
  return free;
}

void ChannelFifo::mmio_write(uint32_t offset, unsigned bytes, uint32_t value) {
  const uint8_t subch = uint8_t(offset / kWindow);
  const uint16_t method = uint16_t(offset % kWindow);
  if (bytes != 4 || method % 4)
    fault("ChannelFifo: %u-byte write at window %u + 0x%03X: methods are aligned dwords", bytes,
          subch, method);
  if (credit_ < 4)
    fault("ChannelFifo: overrun: write to %u: 0x%03X = 0x%X with no free space seen (the last read "
          "granted fewer bytes than were written since)",
          subch, method, value);
  credit_ -= 4;
  queued_ += 4;
  if (queued_ > kCapacity) queued_ = kCapacity;
  log_.add({ChipEvent::Write, subch, method, value, method == kBindMethod ? value : bound_[subch]});
  if (method == kBindMethod) {
    bound_[subch] = value;
    if (engine_) engine_->bind(subch, value);
    return;
  }
  if (method == kRequestNotify || (engine_ && engine_->notifies(subch, bound_[subch], method)))
    notify_pending_ = true;
  if (engine_) engine_->method(subch, bound_[subch], method, value);
}

void ChannelFifo::tick() {
  if (!notify_pending_) return;
  notify_pending_ = false;
  if (engine_) engine_->complete_pending();
  // The record: 16 bytes, status in the byte at +0x0F; done is 0.
  for (uint32_t i = 0; i < 16; ++i) m_.mem.write8(notifier_ + i, 0);
  log_.add({ChipEvent::Notified});
}

}  // namespace kz::sim
