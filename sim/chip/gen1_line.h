// The line object of the first generation's engine (0x1100, bound to subchannel 2 by the cores
// that draw lines or single pixels): polylines of one or more colours, each segment drawn from
// its first point up to, not including, its last, into the destination surface (0x1F00) under
// the raster operation, the line's colour being the source operand (drawn as it is).
//
// 0x304 the colour; 0x400 the first point and 0x404 the next, whose write draws the segment
// between them; each write to a continuation method 0x500 to 0x5FC draws on from the last point
// to the point written, in the colour of 0x304; 0x600, 0x608 and 0x610 set the colour of the
// segment that a write to 0x604, 0x60C, respectively 0x614, then draws on from the last point. Points have X in
// the low half. Only horizontal and vertical segments are modelled (a one-pixel line is a
// horizontal segment of length 1); any other is a fault.
#pragma once

#include <cstdint>

#include "sim/chip/gen1_engine.h"

namespace kz::sim {

inline constexpr uint32_t kLineHandle = 0x1100;

class LineModel : public ObjectModel {
 public:
  void created(Gen1Engine&, uint32_t) override { last_ = 0; }
  void method(Gen1Engine& engine, uint32_t handle, uint16_t method, uint32_t value) override;
  uint32_t segments() const { return segments_; }  // segments drawn (for tests)

 private:
  void segment(Gen1Engine& e, uint32_t from, uint32_t to, uint32_t colour);

  uint32_t last_ = 0;  // the point the line stands at
  uint32_t segments_ = 0;
};

}  // namespace kz::sim
