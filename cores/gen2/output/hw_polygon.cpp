// The chip path of polygons in the second generation: a convex polygon on the screen or a device
// bitmap filled by the polygon object (0x1500 on subchannel 7), as one triangle or as the strip of
// triangles between the two chains that run down from its top, with any brush the fills set up:
// a solid colour, or the pattern object's monochrome or colour pattern.
#include "cores/common/records/pbrush.h"
#include "cores/common/shape/line_style.h"
#include "cores/common/shape/polygon.h"
#include "cores/gen2/output/output.h"
#include "cores/gen2/output/output_chip.h"

namespace kz::gen2 {

namespace sh = core::shape;
namespace pb = core::pbrush;

template <int Bits>
bool Gen2Shapes<Bits>::ChipPolygonEligible() {
  return st_.style_offset == sh::kHardwareOffset && !(st_.bk_mode & 4);
}

template <int Bits>
bool Gen2Shapes<Bits>::ChipPolygon(const std::vector<sh::Point>& pts) {
  CachedRing& w = ring();
  w.wait_for_room(2000);
  load_surfaces();
  load_clip();
  w.bind7(kPolygonObject);
  w.wait_for_room(20);
  uint32_t fill = 0;
  write_brush(fill, false);
  w.write(kPolygonSub, 0x304, fill);

  // Under a raster operation that a pixel drawn twice would show, only a pure zig-zag strip
  // (every triangle after the first sharing the last two vertices) is drawn here.
  const uint16_t rop2 = st_.rop2;
  const bool drawn = pts.size() == 3 || rop2 == sh::kR2CopyPen || rop2 == sh::kR2Black ||
                     rop2 == sh::kR2White || sh::WalkTriangleStrip(pts, [](const sh::StripStep&) {});
  if (drawn) {
    if (pts.size() == 3) {
      const uint32_t d[] = {sh::PackPoint(pts[0]), sh::PackPoint(pts[1]), sh::PackPoint(pts[2])};
      w.wait_for_room(4);
      w.burst(kPolygonSub, 0x310, d, 3);
    } else {
      // A strip longer than one wait allows waits for every triangle.
      sh::WalkTriangleStrip(pts, [&](const sh::StripStep& s) {
        if (s.whole) {
          const uint32_t d[] = {sh::PackPoint(s.a), sh::PackPoint(s.b), sh::PackPoint(s.c)};
          w.wait_for_room(4);
          w.burst(kPolygonSub, 0x310, d, 3);
        } else {
          w.wait_for_room(2);
          w.write(kPolygonSub, 0x400, sh::PackPoint(s.c));
        }
      });
    }
  }
  // The pattern object back as the fills expect it; a later fill of the call sets its brush up
  // again.
  if (st_.brush_style == pb::kStyleHatched && !sh::Opaque(st_.bk_mode)) {
    w.wait_for_room(2);
    w.write(kPatternSub, 0x310, mark());
  }
  if (colour_pattern_loaded_) {
    w.wait_for_room(2);
    w.write(kPatternSub, 0x30C, kMonochromeKind);
    colour_pattern_loaded_ = false;
  }
  w.kick();
  if (st_.pattern_set_up) {
    st_.pattern_set_up = false;
    span_colour_sent_ = rect_colour_sent_ = false;
  }
  return drawn;
}

#define KZ_INSTANTIATE(B)                             \
  template bool Gen2Shapes<B>::ChipPolygonEligible(); \
  template bool Gen2Shapes<B>::ChipPolygon(const std::vector<sh::Point>&);
KZ_INSTANTIATE(8)
KZ_INSTANTIATE(16)
KZ_INSTANTIATE(32)
#undef KZ_INSTANTIATE

}  // namespace kz::gen2
