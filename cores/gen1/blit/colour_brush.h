// The physical brush as the processor entries with a colour destination see it: one solid
// colour, a monochrome 8 x 8 pattern with two colours, or an 8 x 8 colour pattern. Patterns are
// aligned to absolute destination coordinates: pixel (x, y) takes row y & 7, column x & 7.
#pragma once

#include <cstdint>
#include <optional>

#include "cores/gen1/blit/blit_env.h"
#include "cores/gen1/blit/blit_frame.h"
#include "sim/machine/far_ptr.h"

namespace kz::gen1 {

enum class BrushKind : uint8_t { Solid, Mono, Colour };

struct ColourBrush {
  BrushKind kind = BrushKind::Solid;
  bool force_opaque = false;  // the brush's colours came from the drawing mode
  uint32_t solid = 0;
  uint8_t rows[8] = {};       // Mono: bit 7 is column 0
  uint32_t fg = 0, bg = 0;    // Mono: the colours of the 1 and the 0 bits
  uint32_t pattern[8][8] = {};

  uint32_t pixel(int32_t x, int32_t y) const {
    switch (kind) {
      case BrushKind::Solid: return solid;
      case BrushKind::Mono: return (rows[y & 7] >> (7 - (x & 7))) & 1 ? fg : bg;
      default: return pattern[y & 7][x & 7];
    }
  }
};

// Decides the brush kind and reads its pixels; a MONO brush whose colours come from the drawing
// mode gets bkColor and TextColor (masked) written into its colour fields. Null for a hollow or
// unusable style and for a brush record that cannot be read (or written where it must be).
// `mask_solid`: the solid colour is masked with the build's PixelMask.
template <int Bits>
std::optional<ColourBrush> ReadColourBrush(sim::Machine& m, sim::FarPtr16 brush,
                                           const DrawMode& dm, bool mask_solid);

// The eight pattern rows of a brush laid out as pixels over a range of destination columns, so
// that a row of any length from any column in the range reads its pattern pixels in line. The
// rows are kept in the scratch row `slot` of the call.
template <int Bits>
class PatternRows {
 public:
  PatternRows(BlitState& st, const ColourBrush& b, int32_t x_begin, int32_t x_end,
              BlitState::Row slot = BlitState::kPattern);
  const uint8_t* at(int32_t x, int32_t y) const {
    return rows_ + (size_t(y & 7) * stride_ + size_t(x - base_)) * kBytes;
  }

 private:
  static constexpr size_t kBytes = size_t(Bits) / 8;
  uint8_t* rows_;
  int32_t base_;
  size_t stride_;
};

}  // namespace kz::gen1
