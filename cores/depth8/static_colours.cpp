/*
 * Zeroes the whole palette first, so entries without a static colour are black, then stores each
 * colour low byte first: entry 1, 0x800000, becomes 00 00 80 00 at offset 4.
 */
#include "cores/depth8/static_colours.h"

#include <algorithm>

namespace kz::depth8 {

void WriteStaticColours(std::span<uint8_t, 1024> palette) {
  std::fill(palette.begin(), palette.end(), uint8_t(0));
  for (const StaticColour& c : StaticColours) {
    for (unsigned byte = 0; byte < 4; ++byte)
      palette[4 * c.index + byte] = uint8_t(c.colour >> (8 * byte));
  }
}

}  // namespace kz::depth8
