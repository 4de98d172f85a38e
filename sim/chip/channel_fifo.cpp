/*
 * Models a command FIFO as a memory-mapped device that checks the processor's protocol and faults
 * when it is broken. A read of the free-space register retires queued operations and grants
 * credit; a write spends credit, runs the engine at once and leaves a numbered operation in
 * queue_. Operations leave the queue only through finish, which also reports them to ChipMemory. A
 * notifying write just sets notify_pending_, and the spin hook or run_until_idle later completes
 * it, so the core has to poll.
 */
#include "sim/chip/channel_fifo.h"

#include "sim/machine/fault.h"

namespace kz::sim {

namespace {
// The done statuses the chip writes, one completion after another: none is the busy mark, and
// the first is not 0.
constexpr uint8_t kDoneStatus[] = {0x01, 0x00, 0xFE, 0x10};
}  // namespace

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

size_t ChannelFifo::random_count() {
  // Both ends are included: the draw may be nothing or the whole queue.
  return std::uniform_int_distribution<size_t>(0, queue_.size())(rng_);
}

void ChannelFifo::finish(size_t n) {
  n = std::min(n, queue_.size());
  if (!n) return;
  // Only the newest retired number is reported, once for the whole group: with 5, 6, 7 queued,
  // finish(2) calls done(6) and leaves 7. It must be read before the erase.
  const uint32_t last = queue_[n - 1];
  queue_.erase(queue_.begin(), queue_.begin() + std::ptrdiff_t(n));
  if (ChipMemory* cm = engine_ ? engine_->queue_memory() : nullptr) cm->done(last);
}

uint32_t ChannelFifo::mmio_read(uint32_t offset, unsigned bytes) {
  const uint16_t method = uint16_t(offset % kWindow);
  if (method != kFreeSpace || bytes != 2)
    fault("ChannelFifo: read of %u bytes at window %u + 0x%03X: only the free-space register reads",
          bytes, offset / kWindow, method);
  switch (policy_) {
    case Policy::Generous: finish(queue_.size()); break;
    case Policy::Stingy: finish(1); break;
    case Policy::Random:
      // A FIFO that stays full would hang the core; a random chip still makes progress.
      finish(std::max<size_t>(random_count(), 1));
      break;
  }
  const uint32_t free = kCapacity - queued();
  // The credit is replaced, not added to. With three writes queued and the stingy policy, one
  // retires and the read grants 0x7C - 8 = 0x74 bytes. As a write moves 4 bytes from credit to
  // queue, the queue cannot outgrow kCapacity.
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
  // Nothing but a free-space read restores credit, so even with eager drawing the core must read
  // again.
  credit_ -= 4;
  const uint32_t op = next_op_++;
  queue_.push_back(op);
  log_.add({ChipEvent::Write, subch, method, value, method == kBindMethod ? value : bound_[subch]});
  ChipMemory* cm = engine_ ? engine_->queue_memory() : nullptr;
  if (method == kBindMethod) {
    bound_[subch] = value;
    if (engine_) engine_->bind(subch, value);
  } else {
    if (method == kRequestNotify || (engine_ && engine_->notifies(subch, bound_[subch], method))) {
      const uint8_t status = m_.mem.read8(notifier_ + kStatusByte);
      if (notify_pending_)
        fault("ChannelFifo: notifying write to %u: 0x%03X while the last notification is still "
              "pending: wait for the notifier before starting another notified operation",
              subch, method);
      if (status != kBusy)
        fault("ChannelFifo: notifying write to %u: 0x%03X while the notifier record's status is "
              "0x%02X, not the busy mark 0xFF: mark the record busy before asking",
              subch, method, status);
      notify_pending_ = true;
    }
    // Whatever the engine touches between begin(op) and begin(0) belongs to this operation.
    // Numbers start at 1, which leaves 0 to mean none.
    if (cm) cm->begin(op);
    if (engine_) engine_->method(subch, bound_[subch], method, value);
    if (cm) cm->begin(0);
  }
  // This comes after the engine has run, since the operation just written may retire here too.
  switch (drawing_) {
    case Drawing::Eager: finish(queue_.size()); break;
    case Drawing::Lazy: break;
    case Drawing::Random: finish(random_count()); break;
  }
}

// The order matters: queued work and the engine's deferred work are finished before the record
// changes, and the status byte goes last, so a core that sees it change finds the rest in place.
// The second completion writes stamp 2000 (bytes D0 07, then zeros) and status 0x00.
void ChannelFifo::complete_notification() {
  finish(queue_.size());
  notify_pending_ = false;
  if (engine_) engine_->complete_pending();
  const uint64_t stamp = uint64_t(++notifications_) * 1000;
  for (uint32_t i = 0; i < 8; ++i) m_.mem.write8(notifier_ + i, uint8_t(stamp >> (8 * i)));
  for (uint32_t i = 8; i < kStatusByte; ++i) m_.mem.write8(notifier_ + i, 0);
  m_.mem.write8(notifier_ + kStatusByte,
                kDoneStatus[(notifications_ - 1) % std::size(kDoneStatus)]);
  log_.add({ChipEvent::Notified});
}

void ChannelFifo::tick() {
  if (notify_pending_) complete_notification();
}

void ChannelFifo::run_until_idle() {
  if (notify_pending_) complete_notification();
  else finish(queue_.size());
}

}  // namespace kz::sim
