// The ternary raster operations by their definition: for pattern bit p, source bit s and
// destination bit d the result is bit (4p + 2s + d) of the 8-bit code. Everything here is
// evaluated at compile time; the fragments and tables are built from it.
#pragma once

#include <array>
#include <cstdint>

namespace kz::gen1 {

// Bits of a Rop3OperandUsage entry.
inline constexpr uint8_t kRopReadsSource = 0x01;
inline constexpr uint8_t kRopReadsPattern = 0x02;
inline constexpr uint8_t kRopReadsDestination = 0x04;

namespace rop_detail {

// A function of one operand given by its two-entry truth table T (bit x is the result for x).
template <unsigned T>
constexpr uint32_t Truth1(uint32_t x) noexcept {
  static_assert(T < 4);
  if constexpr (T == 0) {
    return 0;
  } else if constexpr (T == 1) {
    return ~x;
  } else if constexpr (T == 2) {
    return x;
  } else {
    return ~0u;
  }
}

// A function of two operands, truth table T with bit (2x + y): the half for x = 0, and where x is
// set, the difference of the two halves XORed in.
template <unsigned T>
constexpr uint32_t Truth2(uint32_t x, uint32_t y) noexcept {
  static_assert(T < 16);
  return Truth1<T & 3>(y) ^ (x & Truth1<(T ^ (T >> 2)) & 3>(y));
}

// A function of three operands, truth table T with bit (4x + 2y + z), split the same way.
template <unsigned T>
constexpr uint32_t Truth3(uint32_t x, uint32_t y, uint32_t z) noexcept {
  static_assert(T < 256);
  return Truth2<T & 15>(y, z) ^ (x & Truth2<(T ^ (T >> 4)) & 15>(y, z));
}

// Bit (4p + 2s + d) of code.
constexpr unsigned Rop3Bit(unsigned code, unsigned p, unsigned s, unsigned d) {
  return (code >> (4 * p + 2 * s + d)) & 1;
}

// Whether flipping one operand's bit changes the result for some value of the other two.
constexpr uint8_t OperandUsage(unsigned code) {
  uint8_t usage = 0;
  for (unsigned a = 0; a < 2; ++a) {
    for (unsigned b = 0; b < 2; ++b) {
      if (Rop3Bit(code, a, 0, b) != Rop3Bit(code, a, 1, b)) usage |= kRopReadsSource;
      if (Rop3Bit(code, 0, a, b) != Rop3Bit(code, 1, a, b)) usage |= kRopReadsPattern;
      if (Rop3Bit(code, a, b, 0) != Rop3Bit(code, a, b, 1)) usage |= kRopReadsDestination;
    }
  }
  return usage;
}

constexpr std::array<uint8_t, 256> MakeOperandUsage() {
  std::array<uint8_t, 256> usage{};
  for (unsigned c = 0; c < 256; ++c) usage[c] = OperandUsage(c);
  return usage;
}

}  // namespace rop_detail

// Which operands each ROP3 code reads (kRopReads... bits); read by the 1-bit BitBlt to choose
// its path.
inline constexpr std::array<uint8_t, 256> Rop3OperandUsage = rop_detail::MakeOperandUsage();

// The codes that read the pattern but not the source. Their fragments take the pattern from the
// source operand, so that every caller with a single colour operand passes it the same way.
constexpr bool IsPatternInSourceCode(uint8_t code) {
  return (Rop3OperandUsage[code] & (kRopReadsPattern | kRopReadsSource)) == kRopReadsPattern;
}

// The code of a source-free operation with its pattern replaced by the source: result(p, s, d) =
// code(s, s, d).
constexpr uint8_t PatternReplacedBySource(uint8_t code) {
  unsigned out = 0;
  for (unsigned p = 0; p < 2; ++p)
    for (unsigned s = 0; s < 2; ++s)
      for (unsigned d = 0; d < 2; ++d)
        out |= rop_detail::Rop3Bit(code, s, s, d) << (4 * p + 2 * s + d);
  return uint8_t(out);
}

// The operation that the fragment of code computes on (destination, pattern, source).
constexpr uint8_t FragmentFunctionCode(uint8_t code) {
  return IsPatternInSourceCode(code) ? PatternReplacedBySource(code) : code;
}

}  // namespace kz::gen1
