// The notifier area in host memory (linear address in HwInfoBlock+0x20) as the first generation
// lays it out, by offset from its start.
#pragma once

#include <cstdint>

namespace kz::gen1::notifier {

inline constexpr uint32_t kRecord = 0x00;        // NotifierRecord, 16 bytes
inline constexpr uint32_t kStatus = 0x0F;        // byte: 0xFF while a notified operation is pending
inline constexpr uint8_t kBusy = 0xFF;
inline constexpr uint32_t kBounceBuffer = 0x20;  // the two staging halves of read-backs
inline constexpr uint32_t kNameBuffer = 0x20;    // set-up: the name of a look-up, NUL-terminated
inline constexpr uint32_t kColorTable8 = 0x7800;     // 8-bit build: HwColorTable, 256 dwords
inline constexpr uint32_t kColorTable = 0x7C00;      // 16- and 32-bit builds: HwColorTable
inline constexpr uint32_t kTranslateTable8 = 0x7C00; // 8-bit build: index translate table, 256 words
inline constexpr uint32_t kSecondTable8 = 0x7E00;    // 8-bit build: the second 256-word table
inline constexpr uint32_t kGlyphSlots = 0x8000;      // the GlyphCacheSlot array: 8 records of 24 bytes
inline constexpr uint32_t kSize = kGlyphSlots + 8 * 24;

inline constexpr uint32_t kColorTableBytes = 0x400;

}  // namespace kz::gen1::notifier
