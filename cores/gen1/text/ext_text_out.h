// Slot 14, HwExtTextOut: text drawn by the chip's colour expansion on subchannel 5 (gen1 object
// 0x1400, and 0x1900 for the blended option), on the screen or on a device bitmap in video memory.
// The glyph bitmaps are streamed from host memory as monochrome data in the text colour under
// the clip rectangle; two glyph sources are served: the platform's FONTINFO fonts and the host's
// own glyph sets (option 0x0200).
//
// Results: 1 done (also when nothing needed drawing); -1 for option 0x0200 with a glyph set that
// lacks the usable flag, for a negative character count and for a destination that is neither
// the screen nor a device bitmap in video memory; 0 when the frame, clip rectangle, DRAWMODE,
// string, width array, font or a glyph the string uses is not readable where its pointer says,
// checked before anything is written. Glyph indices outside the font or set draw nothing, and
// the pen still advances.
#pragma once

#include <cstdint>
#include <vector>

#include "cores/common/entry_glue.h"

namespace kz::gen1 {

// What text output keeps from call to call: FONTINFO's width table (words per glyph for widths
// 1-8, 9-16, 17-24 and 25-32), computed for the height it was last computed for, and the glyph
// list of one call.
struct TextState {
  uint32_t width_words[4] = {};
  uint32_t width_height = 0;

  struct Glyph {
    bool drawn = false;       // false: outside the font (skipped)
    uint32_t bits = 0;        // linear address of the glyph's bits
    uint32_t bytes = 0;       // bytes of bits that the font holds there
    uint32_t words = 0;       // dwords sent
    int32_t width = 0, height = 0, x_offset = 0, y_offset = 0;
    int32_t advance = 0;
    bool host_form_wide = false;  // host glyph sets: a wide record
    uint32_t bit_count = 0;       // host glyph sets: the record's number of bits
  };
  std::vector<Glyph> glyphs;
};

template <int Bits>
uint32_t HwExtTextOut(core::CoreGlue& glue, TextState& st, sim::Regs& r);

}  // namespace kz::gen1
