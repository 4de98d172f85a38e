// HwPolyline: polylines on the screen and on device bitmaps in video memory through the chip's
// line object. A solid pen is one command stream (the first two points, then continuation points
// in bursts); a styled pen sends every segment by itself through the pattern object, with the
// orientation and phase that the shared line-style rules give it.
#include "cores/common/shape/line_style.h"
#include "cores/gen1/fifo.h"
#include "cores/gen1/hwblit/hw_build.h"
#include "cores/gen1/hwblit/hw_call.h"
#include "cores/gen1/output/output.h"
#include "cores/gen1/rop/rop_tables.h"

namespace kz::gen1 {

namespace sh = core::shape;

template <int Bits>
uint32_t HwPolyline(BlitEnv& env, sh::ShapeEnv& shape) {
  using Build = HwBuild<Bits>;
  sh::OutputState& st = shape.st;
  if (st.pen_style == sh::kPenNull) return 1;
  Fifo f(env.m(), env.glue.hw_info_block(), env.st.fence_word);

  if (st.clip_state != 0 && !st.clip_loaded) {
    f.wait_for_room(8, kClipSub);
    f.write(kClipSub, 0x300, XY(st.clip_left, st.clip_top));
    f.write(kClipSub, 0x304, XY(st.clip_right - st.clip_left, st.clip_bottom - st.clip_top));
    st.clip_loaded = true;
  }
  if (st.vram) {
    f.wait_for_room(8, kSurfaceSub);
    f.write(kSurfaceSub, 0x308, st.dest_pitch);
    f.write(kSurfaceSub, 0x30C, st.dest_offset);
  }
  // The line object takes the surface subchannel: the dispatch binds the surface back.
  st.surface_rebound = true;

  uint32_t pen = st.pen_color, bk = st.bk_color;
  if constexpr (Build::kTranslates) {
    if (!st.vram) {
      const Translator tr = ReadTranslator<Bits>(env);
      pen = tr.colour(pen);
      bk = tr.colour(bk);
    }
  }

  const int n = st.count;
  if (sh::DrawsSolid(st.pen_style, st.bk_mode, st.rop2)) {
    f.wait_for_group(40, 20, kSurfaceSub);
    f.bind(kSurfaceSub, kLineObject);
    f.write(kRopSub, 0x300, Rop2ToRop3Src(st.rop2));
    f.write(kSurfaceSub, 0x304, pen);
    f.write(kSurfaceSub, 0x400, sh::PackPoint(shape.point(0)));
    f.write(kSurfaceSub, 0x404, sh::PackPoint(shape.point(1)));
    // The further points as continuations: bursts of 16, then of 4, then the rest.
    int i = 2;
    for (const int burst : {16, 4, 1}) {
      while (n - i >= burst) {
        const int k = burst == 1 ? n - i : burst;
        f.wait_for_room(4 * uint32_t(k), kSurfaceSub);
        for (int j = 0; j < k; ++j) f.write(kSurfaceSub, uint16_t(0x500 + 4 * j), sh::PackPoint(shape.point(i + j)));
        i += k;
      }
    }
    return 1;
  }

  const sh::StyledPen op = sh::StyledPenOperation(st.rop2, pen, sh::Opaque(st.bk_mode), BlitTraits<Bits>::kPixelMask);
  const uint16_t rop2 = op.rop2;
  const uint32_t fg = op.colour;
  f.wait_for_group(40, 16, kSurfaceSub);
  f.bind(kSurfaceSub, kLineObject);
  f.write(kRopSub, 0x300, Rop2ToRop3Pat[rop2 - 1]);
  f.write(kPatternSub, 0x314, fg | Build::kMark);
  f.write(kPatternSub, 0x310, sh::Opaque(st.bk_mode) ? bk | Build::kMark : 0);
  sh::PlanStyledSegments(shape, st.pen_style, [&](const sh::StyledSegment& s) {
    // The wait covers all of the segment's writes.
    const uint32_t need = (s.new_shape ? 4 : 0) + (s.new_pattern ? 8 : 0) + 12;
    if (f.count() < need) f.wait_for_group(64, need, kSurfaceSub);
    else f.wait_for_room(need, kSurfaceSub);
    if (s.new_shape) f.write(kPatternSub, 0x308, s.shape);
    if (s.new_pattern) {
      f.write(kPatternSub, 0x318, s.pattern);
      f.write(kPatternSub, 0x31C, s.pattern);
    }
    f.write(kSurfaceSub, 0x304, pen);
    f.write(kSurfaceSub, 0x400, sh::PackPoint(s.from));
    f.write(kSurfaceSub, 0x404, sh::PackPoint(s.to));
  });
  f.wait_for_room(4, kPatternSub);
  f.write(kPatternSub, 0x310, Build::kMark);
  return 1;
}

template uint32_t HwPolyline<8>(BlitEnv&, sh::ShapeEnv&);
template uint32_t HwPolyline<16>(BlitEnv&, sh::ShapeEnv&);
template uint32_t HwPolyline<32>(BlitEnv&, sh::ShapeEnv&);

}  // namespace kz::gen1
