/*
 * Carries out a rectangle copy when the size is written, taking the two points from the values the
 * engine holds for the object, so both must be written before the size.
 */
#include "sim/chip/gen1_blit.h"

#include <vector>

#include "sim/chip/gen1_raster.h"

namespace kz::sim {

namespace {
constexpr uint16_t kSourcePoint = 0x300, kDestPoint = 0x304, kSize = 0x308;
}  // namespace

void BlitModel::method(Gen1Engine& e, uint32_t handle, uint16_t method, uint32_t value) {
  if (method != kSize) return;
  // Counted before the checks below, so an empty or undrawable copy counts too.
  ++blits_;
  const int32_t w = Lo(value), h = Hi(value);
  if (w <= 0 || h <= 0) return;
  const Raster r(e);
  const std::optional<SurfaceView> src = SurfaceView::Of(e, kSourceSurfaceHandle);
  if (!r.drawable() || !src) return;
  const uint32_t sp = e.value(handle, kSourcePoint), dp = e.value(handle, kDestPoint);
  const int32_t sx = Lo(sp), sy = Hi(sp), dx = Lo(dp), dy = Hi(dp);
  // What is drawn, read whole first, then drawn.
  struct Pixel {
    int32_t x, y;
    uint32_t v;
  };
  std::vector<Pixel> copy;
  r.each(dx, dy, dx + w, dy + h, [&](int32_t x, int32_t y) {
    // The source follows the pixel's distance from the destination corner: with dx 10 and sx 100,
    // x 12 reads 102.
    copy.push_back({x, y, src->read(sx + (x - dx), sy + (y - dy))});
  });
  for (const Pixel& p : copy) r.plot(p.x, p.y, p.v);
}

}  // namespace kz::sim
