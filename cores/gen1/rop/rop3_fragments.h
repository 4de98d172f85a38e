// The 256 raster-operation fragments and the table that selects one by ROP3 code.
//
// A fragment combines destination, pattern and source bit by bit: bit i of the result depends
// only on bit i of the three operands, so a caller may pack one pixel or several adjacent pixels
// into an operand and keep only its pixel bits of the result. Each fragment is a handful of
// bitwise operations folded by the compiler from the code's truth table: no branch, no look-up,
// no memory access. The twelve codes that read the pattern but not the source (0x05, 0x0A, 0x0F,
// 0x50, 0x5A, 0x5F, 0xA0, 0xA5, 0xAF, 0xF0, 0xF5, 0xFA) read their pattern from the source
// operand and ignore the pattern operand; they share the routine of the source code beside them
// (0xF0 computes what 0xCC computes).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "cores/gen1/rop/rop3_definition.h"

namespace kz::gen1 {

using Rop3Fragment = uint32_t (*)(uint32_t destination, uint32_t pattern, uint32_t source);

// The routine computing the standard ROP3 Code with pattern and source in their own operands.
template <uint8_t Code>
constexpr uint32_t Rop3FragmentOf(uint32_t destination, uint32_t pattern, uint32_t source) {
  return rop_detail::Truth3<Code>(pattern, source, destination);
}

namespace rop_detail {

template <size_t... Code>
constexpr std::array<Rop3Fragment, 256> MakeRop3FragmentTable(std::index_sequence<Code...>) {
  return {{&Rop3FragmentOf<FragmentFunctionCode(uint8_t(Code))>...}};
}

}  // namespace rop_detail

// Entry c is the fragment of ROP3 code c.
inline constexpr std::array<Rop3Fragment, 256> Rop3FragmentTable =
    rop_detail::MakeRop3FragmentTable(std::make_index_sequence<256>{});

}  // namespace kz::gen1
