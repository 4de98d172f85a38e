// The engine's memory-to-memory copy object (handle 0x1020; the second generation also has 0x1022):
// copies lines between two memory contexts of the board, named by its methods 0x300 (the source
// context) and 0x304 (the destination context); the second generation's chip names them at 0x184
// and 0x188. Methods 0x30C (source offset), 0x310 (destination offset), 0x314 (source
// pitch), 0x318 (destination pitch), 0x31C (bytes per line), 0x320 (line count) and 0x324
// (format, 0x101) set a copy up; writing 0x328 starts it and asks for the notifier record to be
// completed when it is done.
//
// The copy goes through the FIFO's queue like every drawing (chip_memory.h): until the notifier
// completes (or the FIFO reports empty) its destination holds poison, so a reader that does not
// wait for the notifier, or reads another place than the copy went to, sees poison instead of
// pixels, and the source must not change under it. A copy outside its contexts is a fault.
#pragma once

#include <cstdint>
#include <vector>

#include "sim/chip/gen1_engine.h"

namespace kz::sim {

inline constexpr uint32_t kMemoryCopyHandle = 0x1020;
inline constexpr uint32_t kPlacementCopyHandle = 0x1022;  // second generation
inline constexpr uint32_t kVideoMemoryContext = 0x1012;  // the board's video memory
inline constexpr uint32_t kStagingContext = 0x1000;      // the staging halves in host memory

class MemoryCopyModel : public ObjectModel {
 public:
  static constexpr uint8_t kPoison = ChipMemory::kPoison;

  explicit MemoryCopyModel(uint16_t source_context = 0x300, uint16_t destination_context = 0x304)
      : source_context_(source_context), destination_context_(destination_context) {}

  void method(Gen1Engine& engine, uint32_t handle, uint16_t method, uint32_t value) override;
  bool notifies(uint16_t method) const override { return method == 0x328; }

  struct Copy {
    uint32_t source, destination;  // linear
    uint32_t source_pitch, destination_pitch, line_bytes, lines;
    friend bool operator==(const Copy&, const Copy&) = default;
  };
  // Whether the last copy started has not reached the processor yet.
  bool pending(Gen1Engine& engine) const;
  // Every copy started, in order.
  const std::vector<Copy>& started() const { return started_; }

 private:
  uint16_t source_context_, destination_context_;
  std::vector<Copy> started_;
};

}  // namespace kz::sim
