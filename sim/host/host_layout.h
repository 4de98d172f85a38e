// Where the simulated host keeps its things in the linear address space.
#pragma once

#include <cstdint>

namespace kz::sim::layout {

inline constexpr uint32_t kHostCode = 0x00010000;    // the host's 16-bit code segment
inline constexpr uint32_t kHostCodeSize = 0x1000;
inline constexpr uint32_t kHostStack = 0x00020000;   // 64 KB stack segment
inline constexpr uint32_t kHostData = 0x00030000;    // 64 KB data segment
inline constexpr uint32_t kScratchBuffer = 0x00040000;  // 64 KB, the temporary 1-bit bitmap's bits
inline constexpr uint32_t kNotifierArea = 0x00050000;
inline constexpr uint32_t kNotifierAreaSize = 0x20000;
inline constexpr uint32_t kSystemStack = 0x00070000;  // flat stack of the system's 32-bit callers
inline constexpr uint32_t kSystemStackSize = 0x1000;
inline constexpr uint32_t kHostHeap = 0x10000000;     // global blocks and pages, each a region
inline constexpr uint32_t kHostHeapSpan = 0x80000000; // of its own somewhere in this range
inline constexpr uint32_t kHostHeapSize = 0x01000000; // bytes live at once
inline constexpr uint32_t kCoreImage = 0x02000000;
inline constexpr uint32_t kChannel = 0xD0000000;      // the chip's channel window
// The second generation's board.
inline constexpr uint32_t kRingRegs = 0xD1000000;       // ChannelRegs
inline constexpr uint32_t kCommandBuffer = 0x00400000;  // the command ring
inline constexpr uint32_t kCommandBufferSize = 0x200000;
inline constexpr uint32_t kStaging = 0x00080000;        // 64 KiB: BounceBuffer halves, HwColorTable
inline constexpr uint32_t kIndexBuffer = 0x00090000;    // indexed images' colour table at +0x800
inline constexpr uint32_t kIndexBufferSize = 0x1000;
inline constexpr uint32_t kVram = 0xE0000000;

// Offsets in the host data segment.
inline constexpr uint16_t kScratchArea = 0x0100;   // HostScratchArea
inline constexpr uint16_t kScreenHeader = 0x0400;  // the screen's DIBENGINE header
inline constexpr uint16_t kInitBlockDistance = 0x0080;  // HostInitBlock = header + this
inline constexpr uint16_t kColorEntries = 0x0800;  // 256 colour entries named by the init block
inline constexpr uint16_t kPolicyRecord = 0x0C00;  // record whose +0x0C forbids offscreen memory
inline constexpr uint16_t kRingVariables = 0x0D00; // second generation: HostWritePos, HostFreeCount, HostSubch7Handle

// Offsets of the host's routines in its code segment.
inline constexpr uint16_t kRoutine[6] = {0x0100, 0x0110, 0x0120, 0x0130, 0x0140, 0x0150};
inline constexpr uint16_t kResume = 0x0200;     // where the core's far returns land
inline constexpr uint16_t kGdiReturn = 0x0300;  // the far return of the host's own caller
inline constexpr uint16_t kSavedBp = 0x1234;    // saved frame pointer in every HostFrame

}  // namespace kz::sim::layout
