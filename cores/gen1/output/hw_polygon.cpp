// The chip path of polygons in the first generation: a convex polygon on the screen or on a
// device bitmap filled by the polygon object (0x1500 on subchannel 7), as one triangle or as the
// strip of triangles between the two chains that run down from its top, with the brush as a
// solid colour or through the pattern object.
#include "cores/common/records/drawmode.h"
#include "cores/common/records/pbrush.h"
#include "cores/common/shape/line_style.h"
#include "cores/common/shape/polygon.h"
#include "cores/gen1/fifo.h"
#include "cores/gen1/hwblit/hw_build.h"
#include "cores/gen1/hwblit/hw_call.h"
#include "cores/gen1/output/output.h"
#include "cores/gen1/rop/rop_tables.h"

namespace kz::gen1 {

namespace sh = core::shape;
namespace pb = core::pbrush;

namespace {
constexpr uint32_t kPolygonObject = 0x1500;
constexpr uint8_t kPolygonSub = 7;
}  // namespace

template <int Bits>
bool HwPolygonEligible(BlitEnv& env, sh::ShapeEnv& shape) {
  const sh::OutputState& st = shape.st;
  if (st.processor_pen || (st.bk_mode & 4)) return false;
  const std::optional<uint32_t> b = shape.record(st.brush, pb::size(BlitTraits<Bits>::kBytes));
  if (!b) return false;
  const uint8_t flags = env.mem().read8(*b + pb::kFlags);
  return st.brush_style == pb::kStyleSolid || st.brush_style == pb::kStyleHatched ||
         (st.brush_style == pb::kStylePattern && (flags & pb::kMonoPattern));
}

template <int Bits>
bool HwPolygon(BlitEnv& env, sh::ShapeEnv& shape, const std::vector<sh::Point>& pts) {
  using Build = HwBuild<Bits>;
  using T = BlitTraits<Bits>;
  sh::OutputState& st = shape.st;
  sim::LinearMemory& mem = env.mem();
  const uint16_t rop2 = st.rop2;
  // Under a raster operation that a pixel drawn twice would show, only a pure zig-zag strip
  // (every triangle after the first sharing the last two vertices) goes to the chip.
  if (pts.size() > 3 && rop2 != sh::kR2CopyPen && rop2 != sh::kR2Black && rop2 != sh::kR2White &&
      !sh::WalkTriangleStrip(pts, [](const sh::StripStep&) {}))
    return false;

  const uint32_t brush = *shape.record(st.brush, pb::size(T::kBytes));
  const uint8_t flags = mem.read8(brush + pb::kFlags);
  Translator tr;
  if constexpr (Build::kTranslates) {
    if (!st.vram) tr = ReadTranslator<Bits>(env);
  }
  Fifo f(env.m(), env.glue.hw_info_block(), env.st.fence_word);
  if (st.vram) {
    f.wait_for_room(8, kSurfaceSub);
    f.write(kSurfaceSub, 0x308, st.dest_pitch);
    f.write(kSurfaceSub, 0x30C, st.dest_offset);
  }
  if (st.clip_state != 0 && !st.clip_loaded) {
    f.wait_for_room(8, kClipSub);
    f.write(kClipSub, 0x300, XY(st.clip_left, st.clip_top));
    f.write(kClipSub, 0x304, XY(st.clip_right - st.clip_left, st.clip_bottom - st.clip_top));
    st.clip_state = 2;
    st.clip_loaded = true;
  }
  const core::RecordView hw = env.hw();
  if (hw.u32(hwinfo::kSubch7Handle) != kPolygonObject) {
    f.wait_for_room(4, kPolygonSub);
    f.bind(kPolygonSub, kPolygonObject);
    hw.set_u32(hwinfo::kSubch7Handle, kPolygonObject);
  }

  if (st.brush_style == pb::kStyleSolid || (flags & pb::kMonoSolid)) {
    f.wait_for_room(8, kRopSub);
    f.write(kRopSub, 0x300, Rop2ToRop3Src(rop2));
    f.write(kPolygonSub, 0x304, tr.colour(mem.read32(brush + pb::kColourPattern)));
  } else {
    // The pattern object: a hatch in its own colours, a monochrome pattern in the drawing
    // mode's (1 bits the background colour, 0 bits the text colour).
    const bool hatch = st.brush_style == pb::kStyleHatched;
    const uint32_t rows = hatch ? pb::kMaskRows : pb::kMonoRows;
    auto row_bytes = [&](uint32_t first) {
      uint32_t v = 0;
      for (uint32_t i = 0; i < 4; ++i) v |= uint32_t(mem.read8(brush + rows + 4 * (first + i))) << (8 * i);
      return v;
    };
    uint32_t one, zero;
    bool zero_drawn = sh::Opaque(st.bk_mode);
    if (hatch) {
      one = mem.read32(brush + pb::kFgColor);
      zero = mem.read32(brush + pb::kBgColor);
    } else {
      const std::optional<uint32_t> dm = shape.record(st.draw_mode, core::drawmode::kSize);
      const uint32_t text = dm ? mem.read32(*dm + core::drawmode::kTextColor) & T::kPixelMask : 0;
      one = st.bk_color;
      zero = text;
      if (flags & pb::kSolid) one = zero = mem.read8(brush + pb::kMonoRows) ? st.bk_color : text;
      zero_drawn = true;
    }
    f.wait_for_room(32, kPatternSub);
    f.write(kRopSub, 0x300, Rop2ToRop3Pat[rop2 - 1]);
    f.write(kPatternSub, 0x308, 0);
    f.write(kPatternSub, 0x318, row_bytes(0));
    f.write(kPatternSub, 0x31C, row_bytes(4));
    f.write(kPatternSub, 0x314, tr.colour(one) | Build::kMark);
    f.write(kPatternSub, 0x310, zero_drawn ? tr.colour(zero) | Build::kMark : 0);
    f.write(kPolygonSub, 0x304, 0);
  }

  auto vertex = [](sh::Point p) { return sh::PackPoint(p); };
  if (pts.size() == 3) {
    f.wait_for_room(12, kPolygonSub);
    f.write(kPolygonSub, 0x310, vertex(pts[0]));
    f.write(kPolygonSub, 0x314, vertex(pts[1]));
    f.write(kPolygonSub, 0x318, vertex(pts[2]));
  } else {
    sh::WalkTriangleStrip(pts, [&](const sh::StripStep& s) {
      if (s.whole) {
        f.wait_for_room(12, kPolygonSub);
        f.write(kPolygonSub, 0x310, vertex(s.a));
        f.write(kPolygonSub, 0x314, vertex(s.b));
        f.write(kPolygonSub, 0x318, vertex(s.c));
      } else {
        f.wait_for_room(4, kPolygonSub);
        f.write(kPolygonSub, 0x400, vertex(s.c));
      }
    });
  }
  f.wait_for_room(4, kPatternSub);
  f.write(kPatternSub, 0x310, Build::kMark);
  return true;
}

#define KZ_INSTANTIATE(Bits)                                         \
  template bool HwPolygonEligible<Bits>(BlitEnv&, sh::ShapeEnv&); \
  template bool HwPolygon<Bits>(BlitEnv&, sh::ShapeEnv&, const std::vector<sh::Point>&);
KZ_INSTANTIATE(8)
KZ_INSTANTIATE(16)
KZ_INSTANTIATE(32)
#undef KZ_INSTANTIATE

}  // namespace kz::gen1
