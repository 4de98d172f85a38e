// Raster operations evaluated bit by bit from their definition, as the oracle of the tests.
#pragma once

#include <cstdint>

namespace kz::gen1::test {

// Bit i of the result is bit (4p + 2s + d) of code, p, s and d being bit i of the operands.
uint32_t ReferenceRop3(uint8_t code, uint32_t d, uint32_t p, uint32_t s);

// ROP2 code k (1..16): bit i is bit (2p + d) of k - 1, p and d being bit i of pen and
// destination.
uint32_t ReferenceRop2(unsigned k, uint32_t d, uint32_t pen);

// The ROP3 code whose result for (p, s, d) is f(p, s, d), for f returning 0 or 1.
template <typename F>
uint8_t CodeOf(F f) {
  unsigned code = 0;
  for (unsigned p = 0; p < 2; ++p)
    for (unsigned s = 0; s < 2; ++s)
      for (unsigned d = 0; d < 2; ++d) code |= (f(p, s, d) & 1u) << (4 * p + 2 * s + d);
  return uint8_t(code);
}

// Bit (4p + 2s + d) of code.
inline unsigned Rop3At(uint8_t code, unsigned p, unsigned s, unsigned d) {
  return (code >> (4 * p + 2 * s + d)) & 1u;
}

}  // namespace kz::gen1::test
