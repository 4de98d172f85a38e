#include "fake_vga_ports.h"

namespace kz::cpl::fake {

uint8_t FakeVgaPorts::In(uint16_t port) {
  uint8_t value = 0xFF;
  switch (port) {
    case kSequencerIndex: value = sequencerIndex; break;
    case kSequencerData: value = sequencer[sequencerIndex]; break;
    case kCrtcIndex: value = crtcIndex; break;
    case kCrtcData: value = crtc[crtcIndex]; break;
    default: break;
  }
  log.push_back({false, port, value});
  return value;
}

void FakeVgaPorts::Out(uint16_t port, uint8_t value) {
  switch (port) {
    case kSequencerIndex: sequencerIndex = value; break;
    case kSequencerData: sequencer[sequencerIndex] = value; break;
    case kCrtcIndex: crtcIndex = value; break;
    case kCrtcData: WriteCrtc(value); break;
    default: break;
  }
  log.push_back({true, port, value});
}

void FakeVgaPorts::WriteCrtc(uint8_t value) {
  constexpr uint8_t kProtect = 0x80, kLineCompareBit8 = 0x10;
  if (crtcIndex > 0x07 || !(crtc[0x11] & kProtect)) {
    crtc[crtcIndex] = value;
  } else if (crtcIndex == 0x07) {
    crtc[0x07] = static_cast<uint8_t>((crtc[0x07] & ~kLineCompareBit8) | (value & kLineCompareBit8));
  }
}

}  // namespace kz::cpl::fake
