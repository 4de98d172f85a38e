// The engine's memory-to-memory copy object (handle 0x1020): copies lines from video memory into
// host memory. Methods 0x30C (source offset), 0x310 (destination offset), 0x314 (source pitch),
// 0x318 (destination pitch), 0x31C (bytes per line), 0x320 (line count) and 0x324 (format) set up
// a copy; the write of 0x328 starts it and asks for the notifier record to be completed when it
// is done. The copy is done lazily, when the processor next polls: until then the destination
// bytes hold a poison value, so a reader that does not wait for the notifier, or reads another
// place than the copy went to, sees poison instead of pixels.
#pragma once

#include <cstdint>
#include <vector>

#include "sim/machine/machine.h"

namespace kz::sim {

class MemoryCopy {
 public:
  static constexpr uint32_t kHandle = 0x1020;
  static constexpr uint8_t kPoison = 0xA5;

  explicit MemoryCopy(Machine& m) : m_(m) {}

  // Linear addresses that offsets are relative to: the source (video memory), the destination
  // (the staging buffer in host memory), and the notifier record completed after each copy.
  void set_source_base(uint32_t linear) { source_base_ = linear; }
  void set_destination_base(uint32_t linear) { destination_base_ = linear; }
  void set_notifier(uint32_t linear) { notifier_ = linear; }

  void method(uint16_t method, uint32_t value);
  // Finishes the copies started so far and completes the notifier. True when there was one.
  bool complete();
  bool pending() const { return !pending_.empty(); }

  struct Copy {
    uint32_t source, destination, source_pitch, destination_pitch, line_bytes, lines, format;
    friend bool operator==(const Copy&, const Copy&) = default;
  };
  // Every copy started, in order (for tests).
  const std::vector<Copy>& started() const { return started_; }

 private:
  Machine& m_;
  uint32_t source_base_ = 0, destination_base_ = 0, notifier_ = 0;
  Copy next_{};
  std::vector<Copy> pending_;
  std::vector<Copy> started_;
};

}  // namespace kz::sim
