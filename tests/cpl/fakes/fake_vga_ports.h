// The display controller's sequencer and CRTC behind their index and data ports, with a log of
// every access. `WithIdentity` puts the chip's identity bytes in sequencer registers 11h and 12h.
// As on the chip, while bit 7 of CRTC register 11h is set, writes to CRTC registers 00h to 07h
// are dropped, except bit 4 of register 07h.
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

 private:
  void WriteCrtc(uint8_t value);
};

}  // namespace kz::cpl::fake
