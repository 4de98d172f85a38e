/*
 * Drives the extended registers and the DAC through index and data port pairs, keeping no state of
 * its own. The sequencer helpers leave their register selected, so their callers save the index
 * first and restore it last. Each DAC entry waits for the controller before its first write, so a
 * failed wait leaves the DAC ports untouched.
 */
#include "cpl/palette/palette_ports.h"

namespace kz::cpl {
namespace {

uint8_t ReadSequencer(VgaPorts& ports, uint8_t reg) {
  ports.Out(kSequencerIndex, reg);
  return ports.In(kSequencerData);
}

void WriteSequencer(VgaPorts& ports, uint8_t reg, uint8_t value) {
  ports.Out(kSequencerIndex, reg);
  ports.Out(kSequencerData, value);
}

}  // namespace

uint16_t ReadExtBase(VgaPorts& ports) {
  const uint8_t index = ports.In(kSequencerIndex);
  const uint8_t data = ports.In(kSequencerData);
  const uint8_t low = ReadSequencer(ports, kSequencerExtBaseLow);
  const uint8_t high = ReadSequencer(ports, kSequencerExtBaseHigh);
  WriteSequencer(ports, index, data);
  return static_cast<uint16_t>(high << 8 | low);
}

void SelectExtWindow(VgaPorts& ports, uint8_t reg, uint16_t base) {
  const uint8_t index = ports.In(kSequencerIndex);
  WriteSequencer(ports, kSequencerExtBaseHigh, static_cast<uint8_t>(base >> 8));
  WriteSequencer(ports, kSequencerExtBaseLow, static_cast<uint8_t>(base));
  // Four registers share a window: E4 to E7 all give 39h.
  WriteSequencer(ports, kSequencerExtWindow, static_cast<uint8_t>(reg >> 2));
  ports.Out(kSequencerIndex, index);
}

bool WaitForDac(VgaPorts& ports) {
  for (uint32_t i = 0; i < kDacWaitLimit; ++i)
    if (ports.In(kInputStatus) & kDacReady) return true;
  return false;
}

bool WriteDacEntry(VgaPorts& ports, uint8_t index, const DacEntry& rgb) {
  if (!WaitForDac(ports)) return false;
  ports.Out(kDacWriteIndex, index);
  // The DAC steps through the three components itself, so one index write serves all three.
  for (uint8_t c : rgb) ports.Out(kDacData, c);
  return true;
}

bool ReadDacEntry(VgaPorts& ports, uint8_t index, DacEntry& rgb) {
  if (!WaitForDac(ports)) return false;
  ports.Out(kDacReadIndex, index);
  for (uint8_t& c : rgb) c = ports.In(kDacData);
  return true;
}

}  // namespace kz::cpl
