/*
 * Gives the shape handlers their access to host memory: it reads the caller's points, stores
 * generated points and the span list's address, edits the DRAWMODE and the scratch brush, and
 * sends a handler row to its routine. The DRAWMODE and the brush are reached through record(), and
 * when that yields nothing the write is skipped. A handler that builds its own outline calls
 * put_point for each vertex and then use_scratch_points, after which point() reads the scratch
 * list instead of the caller's.
 */
#include "cores/common/shape/shape_env.h"

#include "cores/common/host_access.h"
#include "cores/common/host_shared_block.h"
#include "cores/common/records/bitblt_frame.h"
#include "cores/common/records/drawmode.h"
#include "cores/common/records/pbrush.h"
#include "cores/common/shape/ellipse.h"
#include "cores/common/shape/polygon.h"

namespace kz::core::shape {

uint8_t ShapeEnv::mark() const { return m.mem.read8(rec.shared + hsb::kScratchUseMark); }
void ShapeEnv::set_mark(uint8_t v) const { m.mem.write8(rec.shared + hsb::kScratchUseMark, v); }

std::optional<uint32_t> ShapeEnv::record(uint32_t far16, uint32_t bytes, bool write) const {
  const sim::FarPtr16 p = sim::FarPtr16::from_dword(far16);
  if (p.is_null()) return std::nullopt;
  return Reach(m, p, bytes, write ? sim::Access::Write : sim::Access::Read);
}

Point ShapeEnv::point(int i) const {
  const sim::FarPtr16 p = sim::FarPtr16::from_dword(st.points);
  // A point is two signed 16-bit words, four bytes in all, so with a list at offset 0x100 point 3
  // lies at 0x10C. The caller keeps i below the list's count.
  const uint32_t a = m.desc.linear(p.sel, uint32_t(p.off) + 4 * uint32_t(i), 4, sim::Access::Read);
  return {int16_t(m.mem.read16(a)), int16_t(m.mem.read16(a + 2))};
}

void ShapeEnv::use_scratch_points(uint32_t off, int n) {
  // This replaces the caller's list, so points still needed must be read first, as OutputRectangle
  // does with its two corners.
  st.points = scratch_far(off);
  st.count = int16_t(n);
}

void ShapeEnv::put_point(uint32_t off, int i, Point p) const {
  const uint32_t a = scratch(off) + 4 * uint32_t(i);
  m.mem.write16(a, uint16_t(p.x));
  m.mem.write16(a + 2, uint16_t(p.y));
}

void ShapeEnv::write_bk_mode(uint16_t word) const {
  if (const std::optional<uint32_t> a = record(st.draw_mode, drawmode::kSize, true))
    m.mem.write16(*a + drawmode::kBkMode, word);
}

void ShapeEnv::set_span_list(uint32_t flat) const {
  m.mem.write32(st.span_frame + bitblt_frame::kSrcDev, flat);
}

void ShapeEnv::use_pen_brush() {
  namespace pb = pbrush;
  const std::optional<uint32_t> b = record(rec.scratch_brush, pb::kPrivate + 1, true);
  if (!b) return;
  const uint32_t colour = st.pen_color & rec.pixel_mask;
  uint8_t flags = gen.ScratchBrushFlags();
  // Bits outside the pixel mask do not count: with a mask of 0xFFFF, a pen colour of 0x12340000
  // gives 0 and sets the flag. The colour stored below stays unmasked.
  if (colour == 0 || colour == rec.pixel_mask) flags |= pb::kMonoSolid;
  m.mem.write8(*b + pb::kFlags, flags);
  if (gen.ClearsScratchBrushPrivate()) m.mem.write8(*b + pb::kPrivate, 0);
  m.mem.write32(*b + pb::kColourPattern, st.pen_color);
  m.mem.write16(*b + pb::kStyle, pb::kStyleSolid);
  st.brush = rec.scratch_brush;
  // The style changes together with the brush because handlers test it: OutputRectangle skips the
  // interior when it is hollow.
  st.brush_style = pb::kStyleSolid;
  if (st.span_frame) m.mem.write32(st.span_frame + bitblt_frame::kPBrush, rec.scratch_brush);
}

uint32_t RunShapeRoutine(ShapeEnv& env, ShapeRoutine r) {
  switch (r) {
    case ShapeRoutine::HwPolyline:
    case ShapeRoutine::SwPolyline: return env.gen.Polyline(r);
    case ShapeRoutine::OutputScanlines: return OutputScanlines(env);
    case ShapeRoutine::OutputBeginScan: return OutputBeginScan(env);
    case ShapeRoutine::OutputEndScan: return OutputEndScan(env);
    case ShapeRoutine::OutputRectangle: return OutputRectangle(env);
    case ShapeRoutine::OutputScanlineList: return OutputScanlineList(env);
    case ShapeRoutine::OutputPolygon: return OutputPolygon(env);
    case ShapeRoutine::OutputEllipse: return OutputEllipse(env);
    case ShapeRoutine::OutputArcPieChord: return OutputArcPieChord(env);
    case ShapeRoutine::OutputRoundRect: return OutputRoundRect(env);
    default: return 0xFFFFFFFF;
  }
}

}  // namespace kz::core::shape
