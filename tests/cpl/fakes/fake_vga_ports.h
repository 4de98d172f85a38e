// The display controller's sequencer and CRTC behind their index and data ports, with a log of
// every access. `WithIdentity` puts the chip's identity bytes in sequencer registers 11h and 12h.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "cpl/platform/vga_ports.h"

namespace kz::cpl::fake {

struct PortAccess {
  bool write;
  uint16_t port;
  uint8_t value;
  friend bool operator==(const PortAccess&, const PortAccess&) = default;
};

class FakeVgaPorts final : public VgaPorts {
 public:
  static constexpr uint8_t kIdentity1 = 0x9E, kIdentity2 = 0xB4;
  void WithIdentity() {
    sequencer[0x11] = kIdentity1;
    sequencer[0x12] = kIdentity2;
  }

  uint8_t In(uint16_t port) override;
  void Out(uint16_t port, uint8_t value) override;

  std::array<uint8_t, 256> sequencer{};
  std::array<uint8_t, 256> crtc{};
  uint8_t sequencerIndex = 0;
  uint8_t crtcIndex = 0;
  std::vector<PortAccess> log;
};

}  // namespace kz::cpl::fake
