// Where things lie in a core's image once it is placed in linear memory. Offsets are from the
// image base, which is also the start of the core's code (the base of the code-alias selector).
#pragma once

#include <cstdint>

namespace kz::core::image {

inline constexpr uint32_t kSize = 0x20000;

// Code: native routines stand at these addresses in the simulated code space.
inline constexpr uint32_t kExport = 0x0100;              // KZVD_PM_API, 32-bit far
inline constexpr uint32_t kStubReturnOneNear = 0x0110;   // near
inline constexpr uint32_t kStubReturn100 = 0x0120;
inline constexpr uint32_t kStubReturnOne = 0x0130;
inline constexpr uint32_t kStubDecline = 0x0140;
inline constexpr uint32_t kCallReturn = 0x0180;  // where the core's own calls come back to
inline constexpr uint32_t kThunks = 0x0200;      // six thunks, 0x20 apart
inline constexpr uint32_t kThunkStride = 0x20;
inline constexpr uint32_t kThunkResume = 0x10;  // a thunk's resume point, from its start
inline constexpr uint32_t kRows = 0x0400;       // the routine of row n at kRows + n * kRowStride
inline constexpr uint32_t kRowStride = 0x20;
inline constexpr uint32_t kCodeEnd = 0x1000;

inline constexpr uint32_t kEntryTable = 0x1000;   // 48 rows of 8 bytes
inline constexpr uint32_t kHostShared = 0x1180;   // HostSharedBlock, right after the table
inline constexpr uint32_t kHostSharedSize = 0xD8;
inline constexpr uint32_t kPrivateStack = 0x2000;      // 4096 bytes
inline constexpr uint32_t kPrivateStackEnd = 0x3000;   // host stack saved at end + 4 and + 8
inline constexpr uint32_t kCodeAreaEnd = 0x3100;

// Data.
inline constexpr uint32_t kDataArea = 0x3100;
inline constexpr uint32_t kHwInfoBlock = 0x3200;
inline constexpr uint32_t kHwInfoBlockSize = 0x100;
inline constexpr uint32_t kCoreData = 0x3300;  // the rest of the data area, free for the engine
inline constexpr uint32_t kCoreDataEnd = kSize;

inline constexpr int kSlots = 48;

}  // namespace kz::core::image
