/*
 * Simulates the ports on byte arrays. In and Out first test for the movable window of extended
 * registers, then fall back to the fixed ports, where an index port picks the register its data
 * port reaches. Palette accesses made out of order still go through but raise `dacFaults`.
 */
#include "fake_vga_ports.h"

#include <cstddef>

namespace kz::cpl::fake {

bool FakeVgaPorts::ExtPort(uint16_t port) const {
  const uint16_t base = static_cast<uint16_t>(sequencer[0x1F] << 8 | sequencer[0x1E]);
  // With 02h in 1Fh and E0h in 1Eh the window is 2E0h to 2E3h. A base of 0 means no window.
  return base != 0 && port >= base && port < base + 4;
}

uint8_t& FakeVgaPorts::ExtRegister(uint16_t port) {
  const uint16_t base = static_cast<uint16_t>(sequencer[0x1F] << 8 | sequencer[0x1E]);
  // With 38h in 1Dh, port base + 1 reaches register E1h. Callers test ExtPort first, so port -
  // base is 0 to 3; the cast wraps the sum into the 256 registers.
  return ext[static_cast<uint8_t>((sequencer[0x1D] << 2) + (port - base))];
}

DacEntry& FakeVgaPorts::Entry(uint8_t index) {
  if (ext[kExtCorrection] & kE0SecondaryPalette) {
    if (index >= secondary.size()) ++dacFaults;  // past the overlay's 32 entries
    // Index 40 counts a fault and lands on entry 8, which stays inside the array.
    return secondary[index % secondary.size()];
  }
  return primary[index];
}

void FakeVgaPorts::StartEntry(uint8_t index, bool reading) {
  if (!dacReady_ || dacComponent_ != 0) ++dacFaults;
  // A ready status is good for one index write; the next needs a new status read.
  dacReady_ = false;
  dacIndex_ = index;
  dacComponent_ = 0;
  dacReading_ = reading;
}

uint8_t FakeVgaPorts::In(uint16_t port) {
  uint8_t value = 0xFF;
  if (ExtPort(port)) {
    value = ExtRegister(port);
  } else {
    switch (port) {
      case kSequencerIndex: value = sequencerIndex; break;
      case kSequencerData: value = sequencer[sequencerIndex]; break;
      case kCrtcIndex: value = crtcIndex; break;
      case kCrtcData: value = crtc[crtcIndex]; break;
      case kInputStatus:
        ++statusReads;
        value = dacAnswers ? kDacReady : 0x00;
        dacReady_ = dacAnswers;
        break;
      case kDacData:
        if (!dacReading_) ++dacFaults;
        value = Entry(dacIndex_)[static_cast<std::size_t>(dacComponent_)];
        // The third component moves on to the next entry without a new index write; after 255 the
        // index wraps to 0.
        if (++dacComponent_ == 3) dacComponent_ = 0, ++dacIndex_;
        break;
      default: break;
    }
  }
  if (logAccesses) log.push_back({false, port, value});
  return value;
}

void FakeVgaPorts::Out(uint16_t port, uint8_t value) {
  if (ExtPort(port)) {
    ExtRegister(port) = value;
  } else {
    switch (port) {
      case kSequencerIndex: sequencerIndex = value; break;
      case kSequencerData: sequencer[sequencerIndex] = value; break;
      case kCrtcIndex: crtcIndex = value; break;
      case kCrtcData: WriteCrtc(value); break;
      case kDacWriteIndex: StartEntry(value, false); break;
      case kDacReadIndex: StartEntry(value, true); break;
      case kDacData:
        if (dacReading_) ++dacFaults;
        Entry(dacIndex_)[static_cast<std::size_t>(dacComponent_)] = value;
        if (++dacComponent_ == 3) dacComponent_ = 0, ++dacIndex_;
        break;
      default: break;
    }
  }
  if (logAccesses) log.push_back({true, port, value});
}

void FakeVgaPorts::WriteCrtc(uint8_t value) {
  constexpr uint8_t kProtect = 0x80, kLineCompareBit8 = 0x10;
  if (crtcIndex > 0x07 || !(crtc[0x11] & kProtect)) {
    crtc[crtcIndex] = value;
  } else if (crtcIndex == 0x07) {
    // If 07h holds 1Fh, a protected write of 00h leaves 0Fh. Registers 00h to 06h match neither
    // branch and keep their values.
    crtc[0x07] = static_cast<uint8_t>((crtc[0x07] & ~kLineCompareBit8) | (value & kLineCompareBit8));
  }
}

}  // namespace kz::cpl::fake
