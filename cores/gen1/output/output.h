// Output (slot 33) of the first generation: OutputDispatch decodes the host's frame into the
// core's OutputState, builds SpanFrame, and runs one handler of the shared shape geometry, which
// reaches this generation's drawing through Gen1Shapes: interiors through a far call into the
// core's own BitBlt entries (slot 6 for the chip, 10 for colour memory bitmaps, 32 for 1-bit
// ones) and outlines through HwPolyline (the chip's line object) or SwPolyline (the processor).
#pragma once

#include <cstdint>

#include "cores/common/shape/shape_env.h"
#include "cores/gen1/blit/blit_env.h"

namespace kz::gen1 {

template <int Bits>
class Gen1Shapes final : public core::shape::ShapeGeneration {
 public:
  Gen1Shapes(BlitEnv& env, core::shape::OutputState& st);

  // Slot 33.
  uint32_t Dispatch();

  void FillSpans() override;
  uint32_t Pen() override;
  void FillRect(int32_t x, int32_t y, int32_t width, int32_t height) override;
  uint32_t Polyline(core::shape::ShapeRoutine which) override;
  uint32_t SegmentLimit() const override { return 5100; }
  uint8_t ScratchBrushFlags() const override { return 0x21; }
  bool ClearsScratchBrushPrivate() const override { return true; }
  bool ChipPolygonEligible() override;
  bool ChipPolygon(const std::vector<core::shape::Point>& pts) override;

  core::shape::ShapeEnv& shape() { return shape_; }

 private:
  // What the full set-up decided: refused with nothing changed (untouched), or taken, with the
  // handler to run or a result of its own.
  struct Decoded {
    bool untouched;
    uint32_t result;
    bool run;
  };
  Decoded Decode(uint32_t frame, uint16_t style);
  void Restore();
  uint32_t CallSpanSlot();

  BlitEnv& env_;
  core::shape::OutputState& st_;
  core::shape::ShapeEnv shape_;
};

// The outline drawers (OutputHandlerTable rows 0 and 11, and the PenCallback).
template <int Bits>
uint32_t HwPolyline(BlitEnv& env, core::shape::ShapeEnv& shape);
template <int Bits>
uint32_t SwPolyline(BlitEnv& env, core::shape::ShapeEnv& shape);

// The chip path of polygons: whether the call's destination, background mode and brush allow
// the polygon object, and the filling of a convex polygon there (false: scan convert it).
template <int Bits>
bool HwPolygonEligible(BlitEnv& env, core::shape::ShapeEnv& shape);
template <int Bits>
bool HwPolygon(BlitEnv& env, core::shape::ShapeEnv& shape, const std::vector<core::shape::Point>& pts);

}  // namespace kz::gen1
