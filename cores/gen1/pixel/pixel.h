// Pixel and ScanLR: reading or setting one pixel, and finding the first pixel along a line that
// is, or is not, a colour. The hardware entries serve the screen and device bitmaps in video
// memory, which they read back through the chip into BounceBuffer and set through the line
// object; the processor entries serve memory bitmaps.
//
// | slot | entry     | destination                                        |
// | 34   | HwScanLR  | the screen or a device bitmap in video memory      |
// | 35   | SwScanLR  | a memory bitmap (BITMAP, or DIBENGINE in memory)   |
// | 37   | HwPixel   | as slot 34                                         |
// | 38   | SwPixel   | as slot 35                                         |
//
// ScanLR answers the x found, -1 when none is found before the edge, 0xFFFF8000 when x or y is
// out of range: outside the visible screen (and the lines of video memory), or a device bitmap's
// width and height. Pixel answers the pixel OR 0x80000000 (8-bit build: OR 0xFF000000) for a read,
// 1 for a set, 0x80000000 out of range. The processor entries refuse (-1) a DIB-engine surface
// whose bits are in video memory, and depths other than the build's and 1 bit.
#pragma once

#include <cstdint>

#include "cores/common/record_view.h"
#include "cores/gen1/blit/blit_env.h"
#include "cores/gen1/fifo.h"

namespace kz::gen1 {

inline constexpr uint32_t kScanOutOfRange = 0xFFFF8000;
inline constexpr uint32_t kPixelOutOfRange = 0x80000000;

// ScanLR's style word: bit 1 scans to the left (decreasing x); bit 0 stops at the first pixel
// equal to the colour, clear at the first that differs.
inline constexpr uint16_t kScanLeft = 2, kScanForColour = 1;

// ReadBackSpan: copies `count` pixels of line y, from pixel x on, of the video-memory target
// (its offset and pitch) into BounceBuffer, pixel x landing at BounceBuffer + x * pixel bytes.
// The caller marks the notifier busy before and waits on it after.
template <int Bits>
void ReadBackSpan(Fifo& f, core::RecordView hw, const ReadBackSource& target, int32_t y, int32_t x,
                  uint32_t count);

template <int Bits>
uint32_t HwScanLR(BlitEnv& env);
template <int Bits>
uint32_t SwScanLR(BlitEnv& env);
template <int Bits>
uint32_t HwPixel(BlitEnv& env);
template <int Bits>
uint32_t SwPixel(BlitEnv& env);

}  // namespace kz::gen1
