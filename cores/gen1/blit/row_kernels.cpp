#include "cores/gen1/blit/row_kernels.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "cores/common/unaligned.h"
#include "cores/gen1/rop/rop3_fragments.h"

namespace kz::gen1 {

namespace {

using core::Load32;
using core::Store32;

// The operation Code of the fragment table (pattern-and-destination codes already folded onto
// their source form) over whole rows.
template <uint8_t Code>
void CombineRow(uint8_t* __restrict d, const uint8_t* __restrict p, const uint8_t* __restrict s,
                size_t bytes) {
  constexpr auto f = &Rop3FragmentOf<Code>;
  size_t i = 0;
  for (; i + 4 <= bytes; i += 4) Store32(d + i, f(Load32(d + i), Load32(p + i), Load32(s + i)));
  for (; i < bytes; ++i) d[i] = uint8_t(f(d[i], p[i], s[i]));
}

void CopyRow(uint8_t* d, const uint8_t*, const uint8_t* s, size_t bytes) {
  std::memmove(d, s, bytes);
}
void ZeroRow(uint8_t* d, const uint8_t*, const uint8_t*, size_t bytes) { std::memset(d, 0, bytes); }
void OnesRow(uint8_t* d, const uint8_t*, const uint8_t*, size_t bytes) { std::memset(d, 0xFF, bytes); }
void KeepRow(uint8_t*, const uint8_t*, const uint8_t*, size_t) {}

template <size_t Code>
constexpr RowKernel KernelOf() {
  constexpr uint8_t f = FragmentFunctionCode(uint8_t(Code));
  if constexpr (f == 0xCC) return &CopyRow;
  else if constexpr (f == 0x00) return &ZeroRow;
  else if constexpr (f == 0xFF) return &OnesRow;
  else if constexpr (f == 0xAA) return &KeepRow;
  else return &CombineRow<f>;
}

template <size_t... Code>
constexpr std::array<RowKernel, 256> MakeTable(std::index_sequence<Code...>) {
  return {{KernelOf<Code>()...}};
}

}  // namespace

const std::array<RowKernel, 256> RowKernelTable = MakeTable(std::make_index_sequence<256>{});

void FillRow(uint8_t* d, size_t bytes, uint64_t value) {
  // Up to a 16-byte boundary byte by byte, then aligned 16-byte stores of the value in phase
  // (for rows of a few KB this beats the library's memset, which switches to string stores).
  using V = uint64_t __attribute__((vector_size(16), may_alias));
  auto byte_at = [value](size_t i) { return uint8_t(value >> (8 * (i & 7))); };
  size_t i = 0;
  const size_t head = std::min(bytes, size_t((16 - (reinterpret_cast<uintptr_t>(d) & 15)) & 15));
  for (; i < head; ++i) d[i] = byte_at(i);
  const unsigned phase = unsigned(i & 7) * 8;
  const uint64_t rot = phase ? value >> phase | value << (64 - phase) : value;
  const V v = {rot, rot};
  for (; i + 128 <= bytes; i += 128) {
    V* p = reinterpret_cast<V*>(d + i);
    p[0] = v, p[1] = v, p[2] = v, p[3] = v, p[4] = v, p[5] = v, p[6] = v, p[7] = v;
  }
  for (; i + 16 <= bytes; i += 16) *reinterpret_cast<V*>(d + i) = v;
  for (; i < bytes; ++i) d[i] = byte_at(i);
}

}  // namespace kz::gen1
