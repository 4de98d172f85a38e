// Colours in scripts: raw pixel values of a depth, or depth-neutral rgb(R,G,B) values that the
// runner converts for the depth they are drawn at; and pixels back to RGB for PNG files.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace kz::runner {

// A parsed rgb(...) value carries this tag above its 0x00RRGGBB bits; a raw value does not.
inline constexpr int64_t kRgbTag = int64_t(1) << 40;
inline bool is_rgb(int64_t v) { return (v & kRgbTag) != 0; }

// "rgb(R,G,B)" with decimal components 0 to 255 (tagged), or a number 0 to 0xFFFFFFFF (raw).
std::optional<int64_t> parse_colour(const std::string& s);

// The pixel value of 0x00RRGGBB at `bits` bits per pixel: 1 bit: 1 for colours at least as
// light as mid-grey (R + G + B >= 384); 8 bits: the palette index that the cores' colour matching
// gives among the 20 static colours; 16 bits: 5-5-5 in the first generation, 5-6-5 in the
// second, each channel rounded to the nearest step; 32 bits: 0x00RRGGBB.
uint32_t device_colour(uint32_t rgb, int bits, int generation);

// The largest raw pixel value of a depth.
uint32_t pixel_mask(int bits);

// 0x00RRGGBB of a pixel of `bits` bits (1 bit: black and white; 8 bits: through the palette).
using Palette = std::array<uint32_t, 256>;
uint32_t pixel_rgb(uint32_t pixel, int bits, int generation, const Palette& palette);

}  // namespace kz::runner
