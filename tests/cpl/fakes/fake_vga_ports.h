// The display controller's sequencer, CRTC and palette hardware behind their ports, with a log of
// every access. `WithIdentity` puts the chip's identity bytes in sequencer registers 11h and 12h.
// As on the chip, while bit 7 of CRTC register 11h is set, writes to CRTC registers 00h to 07h
// are dropped, except bit 4 of register 07h.
//
// The palette hardware: the extended registers appear at ports base to base + 3 (base from
// sequencer 1Eh and 1Fh, set by `WithPaletteHardware`), register (1Dh << 2) + port - base. The
// DAC keeps a primary palette of 256 entries and a secondary one of 32; extended register E0 bit
// 5 routes the data port to the secondary one. An index write (3C7h, 3C8h) must follow a read of
// input status 3DAh that showed the DAC ready, and every entry is three data accesses; anything
// else is counted as a fault. When `dacAnswers` is false, 3DAh never shows the DAC ready.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "cpl/palette/palette_ports.h"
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
  static constexpr uint16_t kExtBase = 0x02E0;
  void WithIdentity() {
    sequencer[0x11] = kIdentity1;
    sequencer[0x12] = kIdentity2;
  }
  void WithPaletteHardware() {
    sequencer[0x1E] = kExtBase & 0xFF;
    sequencer[0x1F] = kExtBase >> 8;
  }

  uint8_t In(uint16_t port) override;
  void Out(uint16_t port, uint8_t value) override;

  std::array<uint8_t, 256> sequencer{};
  std::array<uint8_t, 256> crtc{};
  std::array<uint8_t, 256> ext{};
  std::array<DacEntry, 256> primary{};
  std::array<DacEntry, 32> secondary{};
  uint8_t sequencerIndex = 0;
  uint8_t crtcIndex = 0;
  bool dacAnswers = true;
  int dacFaults = 0;       // index writes without a ready status, entries left half done
  int statusReads = 0;
  bool logAccesses = true;  // the palette's thousands of accesses may be left out of the log
  std::vector<PortAccess> log;

 private:
  void WriteCrtc(uint8_t value);
  bool ExtPort(uint16_t port) const;
  uint8_t& ExtRegister(uint16_t port);
  DacEntry& Entry(uint8_t index);
  void StartEntry(uint8_t index, bool reading);

  bool dacReady_ = false;  // the last status read showed the DAC ready
  uint8_t dacIndex_ = 0;
  int dacComponent_ = 0;
  bool dacReading_ = false;
};

}  // namespace kz::cpl::fake
