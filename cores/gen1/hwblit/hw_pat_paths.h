// The ways slot 6 (HwBitBltPat) fills: one rectangle (hw_blit_pat.cpp) or Output's span list
// (hw_span_fill.cpp), each with a solid colour, the pattern object, or a colour pattern streamed
// through the image object.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "cores/gen1/hwblit/hw_brush.h"
#include "cores/gen1/hwblit/hw_span_list.h"

namespace kz::gen1 {

// The list's clip cut to the destination, as the processor's span walk cuts it (an inverted
// clip is empty); false when nothing is left to draw.
template <int Bits>
bool ClipSpanList(const HwCall<Bits>& c, HwSpanList& l);

// The spans, each cut to the list's clip (ClipSpanList first): by the chip for solid colours and
// the pattern object, here for colour patterns, which skip the spans outside it.
template <int Bits>
void FillSpans(HwCall<Bits>& c, const HwBrush<Bits>& b, const HwBrushChoice& ch, const HwSpanList& l);

// The rows of a two-colour brush as an 8-bit host's extended brush aligns them in span lists:
// row r becomes row (r + k) & 7 for the vertical alignment k, and each row byte is rotated right
// by the horizontal alignment.
uint64_t AlignBrushRows(uint64_t rows, uint32_t align_x, uint32_t align_y);

// A colour-pattern row for the image object in bursts of 8, 4 and then 1 to 3 dwords.
inline constexpr std::initializer_list<uint32_t> kBrushRowBursts = {8, 4, 3, 2, 1};

}  // namespace kz::gen1
