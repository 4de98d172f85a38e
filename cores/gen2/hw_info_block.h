// HwInfoBlock of the second generation: the core's field-by-field copy of the host's
// HostInitBlock, at the host record's offsets.
#pragma once

#include <cstdint>

namespace kz::gen2::hwinfo {

inline constexpr uint32_t kPixelsPerLine = 0x00;   // 16
inline constexpr uint32_t kVramLines = 0x02;       // 16: lines of video memory
inline constexpr uint32_t kVramBase = 0x04;        // 32, linear
inline constexpr uint32_t kBitsPerPixel = 0x09;    // 8
inline constexpr uint32_t kFlags = 0x0A;           // 16
inline constexpr uint32_t kChannelRegs = 0x0C;     // 32, linear address of ChannelRegs
inline constexpr uint32_t kCopyOf1C = 0x14;        // 32, set-up: the host record's +0x1C again
inline constexpr uint32_t kStaging = 0x18;         // 32, linear: the 64-KiB staging buffer
inline constexpr uint32_t kHost1C = 0x1C;          // 32
inline constexpr uint32_t kNotifiers = 0x20;       // 32, linear: five NotifierRecords
inline constexpr uint32_t kVramTag = 0x24;         // 32
inline constexpr uint32_t kScreenPDevice = 0x28;   // 32: host value read by Output and stretching
inline constexpr uint32_t kPitch = 0x2C;           // 32, bytes per line of the visible screen
inline constexpr uint32_t kHost30 = 0x30;          // 32
inline constexpr uint32_t kColorEntries = 0x34;    // 32, host record only: 256 colours, or 0
inline constexpr uint32_t kHeapStart = 0x38;       // 32, the offscreen manager's
inline constexpr uint32_t kVisibleWidth = 0x3C;    // 16
inline constexpr uint32_t kVisibleHeight = 0x3E;   // 16
inline constexpr uint32_t kCommandBuffer = 0x40;   // 32, linear
inline constexpr uint32_t kWritePosVar = 0x44;     // 32: address of HostWritePos
inline constexpr uint32_t kHost48 = 0x48;          // 32
inline constexpr uint32_t kHost4C = 0x4C;          // 32
inline constexpr uint32_t kIndexBuffer = 0x50;     // 32: host buffer, the indexed images' colour table at +0x800
inline constexpr uint32_t kFreeCountVar = 0x54;    // 32: address of HostFreeCount
inline constexpr uint32_t kSubch7Var = 0x58;       // 32: address of HostSubch7Handle
inline constexpr uint32_t kHost5C = 0x5C;          // 32
inline constexpr uint32_t kHost60 = 0x60;          // 32
inline constexpr uint32_t kOffscreenPolicy = 0x64; // 32: address of a host record (+0x0C forbids raw blocks)
inline constexpr uint32_t kPutPortFlag = 0x68;     // 32
inline constexpr uint32_t kSize = 0x6C;

// Offsets in the staging buffer.
inline constexpr uint32_t kHalf1 = 0x7E00;            // BounceBuffer's second half (the first at 0)
inline constexpr uint32_t kColorTable = 0xFC00;       // HwColorTable at 16 and 32 bits per pixel
inline constexpr uint32_t kColorTable8 = 0xF800;      // at 8 bits per pixel
inline constexpr uint32_t kTranslateTable8 = 0xFC00;  // 8 bits: the index translate table
inline constexpr uint32_t kSecondTable8 = 0xFE00;     // 8 bits: the second table
inline constexpr uint32_t kStagingBytes = 0x10000;
inline constexpr uint32_t kIndexTableOffset = 0x800;  // in the host buffer of +0x50

// Flags of slot 1.
inline constexpr uint16_t kFlagUpload = 1u << 0;     // 8 bits: upload the palette
inline constexpr uint16_t kFlagNoSurface = 1u << 1;  // leave out the creation of 0x1F00

}  // namespace kz::gen2::hwinfo
