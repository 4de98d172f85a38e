// What the chip BitBlt entries (slots 4 to 7 and 47) do differently in each first-generation
// build, fixed at compile time. The pixel size, PixelMask and the BounceBuffer half are the
// processor blitters' (BlitTraits).
#pragma once

#include <cstdint>

#include "cores/gen1/blit/blit_traits.h"

namespace kz::gen1 {

template <int Bits>
struct HwBuild;

template <>
struct HwBuild<16> {
  // The opaque mark of pattern, colour-expansion and brush colours.
  static constexpr uint32_t kMark = 0x8000;
  static constexpr uint32_t kPixelsPerDword = 2;
  // Slot 5: the destination surface is written for the screen too (not only for a bitmap in
  // video memory), a surface's offset goes before its pitch, an upload is clipped to the
  // destination rectangle, SRCCOPY from memory is copied by the processor.
  static constexpr bool kSurfaceForScreen = true;
  static constexpr bool kOffsetFirst = false;
  static constexpr bool kUploadClip = true;
  static constexpr bool kProcessorCopy = false;
  // Slot 5 uploads: dwords per burst; the rest goes as pairs and one after one wait (else as
  // single dwords).
  static constexpr uint32_t kUploadBurst = 8;
  static constexpr bool kRestInPairs = true;
  // Slot 6: a PATCOPY colour brush is tiled only when both extents exceed 8, and then 8 x 8.
  static constexpr bool kTileBothOnly = false;
  static constexpr bool kTranslates = false;  // colour indices go through the host's table
};

template <>
struct HwBuild<32> {
  static constexpr uint32_t kMark = 0xFF000000;
  static constexpr uint32_t kPixelsPerDword = 1;
  static constexpr bool kSurfaceForScreen = false;
  static constexpr bool kOffsetFirst = false;
  static constexpr bool kUploadClip = false;
  static constexpr bool kProcessorCopy = true;
  static constexpr uint32_t kUploadBurst = 16;
  static constexpr bool kRestInPairs = false;
  static constexpr bool kTileBothOnly = false;
  static constexpr bool kTranslates = false;
};

template <>
struct HwBuild<8> {
  static constexpr uint32_t kMark = 0xFF00;
  static constexpr uint32_t kPixelsPerDword = 4;
  static constexpr bool kSurfaceForScreen = false;
  static constexpr bool kOffsetFirst = true;
  static constexpr bool kUploadClip = true;
  static constexpr bool kProcessorCopy = false;
  static constexpr uint32_t kUploadBurst = 8;
  static constexpr bool kRestInPairs = true;
  static constexpr bool kTileBothOnly = true;
  static constexpr bool kTranslates = true;
};

}  // namespace kz::gen1
