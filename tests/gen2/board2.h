// A simulated board of the second generation (the command ring) with one second-generation core of
// a given build.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "cores/gen2/core.h"
#include "sim/rig.h"

namespace kz::test {

class Board2 {
 public:
  explicit Board2(int bits, sim::HostConfig cfg = {});

  int bits() const { return bits_; }
  sim::Rig& rig() { return *rig_; }
  sim::ChannelRing& ring() { return rig_->ring; }
  sim::GraphicsEngine& engine() { return rig_->engine; }
  sim::HostDriver& host() { return rig_->host; }
  sim::LinearMemory& mem() { return rig_->m.mem; }
  template <int Bits>
  gen2::Core<Bits>& core() {
    return *static_cast<gen2::Core<Bits>*>(core_);
  }

  // Whether slot 1 set the engine up (and slot 2 has not taken it down since).
  bool engine_ready();

  uint32_t hw(uint32_t off) { return mem().read32(rig_->host.hw_info_block() + off); }
  uint32_t shared(uint32_t off) { return mem().read32(rig_->host.host_shared() + off); }
  // The host's ring variables.
  uint32_t write_pos() { return mem().read32(host().write_pos_var()); }
  int32_t free_count() { return int32_t(mem().read32(host().free_count_var())); }
  uint32_t subch7() { return mem().read32(host().subch7_var()); }
  uint16_t status(int record) { return mem().read16(host().notifier_area() + 16 * uint32_t(record) + 0x0E); }
  // `n` dwords of the ring from byte offset `from`.
  std::vector<uint32_t> ring_words(uint32_t from, uint32_t n);
  // The put stores logged since the log was last cleared.
  std::vector<uint32_t> puts();

  uint32_t setup(uint16_t flags = 0) { return rig_->host.setup(flags); }
  uint32_t reset() { return rig_->host.reset(); }

 private:
  int bits_;
  std::unique_ptr<sim::Rig> rig_;
  void* core_ = nullptr;
};

}  // namespace kz::test
