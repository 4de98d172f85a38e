// The records the host passes to Output besides bitmaps and brushes, each in a block of its own
// as the host's graphics layer keeps them: a physical pen, a list of points (or of span
// records), a clip rectangle and a drawing mode with its ROP2 code.
#pragma once

#include <cstdint>
#include <vector>

#include "sim/host/host_driver.h"

namespace kz::sim {

struct PenFields {
  uint16_t style = 0;  // PS_SOLID 0 to PS_INSIDEFRAME 6
  uint32_t colour = 0;
};
// Each maker gives the record's 16:16 pointer (null when the host is out of memory) and, when
// asked, the block that holds it, for the caller to free.
FarPtr16 make_pen(HostDriver& host, const PenFields& p, HostMemory::Block* block = nullptr);

// A block holding these 16-bit words (points are pairs x, y).
FarPtr16 make_words(HostDriver& host, const std::vector<int16_t>& words, HostMemory::Block* block = nullptr);
// A RECT: left, top, right, bottom.
FarPtr16 make_rect(HostDriver& host, int16_t left, int16_t top, int16_t right, int16_t bottom,
                   HostMemory::Block* block = nullptr);
// A DRAWMODE with this ROP2 code, bkMode word and colours.
FarPtr16 make_rop2_drawmode(HostDriver& host, uint16_t rop2, uint16_t bk_mode, uint32_t bk, uint32_t text,
                            HostMemory::Block* block = nullptr);

// The arguments of Output in declaration order.
struct OutputArgs {
  uint32_t dest = 0;  // 16:16 header
  uint16_t style = 0;
  int16_t count = 0;
  FarPtr16 points, pen, brush, draw_mode, clip;
};
uint32_t call_output(HostDriver& host, const OutputArgs& a);

}  // namespace kz::sim
