// The physical brush as the chip entries with a pattern (slots 6 and 7) read it, and how they
// sort it: one solid colour, a two-colour 8 x 8 pattern that the chip's pattern object holds, an
// 8 x 8 colour pattern that the processor streams, and in the 8-bit build the extended brushes of
// its host. A monochrome brush (flag bit 2) takes its two colours from the DRAWMODE, which the
// entry writes into the brush itself, and is drawn with an opaque background.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "cores/common/records/drawmode.h"
#include "cores/common/records/pbrush.h"
#include "cores/gen1/blit/blit_env.h"
#include "cores/gen1/blit/blit_frame.h"
#include "cores/gen1/hwblit/hw_call.h"

namespace kz::gen1 {

// The 8-bit host's extra brush fields.
namespace pbrush8 {
inline constexpr uint32_t kPlaneRows = 0x8E;  // 8 bytes: the second set of monochrome rows
inline constexpr uint32_t kAlignX = 0x97;     // 0 to 7
inline constexpr uint32_t kAlignY = 0x98;     // 0 to 7
inline constexpr uint32_t kColour = 0x99;     // a third colour
inline constexpr uint32_t kSize = 0x9A;
}  // namespace pbrush8

enum class HwBrushKind : uint8_t { Solid, TwoColour, Colour, ThreeColour };

template <int Bits>
class HwBrush {
 public:
  using Build = HwBuild<Bits>;

  // Null when the record cannot be read.
  static std::optional<HwBrush> Open(BlitEnv& env, sim::FarPtr16 p);

  uint8_t flags() const { return mem_->read8(at_ + core::pbrush::kFlags); }
  uint16_t style() const { return mem_->read16(at_ + core::pbrush::kStyle); }
  uint32_t u8(uint32_t off) const { return mem_->read8(at_ + off); }
  uint32_t u16(uint32_t off) const { return mem_->read16(at_ + off); }
  uint32_t u32(uint32_t off) const { return mem_->read32(at_ + off); }
  // Pixel (x & 7, y & 7) of the colour pattern; pixel (0, 0) is the solid colour.
  uint32_t pixel(int32_t x, int32_t y) const {
    const uint32_t a = at_ + core::pbrush::kColourPattern + uint32_t(8 * (y & 7) + (x & 7)) * (Bits / 8);
    if constexpr (Bits == 8) return mem_->read8(a);
    else if constexpr (Bits == 16) return mem_->read16(a);
    else return mem_->read32(a);
  }
  // The eight monochrome rows (row 0 in the low byte): a style-3 brush's pattern rows, every
  // other style's hatch rows.
  uint64_t rows() const;
  bool extended() const { return Build::kTranslates && (flags() & core::pbrush::kPrivateValid); }

  // The monochrome rule: +0x04 := bkColor, +0x0A := TextColor (both & PixelMask), made equal
  // when the brush is also solid. False when the record cannot be written.
  bool take_drawmode_colours(const DrawMode& dm) const;

 private:
  sim::LinearMemory* mem_ = nullptr;
  const sim::Machine* m_ = nullptr;
  sim::FarPtr16 ptr_;
  uint32_t at_ = 0;
};

// The brush sorted for a call, with the two colours of a two-colour brush as the chip gets them
// (translated and marked): fg for the 1 bits, bg for the 0 bits.
struct HwBrushChoice {
  HwBrushKind kind = HwBrushKind::Solid;
  bool opaque = false;  // the background of a two-colour pattern is drawn
  uint32_t fg = 0, bg = 0;
  uint64_t rows = 0;
  // What 0x310 gets: the 0 bits' colour, or 0 (no mark: the destination stays) when transparent.
  uint32_t bg_sent() const { return opaque ? bg : 0; }
};

// Slot 6's and slot 7's common sorting; `mono_styles_with_1`: slot 7 treats style 1 like style 0.
// Writes a monochrome brush's colours. Null when that write is not possible.
template <int Bits>
std::optional<HwBrushChoice> SortHwBrush(HwCall<Bits>& c, const HwBrush<Bits>& b,
                                         const DrawMode& dm, bool mono_styles_with_1);

// The pattern object holding a two-colour brush (room already waited for): 0x308, the rows,
// 0x314 and 0x310.
template <int Bits>
void WritePattern(HwCall<Bits>& c, uint64_t rows, uint32_t fg, uint32_t bg);

// n pixels of brush row y & 7 from column x on (x & 7 first), packed into dwords.
template <int Bits>
std::vector<uint32_t> BrushRow(const HwBrush<Bits>& b, int32_t x, int32_t y, int32_t n);

}  // namespace kz::gen1
