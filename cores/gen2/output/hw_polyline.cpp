// HwPolyline of the second generation: OutputState's polyline through the line object (0x1100),
// bound on subchannel 2 for the call. A solid pen is the first two points and then continuation
// bursts of 16 points; a styled pen sends every segment by itself through the pattern object, with
// the orientation and phase the shared line-style rules give it. Every burst waits for its room.
#include "cores/common/shape/line_style.h"
#include "cores/gen2/output/output.h"
#include "cores/gen2/output/output_chip.h"

namespace kz::gen2 {

namespace sh = core::shape;

template <int Bits>
uint32_t Gen2Shapes<Bits>::HwPolyline() {
  if (st_.pen_style == sh::kPenNull || st_.count < 2) return 1;
  uint32_t pen = st_.pen_color, bk = st_.bk_color;
  const bool tr = translating();
  if (tr) pen = translate(pen), bk = translate(bk);
  OutputFinish();
  CachedRing& w = ring();
  w.wait_for_room(2000);
  load_clip();
  load_surfaces();
  w.bind(kSurfaceSub, kLineObject);
  st_.surface_rebound = true;
  w.kick();

  const int n = st_.count;
  if (sh::DrawsSolid(st_.pen_style, st_.bk_mode, st_.rop2)) {
    w.write(kRopSub, 0x300, kRop2ToRop3Src[st_.rop2]);
    w.write(kSurfaceSub, 0x304, pen);
    const uint32_t first[] = {sh::PackPoint(shape_.point(0)), sh::PackPoint(shape_.point(1))};
    w.burst(kSurfaceSub, 0x400, first, 2);
    w.kick();
    // The further points as continuations: bursts of 16, then the rest.
    uint32_t d[16];
    for (int i = 2; i < n;) {
      const int k = n - i >= 16 ? 16 : n - i;
      for (int j = 0; j < k; ++j) d[j] = sh::PackPoint(shape_.point(i + j));
      w.wait_for_room(uint32_t(k) + 1);
      w.burst(kSurfaceSub, 0x500, d, uint32_t(k));
      i += k;
    }
    w.kick();
    return 1;
  }

  const bool opaque = sh::Opaque(st_.bk_mode);
  const uint32_t mk = mark();  // at 8 bits 0xFF00, which covers a translated entry's high byte
  const sh::StyledPen op = sh::StyledPenOperation(st_.rop2, pen, opaque, pixel_mask());
  w.write(kRopSub, 0x300, kRop2ToRop3Pat[op.rop2]);
  const uint32_t colours[] = {kMonochromeKind, opaque ? bk | mk : 0, op.colour | mk};
  w.burst(kPatternSub, 0x30C, colours, 3);
  sh::PlanStyledSegments(shape_, st_.pen_style, [&](const sh::StyledSegment& s) {
    // The segment's bursts: its shape, its pattern, the colour and the two points.
    w.wait_for_room((s.new_shape ? 2 : 0) + (s.new_pattern ? 3 : 0) + 2 + 3);
    if (s.new_shape) w.write(kPatternSub, 0x308, s.shape);
    if (s.new_pattern) {
      const uint32_t p[] = {s.pattern, s.pattern};
      w.burst(kPatternSub, 0x318, p, 2);
    }
    w.write(kSurfaceSub, 0x304, pen);
    const uint32_t pts[] = {sh::PackPoint(s.from), sh::PackPoint(s.to)};
    w.burst(kSurfaceSub, 0x400, pts, 2);
    w.kick();
  });
  w.wait_for_room(2);
  w.write(kPatternSub, 0x310, mark());
  w.kick();
  return 1;
}

template uint32_t Gen2Shapes<8>::HwPolyline();
template uint32_t Gen2Shapes<16>::HwPolyline();
template uint32_t Gen2Shapes<32>::HwPolyline();

}  // namespace kz::gen2
