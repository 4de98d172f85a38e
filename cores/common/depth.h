// Pixel depths of the builds. Each core build serves one depth, fixed at compile time; the
// generations add their own colour formats on top of these.
#pragma once

#include <cstdint>

namespace kz::core {

template <int Bits>
struct Depth;

template <>
struct Depth<8> {
  static constexpr int kBits = 8;
  static constexpr int kBytes = 1;
  static constexpr int kShift = 0;  // log2 of the bytes per pixel
  using Pixel = uint8_t;
};

template <>
struct Depth<16> {
  static constexpr int kBits = 16;
  static constexpr int kBytes = 2;
  static constexpr int kShift = 1;
  using Pixel = uint16_t;
};

template <>
struct Depth<32> {
  static constexpr int kBits = 32;
  static constexpr int kBytes = 4;
  static constexpr int kShift = 2;
  using Pixel = uint32_t;
};

}  // namespace kz::core
