/*
 * Parses script colours into tagged RGB or raw pixel values, and converts between RGB and the
 * pixels of each depth. The two forms share one int64_t, so a caller tests the tag before choosing
 * whether to convert. Conversion to 8 bits goes through one matcher, built on first use and then
 * shared.
 */
#include "sim/runner/colour.h"

#include <cctype>

#include "cores/depth8/colour_match.h"
#include "cores/depth8/static_colours.h"
#include "sim/runner/script.h"

namespace kz::runner {

namespace {

// "R,G,B)" after "rgb(": three decimal components 0 to 255.
std::optional<uint32_t> parse_components(const std::string& s) {
  uint32_t rgb = 0;
  size_t i = 0;
  for (int c = 0; c < 3; ++c) {
    const size_t start = i;
    uint32_t v = 0;
    // Three digits at most keep v under 1000, so it cannot overflow; a fourth digit fails the
    // separator test below. "1,2,3)" gives 0x010203, and spaces are refused.
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])) && i - start < 3)
      v = v * 10 + uint32_t(s[i++] - '0');
    if (i == start || v > 255) return std::nullopt;
    if (i >= s.size() || s[i] != (c == 2 ? ')' : ',')) return std::nullopt;
    ++i;
    rgb = rgb << 8 | v;
  }
  if (i != s.size()) return std::nullopt;
  return rgb;
}

// Adding 127 rounds to the nearest step: with 31 steps, 4 gives 0 and 5 gives 1.
uint32_t channel(uint32_t v, uint32_t steps) { return (v * steps + 127) / 255; }

uint8_t static_index(uint32_t rgb) {
  struct Matcher {
    Matcher() {
      std::array<uint8_t, 1024> palette{};
      depth8::WriteStaticColours(palette);
      m.BuildInverseColorTable(palette);
    }
    depth8::ColourMatcher m;
  };
  static Matcher matcher;
  return matcher.m.RgbToPaletteIndex(rgb, {});
}

}  // namespace

std::optional<int64_t> parse_colour(const std::string& s) {
  if (s.rfind("rgb(", 0) == 0) {
    auto rgb = parse_components(s.substr(4));
    if (!rgb) return std::nullopt;
    // The tag keeps rgb(0,0,0) distinct from a raw 0.
    return kRgbTag | *rgb;
  }
  auto v = parse_number(s);
  if (!v || *v < 0 || *v > 0xFFFFFFFFll) return std::nullopt;
  return v;
}

// Shifting a 32-bit 1 by 32 is undefined, hence the separate case.
uint32_t pixel_mask(int bits) { return bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1; }

uint32_t device_colour(uint32_t rgb, int bits, int generation) {
  const uint32_t r = rgb >> 16 & 0xFF, g = rgb >> 8 & 0xFF, b = rgb & 0xFF;
  switch (bits) {
    case 1: return r + g + b >= 384 ? 1 : 0;
    case 8: return static_index(rgb & 0xFFFFFF);
    case 16:
      // Pure red becomes 0x7C00 here and 0xF800 in the 5-6-5 form below.
      if (generation == 1) return channel(r, 31) << 10 | channel(g, 31) << 5 | channel(b, 31);
      return channel(r, 31) << 11 | channel(g, 63) << 5 | channel(b, 31);
    default: return rgb & 0xFFFFFF;
  }
}

uint32_t pixel_rgb(uint32_t p, int bits, int generation, const Palette& palette) {
  uint32_t r, g, b;
  switch (bits) {
    case 1: return p & 1 ? 0xFFFFFF : 0;
    case 8: return palette[p & 0xFF] & 0xFFFFFF;
    case 16:
      if (generation == 1) {
        // Division truncates, so step 16 gives 131, but device_colour rounds 131 back to 16.
        r = (p >> 10 & 31) * 255 / 31, g = (p >> 5 & 31) * 255 / 31, b = (p & 31) * 255 / 31;
      } else {
        r = (p >> 11 & 31) * 255 / 31, g = (p >> 5 & 63) * 255 / 63, b = (p & 31) * 255 / 31;
      }
      return r << 16 | g << 8 | b;
    default: return p & 0xFFFFFF;
  }
}

}  // namespace kz::runner
