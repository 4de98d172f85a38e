#include "cpl/centring/crtc.h"

namespace kz::cpl {
namespace {

uint8_t Byte(uint32_t v) { return static_cast<uint8_t>(v & 0xFF); }

// Clears bit 7 of register 11h, so that registers 00h to 07h can be written.
void LiftWriteProtection(VgaPorts& ports) {
  const uint8_t r11 = ReadCrtcRegister(ports, kCrtcVerticalRetraceEnd);
  WriteCrtcRegister(ports, kCrtcVerticalRetraceEnd, r11 & ~kCrtcWriteProtect);
}

// Register 07h with `bit` set to `on`, by read-modify-write.
void SetOverflowBit(VgaPorts& ports, uint8_t bit, bool on) {
  const uint8_t r07 = ReadCrtcRegister(ports, kCrtcOverflow);
  WriteCrtcRegister(ports, kCrtcOverflow, on ? r07 | bit : r07 & ~bit);
}

// The bits of `mask` from `value`, the others as the register holds them; a whole byte is
// written without reading.
void WriteRetraceField(VgaPorts& ports, uint8_t index, uint8_t mask, uint32_t value) {
  uint8_t merged = Byte(value) & mask;
  if (mask != 0xFF) merged |= ReadCrtcRegister(ports, index) & ~mask;
  WriteCrtcRegister(ports, index, merged);
}

}  // namespace

uint8_t ReadCrtcRegister(VgaPorts& ports, uint8_t index) {
  ports.Out(kCrtcIndex, index);
  return ports.In(kCrtcData);
}

void WriteCrtcRegister(VgaPorts& ports, uint8_t index, uint8_t value) {
  ports.Out(kCrtcIndex, index);
  ports.Out(kCrtcData, value);
}

void ReadCrtc(VgaPorts& ports, CrtcShadow& shadow) {
  shadow.r04 = ReadCrtcRegister(ports, kCrtcHorizontalRetraceStart);
  shadow.r05 = ReadCrtcRegister(ports, kCrtcHorizontalRetraceEnd);
  shadow.r10 = ReadCrtcRegister(ports, kCrtcVerticalRetraceStart);
  shadow.r07 = ReadCrtcRegister(ports, kCrtcOverflow);
  shadow.r11 = ReadCrtcRegister(ports, kCrtcVerticalRetraceEnd);
}

void WriteCrtc(VgaPorts& ports, const CrtcShadow& shadow) {
  LiftWriteProtection(ports);
  WriteRetraceField(ports, kCrtcHorizontalRetraceStart, kRetraceMask04, shadow.r04);
  WriteRetraceField(ports, kCrtcHorizontalRetraceEnd, kRetraceMask05, shadow.r05);
  WriteRetraceField(ports, kCrtcVerticalRetraceStart, kRetraceMask10, shadow.r10);
  WriteRetraceField(ports, kCrtcOverflow, kRetraceMask07, shadow.r07);
  WriteRetraceField(ports, kCrtcVerticalRetraceEnd, kRetraceMask11, shadow.r11);
}

void NudgeVertical(VgaPorts& ports, int32_t direction) {
  const uint8_t r10 = ReadCrtcRegister(ports, kCrtcVerticalRetraceStart);
  const uint8_t r07 = ReadCrtcRegister(ports, kCrtcOverflow);
  const uint8_t r11 = ReadCrtcRegister(ports, kCrtcVerticalRetraceEnd);
  uint32_t start = VerticalRetraceStart(r10, r07);
  const uint32_t width = (r11 - start) & 0x0F;
  start = direction == kNudgeUp ? start + 1 : start - 1;
  const bool bit8 = (start >> 8) & 1;
  const bool bit9 = (start >> 9) & 1;

  WriteCrtcRegister(ports, kCrtcVerticalRetraceStart, Byte(start));
  WriteCrtcRegister(ports, kCrtcOverflow,
                    Byte((r07 & 0x7B) | uint32_t{bit8} << 2 | uint32_t{bit9} << 7));
  // The retrace keeps its width; bit 7 is cleared, which ends the write protection.
  WriteCrtcRegister(ports, kCrtcVerticalRetraceEnd, Byte((r11 & 0x70) | ((start + width) & 0x0F)));
  // Register 07h is writable now: its two bits once more, in case the first write was refused.
  SetOverflowBit(ports, 0x04, bit8);
  SetOverflowBit(ports, 0x80, bit9);
}

void NudgeHorizontal(VgaPorts& ports, int32_t direction) {
  LiftWriteProtection(ports);
  const uint8_t r05 = ReadCrtcRegister(ports, kCrtcHorizontalRetraceEnd);
  const uint8_t r04 = ReadCrtcRegister(ports, kCrtcHorizontalRetraceStart);
  const uint32_t width = (r05 - r04) & 0x1F;
  WriteCrtcRegister(ports, kCrtcHorizontalRetraceStart,
                    Byte(direction == kNudgeLeft ? r04 + 1 : r04 - 1));
  const uint8_t start = ReadCrtcRegister(ports, kCrtcHorizontalRetraceStart);
  WriteCrtcRegister(ports, kCrtcHorizontalRetraceEnd, Byte((r05 & 0xE0) | ((start + width) & 0x1F)));
}

}  // namespace kz::cpl
