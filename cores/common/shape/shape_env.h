// What the shape geometry shared by both generations works with: the machine, the decoded call
// (OutputState), the host scratch buffer and the generation's own drawing behind a small
// interface (ShapeGeneration). The geometry never reads the host's frame; it reads OutputState,
// builds span lists and point lists in the scratch buffer and hands them to the generation.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "cores/common/shape/output_state.h"
#include "cores/common/shape/output_tables.h"
#include "sim/machine/far_ptr.h"
#include "sim/machine/machine.h"

namespace kz::core::shape {

struct Point {
  int32_t x = 0, y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

// What differs between the generations.
class ShapeGeneration {
 public:
  virtual ~ShapeGeneration() = default;
  // SpanCallback: fills the span list whose flat address SpanFrame+0x1A holds with the brush of
  // the call, clipped to the list's clip rectangle. The handlers do not look at its result.
  virtual void FillSpans() = 0;
  // PenCallback: draws the polyline that OutputState's point list and count describe with its
  // pen; a slot result.
  virtual uint32_t Pen() = 0;
  // OutputRectangle's interior: one rectangle that the caller has clipped.
  virtual void FillRect(int32_t x, int32_t y, int32_t width, int32_t height) = 0;
  // The polyline rows of the handler table (HwPolyline, SwPolyline).
  virtual uint32_t Polyline(ShapeRoutine which) = 0;
  // How many further spans a scan batch holds before it flushes them.
  virtual uint32_t SegmentLimit() const = 0;
  // The scratch brush filled with the pen colour: its flags byte before the monochrome bit, and
  // whether its private byte (+0x96) is cleared.
  virtual uint8_t ScratchBrushFlags() const = 0;
  virtual bool ClearsScratchBrushPrivate() const = 0;
  // Runs between an ellipse's interior and its outline drawn as spans.
  virtual void AfterEllipseInterior() {}
  // The chip's polygon object: whether this call may fill a convex polygon there (the
  // destination, background mode and brush allow it), and the filling itself, given the
  // polygon's vertices; false when the polygon is to be scan converted after all.
  virtual bool ChipPolygonEligible() { return false; }
  virtual bool ChipPolygon(const std::vector<Point>& /*pts*/) { return false; }
};

// The host records the geometry reaches, fixed per core.
struct ShapeRecords {
  uint32_t scratch = 0;          // flat address of the host scratch buffer
  uint16_t scratch_sel = 0;      // its selector; the buffer starts at offset 0
  uint32_t shared = 0;           // HostSharedBlock (ScratchUseMark)
  uint32_t scratch_brush = 0;    // the scratch brush, 16:16
  uint32_t pixel_mask = 0;       // PixelMask
};

class ShapeEnv {
 public:
  ShapeEnv(sim::Machine& m, OutputState& st, ShapeGeneration& gen, const ShapeRecords& rec)
      : m(m), st(st), gen(gen), rec(rec) {}

  sim::Machine& m;
  OutputState& st;
  ShapeGeneration& gen;
  ShapeRecords rec;

  sim::LinearMemory& mem() const { return m.mem; }

  uint8_t mark() const;
  void set_mark(uint8_t v) const;

  // The scratch buffer: flat address and 16:16 pointer of an offset.
  uint32_t scratch(uint32_t off) const { return rec.scratch + off; }
  uint32_t scratch_far(uint32_t off) const { return sim::FarPtr16{uint16_t(off), rec.scratch_sel}.dword(); }

  // The linear address of `bytes` bytes of a 16:16 record, when its selector is readable (and
  // writable when asked) and covers them.
  std::optional<uint32_t> record(uint32_t far16, uint32_t bytes, bool write = false) const;
  // Point i of OutputState's list (the dispatch has checked the list's bytes).
  Point point(int i) const;
  // Points OutputState at a list of n points in the scratch buffer at `off`.
  void use_scratch_points(uint32_t off, int n);
  void put_point(uint32_t off, int i, Point p) const;

  // The DRAWMODE's bkMode word; writes are skipped when the record is not writable.
  void write_bk_mode(uint16_t word) const;
  // The DRAWMODE's bkMode with SpanListFlag set and TransparentBltFlag cleared, for a span list
  // handed over; and the DRAWMODE's own word back.
  void announce_span_list() const { write_bk_mode(uint16_t((st.host_bk_mode & 0xFFF3) | 8)); }
  // The DRAWMODE's bkMode for a plain rectangle handed over (OutputRectangle's SpanFrame): both
  // flags cleared, SpanListFlag too, which a host's bkMode may carry; the entry would otherwise
  // take the frame's lpSrcDev, which no rectangle writes, for a span list.
  void announce_rectangle() const { write_bk_mode(uint16_t(st.host_bk_mode & 0xFFF3)); }
  void restore_bk_mode() const { write_bk_mode(st.host_bk_mode); }
  // SpanFrame's lpSrcDev := the flat address of a span list.
  void set_span_list(uint32_t flat) const;
  // Fills the scratch brush as a solid brush of the pen colour and points SpanFrame's brush
  // and OutputState's at it.
  void use_pen_brush();
};

// Runs one handler row's routine; a row without a routine answers -1.
uint32_t RunShapeRoutine(ShapeEnv& env, ShapeRoutine r);

// The shared handlers.
uint32_t OutputBeginScan(ShapeEnv& env);
uint32_t OutputEndScan(ShapeEnv& env);
uint32_t OutputScanlines(ShapeEnv& env);
uint32_t OutputScanlineList(ShapeEnv& env);
uint32_t OutputRectangle(ShapeEnv& env);

}  // namespace kz::core::shape
