/*
 * Turns the host's brush record into a ColourBrush, then lays its eight rows out as destination
 * pixels. Style, flags and, at 8 bits, the private byte decide the kind, and the order of the
 * tests matters because later ones rely on earlier ones having returned. Reading is not free of
 * side effects: a brush coloured by the drawing mode has those colours written back into its
 * record. PatternRows then needs only ColourBrush::pixel, whatever the kind, and keeps its pixels
 * in a scratch row of BlitState.
 */
#include "cores/gen1/blit/colour_brush.h"

#include <cstring>

#include "cores/common/host_access.h"
#include "cores/common/records/pbrush.h"
#include "cores/gen1/blit/blit_traits.h"

namespace kz::gen1 {

namespace pb = core::pbrush;

template <int Bits>
std::optional<ColourBrush> ReadColourBrush(sim::Machine& m, sim::FarPtr16 brush,
                                           const DrawMode& dm, bool mask_solid) {
  using T = BlitTraits<Bits>;
  if (brush.is_null()) return std::nullopt;
  const std::optional<core::RecordBytes> rec =
      core::ReachRecord(m, brush, pb::size(T::kBytes), sim::Access::Read);
  if (!rec) return std::nullopt;
  const core::RecordBytes& a = *rec;
  const uint8_t flags = a.u8(pb::kFlags);
  const uint16_t style = a.u16(pb::kStyle);
  if (style == pb::kStyleHollow || style > pb::kStyleLast) return std::nullopt;

  auto pixel_at = [&](uint32_t off) -> uint32_t {
    if constexpr (Bits == 8) return a.u8(off);
    else if constexpr (Bits == 16) return a.u16(off);
    else return a.u32(off);
  };
  // Colour fields are a full dword at 16 bits too, unlike pattern pixels, so bits above the pixel
  // may be set; PatternRows later copies just the pixel's low bytes.
  auto colour_at = [&](uint32_t off) -> uint32_t { return Bits == 8 ? a.u8(off) : a.u32(off); };
  auto read_rows = [&](ColourBrush& b, uint32_t off) {
    for (uint32_t r = 0; r < 8; ++r) b.rows[r] = a.u8(off + pb::kRowStride * r);
  };
  auto read_pattern = [&](ColourBrush& b) {
    for (uint32_t r = 0; r < 8; ++r)
      for (uint32_t c = 0; c < 8; ++c)
        b.pattern[r][c] = pixel_at(pb::kColourPattern + (8 * r + c) * T::kBytes);
  };
  // Masked here once, so what is written into the record and what is drawn agree.
  const uint32_t bk = dm.bk_color & T::kPixelMask, text = dm.text_color & T::kPixelMask;

  ColourBrush b;
  const bool solid_flag = flags & pb::kSolid;
  const bool mono_flag = flags & pb::kMonoPattern;
  if constexpr (Bits == 8) {
    // Styles 3 to 8 are colour patterns; a pattern whose colours come from the drawing mode is
    // first expanded into the colour pattern with them.
    const uint8_t priv = a.u8(pb::kPrivate);
    auto colour = [&]() -> std::optional<ColourBrush> {
      if (mono_flag) {
        // The record was reached for reading only, so the selector has to allow writing before the
        // pattern is stored.
        if (!m.desc.writable(brush.sel)) return std::nullopt;
        for (uint32_t r = 0; r < 8; ++r) {
          const uint8_t row = a.u8(pb::kMonoRows + pb::kRowStride * r);
          // Bit 7 is column 0 and a 1 bit takes the background: row 0x80 gives bk in column 0 and
          // text in the other seven.
          for (uint32_t c = 0; c < 8; ++c)
            a.set_u8(pb::kColourPattern + 8 * r + c, uint8_t((row >> (7 - c)) & 1 ? bk : text));
        }
      }
      b.kind = BrushKind::Colour;
      read_pattern(b);
      return b;
    };
    if (style >= pb::kStylePattern) return colour();
    // Monochrome brushes also carry the colour pattern that the host realized from them, which
    // slot 10 draws.
    if (style == pb::kStyleHatched && !solid_flag) {
      b.kind = BrushKind::Mono;
      read_pattern(b);
      read_rows(b, pb::kMaskRows);
      b.fg = colour_at(pb::kFgColor);
      b.bg = colour_at(pb::kBgColor);
      return b;
    }
    // What remains is a solid style, or a hatched one flagged solid. The private byte counts only
    // when marked valid; with neither of its bits applying, the brush is the solid colour in the
    // first pattern pixel.
    if (flags & pb::kPrivateValid) {
      if ((priv & pb::kPrivateDither) && !solid_flag) {
        b.kind = BrushKind::Mono;
        b.force_opaque = true;
        read_pattern(b);
        read_rows(b, pb::kMaskRows);
        b.fg = a.u8(pb::kDitherColor);
        b.bg = a.u8(pb::kBgColor);
        return b;
      }
      if (priv & pb::kPrivateColour) return colour();
    }
    b.kind = BrushKind::Solid;
    b.solid = pixel_at(pb::kColourPattern);
  } else {
    // The solid flag is tested before the hatched style, so a hatched brush realized as one colour
    // is not drawn from its mask rows.
    if ((style == pb::kStyleSolid || style == pb::kStyleHatched) && solid_flag) {
      b.kind = BrushKind::Solid;
      b.solid = pixel_at(pb::kColourPattern);
      // The 8-bit branch does not look at mask_solid.
      if (mask_solid) b.solid &= T::kPixelMask;
    } else if (style == pb::kStyleHatched) {
      b.kind = BrushKind::Mono;
      read_rows(b, pb::kMaskRows);
      b.fg = colour_at(pb::kFgColor);
      b.bg = colour_at(pb::kBgColor);
    } else if (mono_flag) {
      if (!m.desc.writable(brush.sel)) return std::nullopt;
      // The background goes into the foreground field because 1 bits stand for the background in a
      // monochrome pattern.
      a.set_u32(pb::kFgColor, bk);
      a.set_u32(pb::kBgColor, text);
      b.kind = BrushKind::Mono;
      b.force_opaque = true;
      read_rows(b, style == pb::kStylePattern ? pb::kMonoRows : pb::kMaskRows);
      b.fg = bk;
      b.bg = text;
    } else {
      b.kind = BrushKind::Colour;
      read_pattern(b);
    }
  }
  return b;
}

// The range is widened left to a multiple of 8, negative columns included: 13 to 30 gives base_ 8
// and 22 pixels a row, -3 gives base_ -8. x_end must not lie below base_. Another PatternRows on
// the same slot overwrites or moves these rows, so two in use at once need different slots.
template <int Bits>
PatternRows<Bits>::PatternRows(BlitState& st, const ColourBrush& b, int32_t x_begin, int32_t x_end,
                               BlitState::Row slot)
    : base_(x_begin - (x_begin & 7)), stride_(size_t(x_end - base_)) {
  rows_ = st.row(slot, 8 * stride_ * kBytes);
  // Eight pixels of each row (base_ is a multiple of 8), then the row doubled up to its length.
  const size_t first = stride_ < 8 ? stride_ : 8;
  for (int32_t y = 0; y < 8; ++y) {
    uint8_t* row = rows_ + size_t(y) * stride_ * kBytes;
    for (size_t i = 0; i < first; ++i) {
      const uint32_t px = b.pixel(int32_t(i), y);
      std::memcpy(row + i * kBytes, &px, kBytes);
    }
    // With 22 pixels, 8 are copied to make 16, then the last 6. Each copy starts at a multiple of
    // 8, which keeps the pattern's phase, and is no longer than what is done, so the ranges do not
    // overlap.
    for (size_t done = first; done < stride_; done *= 2)
      std::memcpy(row + done * kBytes, row, (done < stride_ - done ? done : stride_ - done) * kBytes);
  }
}

// The templates are defined in this source, so each depth that other sources use is instantiated
// here.
template std::optional<ColourBrush> ReadColourBrush<8>(sim::Machine&, sim::FarPtr16, const DrawMode&, bool);
template std::optional<ColourBrush> ReadColourBrush<16>(sim::Machine&, sim::FarPtr16, const DrawMode&, bool);
template std::optional<ColourBrush> ReadColourBrush<32>(sim::Machine&, sim::FarPtr16, const DrawMode&, bool);
template class PatternRows<8>;
template class PatternRows<16>;
template class PatternRows<32>;

}  // namespace kz::gen1
