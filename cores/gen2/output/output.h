// Output (slot 33) of the second generation: OutputDispatch decodes the host's frame into the
// core's OutputState and runs one handler of the shared shape geometry on the screen or on a
// device bitmap in video memory (every other destination is the host's to draw), all through the
// command ring in its cached form. The geometry reaches this generation's drawing through
// Gen2Shapes: interiors through HwFillSpans and HwFillRect (the rectangle object, with the brush
// in the raster-operation and pattern objects), outlines through HwPolyline (the line object) and
// convex polygons through the polygon object's triangles.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "cores/common/shape/shape_env.h"
#include "cores/gen2/core.h"
#include "cores/gen2/ring.h"

namespace kz::gen2 {

template <int Bits>
class Gen2Shapes final : public core::shape::ShapeGeneration {
 public:
  Gen2Shapes(Core<Bits>& core, sim::Regs& r, core::shape::OutputState& st);

  // Slot 33.
  uint32_t Dispatch();

  // SpanCallback: HwFillSpans.
  void FillSpans() override;
  // PenCallback and row 0: HwPolyline.
  uint32_t Pen() override { return HwPolyline(); }
  uint32_t Polyline(core::shape::ShapeRoutine) override { return HwPolyline(); }
  // OutputRectangle's interior: HwFillRect.
  void FillRect(int32_t x, int32_t y, int32_t width, int32_t height) override;
  uint32_t SegmentLimit() const override { return 5101; }
  uint8_t ScratchBrushFlags() const override { return 0x01; }
  bool ClearsScratchBrushPrivate() const override { return false; }
  void AfterEllipseInterior() override { OutputFinish(); }
  bool ChipPolygonEligible() override;
  bool ChipPolygon(const std::vector<core::shape::Point>& pts) override;

  uint32_t HwPolyline();
  // Puts the pattern object back after the fills of a call.
  void OutputFinish();

 private:
  struct Decoded {
    bool untouched;
    uint32_t result;
    bool run;
  };
  Decoded Decode(uint32_t frame, uint16_t style);
  void Restore();

  // The ring of the call in its cached form (made when the handler starts).
  CachedRing& ring() { return *ring_; }
  uint32_t pixel_mask() const { return core_.engine().pixel_mask; }
  uint32_t mark() const { return core_.engine().opaque_mark; }
  // The 8-bit build's translation of colours, when the destination is the screen and the host
  // has it on: the 16-bit entry of the colour's low byte; otherwise the colour itself.
  bool translating() const;
  uint32_t translate(uint32_t colour) const;
  // The destination's pitch and offset into the surfaces object, once per call.
  void load_surfaces();
  // The chip's clip from OutputState, once per call.
  void load_clip();
  // The brush into the raster-operation and pattern objects, for the fills and the polygon
  // object; `fill_colour` receives the colour a solid brush draws (0 for the others). With
  // `kick_after_kind` a colour brush's kind burst is published before its pixels.
  void write_brush(uint32_t& fill_colour, bool kick_after_kind);
  // The first fill of a call.
  void set_up_brush(uint32_t& fill_colour, bool kick_after_kind);

  Core<Bits>& core_;
  sim::Regs& r_;
  core::shape::OutputState& st_;
  core::shape::ShapeEnv shape_;
  std::optional<CachedRing> ring_;
  // What the brush set-up of this call left in the rectangle object: its span clip and colour,
  // its rectangle colour.
  bool span_colour_sent_ = false, rect_colour_sent_ = false;
  uint32_t fill_colour_ = 0;
  bool colour_pattern_loaded_ = false;
};

// Slot 33 of a core.
template <int Bits>
uint32_t OutputDispatch(Core<Bits>& core, sim::Regs& r);

}  // namespace kz::gen2
