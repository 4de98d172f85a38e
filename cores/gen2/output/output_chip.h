// What the second generation's Output writes to the chip: the subchannels and objects it uses, the
// decoding of the background mode and of the brush, and the two ROP2 tables.
#pragma once

#include <array>
#include <cstdint>

#include "cores/common/records/pbrush.h"

namespace kz::gen2 {

// Subchannels and the objects on them.
inline constexpr uint8_t kClipSub = 0, kRopSub = 1, kSurfaceSub = 2, kRectSub = 3, kPatternSub = 6,
                         kPolygonSub = 7;
inline constexpr uint32_t kSurfacesObject = 0x1F00, kLineObject = 0x1100, kPolygonObject = 0x1500;
inline constexpr uint32_t kChipWidth = 2048;  // the default clip's width
// The pattern object's kinds (0x30C).
inline constexpr uint32_t kMonochromeKind = 1, kColourKind = 2;

// Brush styles after decoding: the host's 0 (solid), 1 (hollow) and 2 (hatched), and these.
inline constexpr uint16_t kStyleColourBrush = 9;
inline constexpr uint16_t kStyleMonoPattern = 10;  // drawn in the DRAWMODE's colours

// The saved bkMode: OPAQUE (2) stays, anything else is TRANSPARENT (1).
constexpr uint16_t NormalBkMode(uint16_t word) { return word == 2 ? 2 : 1; }

// A brush's style word and flags byte as the fills read them: a style-0 brush that is not one solid
// colour is a colour brush; a style-3 brush is a monochrome pattern when its flags say so, else a
// colour brush; other styles stay.
constexpr uint16_t DecodeBrushStyle(uint16_t style, uint8_t flags) {
  namespace pb = core::pbrush;
  if (style == pb::kStyleSolid) return (flags & pb::kSolid) ? pb::kStyleSolid : kStyleColourBrush;
  if (style == pb::kStylePattern) return (flags & pb::kMonoPattern) ? kStyleMonoPattern : kStyleColourBrush;
  return style;
}
// Whether the fills set a decoded style up (the others are refused).
constexpr bool HasBrushSetUp(uint16_t style) {
  namespace pb = core::pbrush;
  return style == pb::kStyleSolid || style == pb::kStyleHollow || style == pb::kStyleHatched ||
         style == kStyleColourBrush || style == kStyleMonoPattern;
}

// Rop2ToRop3Src and Rop2ToRop3Pat, indexed by the ROP2 code (entry 0 is 0): the ROP3 code with
// the pen (or the fill colour) as the source operand, and with it as the pattern operand.
inline constexpr std::array<uint16_t, 17> kRop2ToRop3Src = {
    0x00, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF,
};
inline constexpr std::array<uint16_t, 17> kRop2ToRop3Pat = {
    0x00, 0x00, 0x05, 0x0A, 0x0F, 0x50, 0x55, 0x5A, 0x5F, 0xA0, 0xA5, 0xAA, 0xAF, 0xF0, 0xF5, 0xFA, 0xFF,
};

}  // namespace kz::gen2
