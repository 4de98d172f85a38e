// The display controller's palette hardware behind its ports: the extended registers, reached
// through a window that sequencer registers 1Dh to 1Fh place, and the colour look-up tables
// (DAC), reached through the read index 3C7h, the write index 3C8h and the data port 3C9h once
// input status 3DAh says the controller takes them.
//
// Register E0 of the extended set: bit 5 routes DAC accesses to the secondary palette (the video
// overlay's 32 entries) instead of the primary one (the desktop's 256); bits 0-1 hold the desktop
// gamma's correction mode and bits 2-3 the video chroma's. Registers E5 to E7 each hold three
// bits (3 to 5) of a 9-bit value.
#pragma once

#include <array>
#include <cstdint>

#include "cpl/platform/vga_ports.h"

namespace kz::cpl {

inline constexpr uint16_t kDacReadIndex = 0x3C7;
inline constexpr uint16_t kDacWriteIndex = 0x3C8;
inline constexpr uint16_t kDacData = 0x3C9;
inline constexpr uint16_t kInputStatus = 0x3DA;
inline constexpr uint8_t kDacReady = 0x09;  // bit 0 (display inactive) or bit 3 (retrace)

inline constexpr uint8_t kSequencerExtWindow = 0x1D;  // register >> 2 of the window
inline constexpr uint8_t kSequencerExtBaseLow = 0x1E;
inline constexpr uint8_t kSequencerExtBaseHigh = 0x1F;

inline constexpr uint8_t kExtCorrection = 0xE0;
inline constexpr uint8_t kExtSpread0 = 0xE5;  // bits 0-2 of the 9-bit value, in bits 3-5
inline constexpr uint8_t kExtSpread1 = 0xE6;  // bits 3-5
inline constexpr uint8_t kExtSpread2 = 0xE7;  // bits 6-8
inline constexpr uint8_t kE0SecondaryPalette = 0x20;

// How long the DAC waits for the controller: reads of the input status. A controller that is
// there answers within a scan line; one that never sets either bit is not waited on longer.
inline constexpr uint32_t kDacWaitLimit = 65536;

using DacEntry = std::array<uint8_t, 3>;  // red, green, blue

// The extended registers' I/O base: sequencer registers 1Eh (low) and 1Fh (high), with the
// sequencer's index and the data of the register it selected put back.
uint16_t ReadExtBase(VgaPorts& ports);
// Places the window of `reg` at `base`: sequencer 1Fh, 1Eh and 1Dh, the index put back.
void SelectExtWindow(VgaPorts& ports, uint8_t reg, uint16_t base);

// Waits until the controller takes DAC accesses; false when it never does within the limit.
bool WaitForDac(VgaPorts& ports);
// One DAC entry through the write or read index; false (and nothing written or read) when the
// controller does not answer.
bool WriteDacEntry(VgaPorts& ports, uint8_t index, const DacEntry& rgb);
bool ReadDacEntry(VgaPorts& ports, uint8_t index, DacEntry& rgb);

}  // namespace kz::cpl
