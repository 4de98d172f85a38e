// What the processor blitters need to know of the build's pixel depth, fixed at compile time.
#pragma once

#include <cstdint>

#include "cores/common/depth.h"
#include "cores/gen1/engine_build.h"

namespace kz::gen1 {

template <int Bits>
struct BlitTraits;

template <>
struct BlitTraits<8> : core::Depth<8> {
  static constexpr uint32_t kPixelMask = EngineBuild<8>::kPixelMask;
  static constexpr uint32_t kWhite = 0xFF;
  static constexpr uint32_t kBounceHalf = 0x3BF0;
  // The colours of a 1-bit source expanded by slot 9: cut to the pixel.
  static constexpr uint32_t kSourceColourMask = 0xFF;
};

template <>
struct BlitTraits<16> : core::Depth<16> {
  static constexpr uint32_t kPixelMask = EngineBuild<16>::kPixelMask;  // 5-5-5
  static constexpr uint32_t kWhite = 0x7FFF;
  static constexpr uint32_t kBounceHalf = 0x3DF0;
  static constexpr uint32_t kSourceColourMask = 0xFFFF;  // the low 16 bits, bit 15 kept
};

template <>
struct BlitTraits<32> : core::Depth<32> {
  static constexpr uint32_t kPixelMask = EngineBuild<32>::kPixelMask;
  static constexpr uint32_t kWhite = 0x00FFFFFF;
  static constexpr uint32_t kBounceHalf = 0x3DF0;
  static constexpr uint32_t kSourceColourMask = 0x00FFFFFF;
};

// Bytes of one line of a read-back chunk: the line's pixels rounded up to a multiple of 4.
template <int Bits>
constexpr uint32_t ChunkLineBytes(uint32_t width) {
  return (width * BlitTraits<Bits>::kBytes + 3) & ~3u;
}

}  // namespace kz::gen1
