// A simulated board with one first-generation core of a given build, for the set-up tests.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "cores/gen1/core.h"
#include "sim/rig.h"
#include "stream_transcript.h"

namespace kz::test {

class Board {
 public:
  explicit Board(int bits, sim::HostConfig cfg = {});

  int bits() const { return bits_; }
  sim::Rig& rig() { return *rig_; }
  sim::LinearMemory& mem() { return rig_->m.mem; }
  template <int Bits>
  gen1::Core<Bits>& core() {
    return *static_cast<gen1::Core<Bits>*>(core_);
  }

  uint32_t hw(uint32_t off) { return mem().read32(rig_->host.hw_info_block() + off); }
  uint32_t shared(uint32_t off) { return mem().read32(rig_->host.host_shared() + off); }
  uint32_t notifier() const { return rig_->host.notifier_area(); }
  Symbols symbols() const;
  // The chip's method writes and completed notifications, in order.
  std::vector<sim::ChipEvent> chip_events() const;
  // Slot 1 and slot 2 as the host calls them.
  uint32_t setup(uint16_t flags = 0) { return rig_->host.setup(flags); }
  uint32_t reset() { return rig_->host.reset(); }

 private:
  int bits_;
  std::unique_ptr<sim::Rig> rig_;
  void* core_ = nullptr;
};

}  // namespace kz::test
