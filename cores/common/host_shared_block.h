// HostSharedBlock: the block after the EntryTable that the core and the host share. Offsets
// from its start; every 6-byte far pointer is a 32-bit offset, a 16-bit selector and two bytes
// that stay 0.
#pragma once

#include <cstdint>

namespace kz::core::hsb {

inline constexpr uint32_t kHeapClassCount = 0x00;
inline constexpr uint32_t kPageHandle = 0x04;
inline constexpr uint32_t kPageAddress = 0x08;
inline constexpr uint32_t kHeapCachedCount = 0x0C;
inline constexpr uint32_t kHeapCachedPages = 0x10;  // 4 dwords
inline constexpr uint32_t kHeapClassHeads = 0x20;   // 9 dwords
inline constexpr uint32_t kColorTable = 0x4C;       // address of HwColorTable
inline constexpr uint32_t kTranslateTable = 0x50;
inline constexpr uint32_t kSecondTable = 0x54;
inline constexpr uint32_t kTranslateActive = 0x58;  // 8
inline constexpr uint32_t kScratchUseMark = 0x59;   // 8
inline constexpr uint32_t kBlockHandle = 0x5A;      // 16
inline constexpr uint32_t kDataSelector = 0x5C;     // 16
inline constexpr uint32_t kThunkFarToFlat = 0x60;
inline constexpr uint32_t kThunkCheckBitmap = 0x68;
inline constexpr uint32_t kThunkAllocPages = 0x70;
inline constexpr uint32_t kThunkFreePages = 0x78;
inline constexpr uint32_t kScratchBuffer = 0x80;
inline constexpr uint32_t kThunkAllocGlobal = 0x88;
inline constexpr uint32_t kThunkFreeGlobal = 0x90;
inline constexpr uint32_t kHostRoutines = 0x98;  // routines 1 to 6, 8 bytes apart
inline constexpr uint32_t kSavedCoreStack = 0xC8;   // 32-bit pointer, then 16-bit selector
inline constexpr uint32_t kPrivateStackEntry = 0xD0;  // private-stack end - 8, then data selector

inline constexpr uint32_t host_routine(int n) { return kHostRoutines + 8 * uint32_t(n - 1); }

}  // namespace kz::core::hsb
