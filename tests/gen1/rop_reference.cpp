/*
 * Treats the operation code as a truth table, looked up once for each of the 32 bit positions.
 */
#include "rop_reference.h"

namespace kz::gen1::test {

uint32_t ReferenceRop3(uint8_t code, uint32_t d, uint32_t p, uint32_t s) {
  uint32_t result = 0;
  for (unsigned i = 0; i < 32; ++i) {
    unsigned index = 4 * ((p >> i) & 1) + 2 * ((s >> i) & 1) + ((d >> i) & 1);
    result |= uint32_t((code >> index) & 1u) << i;
  }
  return result;
}

uint32_t ReferenceRop2(unsigned k, uint32_t d, uint32_t pen) {
  uint32_t result = 0;
  for (unsigned i = 0; i < 32; ++i) {
    unsigned index = 2 * ((pen >> i) & 1) + ((d >> i) & 1);
    // Codes start at 1: k = 7 reads table 6, binary 0110, which is exclusive or.
    result |= uint32_t(((k - 1) >> index) & 1u) << i;
  }
  return result;
}

}  // namespace kz::gen1::test
