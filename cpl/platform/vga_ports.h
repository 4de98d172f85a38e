// The display controller's I/O ports (sequencer 3C4h/3C5h, CRTC 3D4h/3D5h). Port access is only
// possible where the platform lets a user-mode library do it; elsewhere `NullVgaPorts` stands
// in: it reads 0xFF, as an empty bus does, and drops writes.
#pragma once

#include <cstdint>

namespace kz::cpl {

inline constexpr uint16_t kSequencerIndex = 0x3C4;
inline constexpr uint16_t kSequencerData = 0x3C5;
inline constexpr uint16_t kCrtcIndex = 0x3D4;
inline constexpr uint16_t kCrtcData = 0x3D5;

class VgaPorts {
 public:
  virtual ~VgaPorts() = default;
  virtual uint8_t In(uint16_t port) = 0;
  virtual void Out(uint16_t port, uint8_t value) = 0;
};

class NullVgaPorts final : public VgaPorts {
 public:
  uint8_t In(uint16_t) override { return 0xFF; }
  void Out(uint16_t, uint8_t) override {}
};

}  // namespace kz::cpl
