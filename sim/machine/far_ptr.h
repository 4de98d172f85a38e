// Far pointers of the segmented model as value types. A 16:16 pointer travels as one dword with
// the selector in the high half; a 16:32 pointer is stored as a 6-byte record (32-bit offset, then
// the 16-bit selector; records that reserve 8 bytes keep the last two 0).
#pragma once

#include <cstdint>
#include <compare>

namespace kz::sim {

struct FarPtr16 {
  uint16_t off = 0;
  uint16_t sel = 0;

  static constexpr FarPtr16 from_dword(uint32_t d) { return {uint16_t(d), uint16_t(d >> 16)}; }
  constexpr uint32_t dword() const { return uint32_t(sel) << 16 | off; }
  constexpr bool is_null() const { return off == 0 && sel == 0; }
  friend constexpr bool operator==(FarPtr16, FarPtr16) = default;
};

struct FarPtr32 {
  uint32_t off = 0;
  uint16_t sel = 0;

  constexpr bool is_null() const { return off == 0 && sel == 0; }
  friend constexpr bool operator==(FarPtr32, FarPtr32) = default;
};

// Selectors compare by index and table; the requested privilege level (low two bits) does not
// name a different segment.
constexpr uint16_t selector_key(uint16_t sel) { return uint16_t(sel & 0xFFFC); }

}  // namespace kz::sim
