// What the first generation's DIB transfers (slot 36) do differently in each build: the pixels
// the chip takes, how colour-table entries become pixels, and the size of the 8-bit short line
// that still goes through the FIFO.
//
// Colour-table entries are RGBQUAD dwords (0x00RRGGBB with the reserved byte on top) at 16 and
// 32 bits, 16-bit palette indices (the low byte used) at 8 bits. The channel rules:
// - truncation: c5 = c8 >> 3;
// - biased: c5 = (c8 > 4 ? c8 - 4 : c8) >> 3 (12 gives 1, 11 gives 0, 255 gives 31).
#pragma once

#include <cstdint>

#include "cores/common/dib/dib_rows.h"
#include "cores/gen1/hwblit/hw_call.h"

namespace kz::gen1 {

inline constexpr uint32_t kNibbleImageObject = 0x1600;  // 32-bit build: 5-5-5 images
inline constexpr uint8_t kExpandSub = 5;                // colour expansion (object 0x1400)

inline uint32_t Truncate555(uint32_t rgb) {
  return (rgb >> 19 & 31) << 10 | (rgb >> 11 & 31) << 5 | (rgb >> 3 & 31);
}
inline uint32_t Biased5(uint32_t c8) { return (c8 > 4 ? c8 - 4 : c8) >> 3; }
inline uint32_t Biased555(uint32_t rgb) {
  return Biased5(rgb >> 16 & 0xFF) << 10 | Biased5(rgb >> 8 & 0xFF) << 5 | Biased5(rgb & 0xFF);
}

template <int Bits>
struct DibBuild;

template <>
struct DibBuild<16> {
  static constexpr core::dib::Dst kPixels = core::dib::Dst::P555;
  static constexpr core::dib::Dst kNibblePixels = core::dib::Dst::P555;
  static constexpr uint32_t kNibbleObject = kImageObject;
  static constexpr uint32_t kTableEntryBytes = 4;
  static constexpr int32_t kShortLine = 32;  // rounded width of a single 8-bit line sent as data
  static constexpr int32_t kSentRound = 2;   // sent widths are rounded up to this
  static uint32_t Mono(uint32_t e) { return Truncate555(e) | 0x8000; }
  static uint32_t Nibble(uint32_t e) { return Biased555(e); }
  static uint32_t Byte(uint32_t e) { return Truncate555(e); }
  static uint32_t Rle(uint32_t e) { return Biased555(e); }
};

template <>
struct DibBuild<32> {
  static constexpr core::dib::Dst kPixels = core::dib::Dst::X888;
  // 4-bit DIBs go as 5-5-5 pairs to the 5-5-5 image object, which the chip widens.
  static constexpr core::dib::Dst kNibblePixels = core::dib::Dst::P555;
  static constexpr uint32_t kNibbleObject = kNibbleImageObject;
  static constexpr uint32_t kTableEntryBytes = 4;
  static constexpr int32_t kShortLine = 16;
  static constexpr int32_t kSentRound = 1;
  static uint32_t Mono(uint32_t e) { return e | 0xFF000000; }
  static uint32_t Nibble(uint32_t e) { return Truncate555(e); }
  static uint32_t Byte(uint32_t e) { return e; }
  static uint32_t Rle(uint32_t e) { return e; }
};

template <>
struct DibBuild<8> {
  static constexpr core::dib::Dst kPixels = core::dib::Dst::I8;
  static constexpr core::dib::Dst kNibblePixels = core::dib::Dst::I8;
  static constexpr uint32_t kNibbleObject = kImageObject;
  static constexpr uint32_t kTableEntryBytes = 2;
  static constexpr int32_t kShortLine = 32;
  static constexpr int32_t kSentRound = 4;
  static uint32_t Mono(uint32_t e) { return 0xFF00 | (e & 0xFF); }
  static uint32_t Nibble(uint32_t e) { return e & 0xFF; }
  static uint32_t Byte(uint32_t e) { return e & 0xFF; }
  static uint32_t Rle(uint32_t e) { return e & 0xFF; }
};

// The 8-bit build's match of an RGB colour to a palette index (RgbToPaletteIndex); null in the
// other builds.
struct ColourMatch {
  uint8_t (*fn)(void* ctx, uint32_t rgb) = nullptr;
  void* ctx = nullptr;
};

}  // namespace kz::gen1
