// The offscreen heap's records in the core's data area: the three list heads, the frame dword of
// the near calls, and the 256 OffscreenNode records (one per block of video memory). Links are
// the linear addresses of nodes; 0 ends a list.
#pragma once

#include <cstdint>

#include "cores/common/core_data_layout.h"

namespace kz::core::offscreen {

inline constexpr uint32_t kNodeCount = 256;

// OffscreenNode, fields in order, packed.
namespace node {
inline constexpr uint32_t kAddress = 0x00;        // 32: linear address of the block
inline constexpr uint32_t kSize = 0x04;           // 32: bytes
inline constexpr uint32_t kBack = 0x08;           // 32: free: lower neighbour; allocated: next older
inline constexpr uint32_t kForward = 0x0C;        // 32: free: higher; allocated: newer; spare: next
inline constexpr uint32_t kOwner = 0x10;          // 32: header 16:16, kRawBlockTag, or 0
inline constexpr uint32_t kSavedReserved1 = 0x14; // 32: deReserved1; raw block: the rounded size
inline constexpr uint32_t kBitsAddress = 0x18;    // 32: video-memory address of the bits
inline constexpr uint32_t kSavedDeltaScan = 0x1C; // 32, signed
inline constexpr uint32_t kSavedWidthBytes = 0x20;    // 16
inline constexpr uint32_t kSavedBitsOffset = 0x22;    // 32
inline constexpr uint32_t kSavedBitsSelector = 0x26;  // 16
inline constexpr uint32_t kHeaderFlat = 0x28;     // 32: flat address of the header; 0 for raw blocks
inline constexpr uint32_t kHostBitsFlat = 0x2C;   // 32: flat address of the host bits
inline constexpr uint32_t kRecordSize = 0x30;
}  // namespace node

// The heap's state, from the start of its range of the core's data area.
inline constexpr uint32_t kFreeHead = 0x00;   // ascending addresses, doubly linked
inline constexpr uint32_t kAllocHead = 0x04;  // newest first
inline constexpr uint32_t kSpareHead = 0x08;
inline constexpr uint32_t kNearFrame = 0x0C;  // the argument of a call from inside the core
inline constexpr uint32_t kNodes = 0x10;
inline constexpr uint32_t kStateSize = kNodes + kNodeCount * node::kRecordSize;
static_assert(kStateSize <= core_data::kOffscreenSize);

// RawBlockTag: the owner of a raw block, the bytes "KZFO" in memory.
inline constexpr uint32_t kRawBlockTag = uint32_t('K') | uint32_t('Z') << 8 | uint32_t('F') << 16 |
                                         uint32_t('O') << 24;

}  // namespace kz::core::offscreen
