// The blit object of the first generation's engine (0x1700, bound to subchannel 7 by the cores
// when they need it): copies a rectangle from the source surface (0x1F05) to the destination
// surface (0x1F00) under the raster operation, the source pixel being the source operand.
//
// 0x300 the source's top-left point, 0x304 the destination's, 0x308 the size (X and the width in
// the low half); writing the size copies. The copy behaves as if the whole source rectangle were
// read first, so overlapping rectangles of one surface copy correctly in every direction. Only
// the destination is clipped.
#pragma once

#include <cstdint>

#include "sim/chip/gen1_engine.h"

namespace kz::sim {

inline constexpr uint32_t kBlitHandle = 0x1700;

class BlitModel : public ObjectModel {
 public:
  void method(Gen1Engine& engine, uint32_t handle, uint16_t method, uint32_t value) override;
  uint32_t blits() const { return blits_; }  // copies made (for tests)

 private:
  uint32_t blits_ = 0;
};

}  // namespace kz::sim
