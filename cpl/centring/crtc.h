// The display controller's CRTC registers that place the picture on the monitor, reached through
// the index port 3D4h and the data port 3D5h, and the nudges that move the retrace positions by
// one step.
//
// Vertical retrace start (10 bits): register 10h, with bit 2 of register 07h as bit 8 and bit 7
// of 07h as bit 9. Vertical retrace end: the low 4 bits of register 11h. Horizontal retrace
// start: register 04h; its end: the low 5 bits of register 05h. Bit 7 of register 11h protects
// registers 00h to 07h against writes (bit 4 of 07h excepted).
#pragma once

#include <cstdint>

#include "cpl/platform/vga_ports.h"

namespace kz::cpl {

inline constexpr uint8_t kCrtcHorizontalRetraceStart = 0x04;
inline constexpr uint8_t kCrtcHorizontalRetraceEnd = 0x05;
inline constexpr uint8_t kCrtcOverflow = 0x07;
inline constexpr uint8_t kCrtcVerticalRetraceStart = 0x10;
inline constexpr uint8_t kCrtcVerticalRetraceEnd = 0x11;
inline constexpr uint8_t kCrtcWriteProtect = 0x80;  // in register 11h

// Registers 04h, 05h, 07h, 10h and 11h, each a byte held in a 32-bit word.
struct CrtcShadow {
  uint32_t r04 = 0;
  uint32_t r05 = 0;
  uint32_t r07 = 0;
  uint32_t r10 = 0;
  uint32_t r11 = 0;
  friend bool operator==(const CrtcShadow&, const CrtcShadow&) = default;
};

uint8_t ReadCrtcRegister(VgaPorts& ports, uint8_t index);
void WriteCrtcRegister(VgaPorts& ports, uint8_t index, uint8_t value);

// The 10-bit vertical retrace start of registers 10h and 07h.
constexpr uint32_t VerticalRetraceStart(uint32_t r10, uint32_t r07) {
  return (r10 & 0xFF) | ((r07 >> 2) & 1) << 8 | ((r07 >> 7) & 1) << 9;
}

// Reads registers 04h, 05h, 10h, 07h, 11h, in this order.
void ReadCrtc(VgaPorts& ports, CrtcShadow& shadow);
// The bits of each register that place the picture: the retrace positions, and in 11h the write
// protection. Every other bit (the horizontal skew and blanking end of 05h, the overflow bits of
// the other vertical timings in 07h) belongs to the mode.
inline constexpr uint8_t kRetraceMask04 = 0xFF;
inline constexpr uint8_t kRetraceMask05 = 0x1F;
inline constexpr uint8_t kRetraceMask07 = 0x84;
inline constexpr uint8_t kRetraceMask10 = 0xFF;
inline constexpr uint8_t kRetraceMask11 = 0x8F;

// Writes the shadow's retrace fields in the order 04h, 05h, 10h, 07h, 11h, each register's other
// bits kept by read-modify-write, after lifting the write protection of register 11h so that 04h
// to 07h take effect; the shadow's 11h then sets the protection as it was stored.
void WriteCrtc(VgaPorts& ports, const CrtcShadow& shadow);

// Direction 2 raises the vertical retrace start by one (the picture moves up), any other value
// lowers it; the retrace keeps its width, and the write protection ends up off.
inline constexpr int32_t kNudgeUp = 2;
void NudgeVertical(VgaPorts& ports, int32_t direction);
// Direction 0 raises the horizontal retrace start by one (the picture moves left), any other
// value lowers it; the retrace keeps its width. The write protection is lifted first.
inline constexpr int32_t kNudgeLeft = 0;
void NudgeHorizontal(VgaPorts& ports, int32_t direction);

}  // namespace kz::cpl
