#include "sim/chip/gen1_blit.h"

#include <vector>

#include "sim/chip/gen1_raster.h"

namespace kz::sim {

namespace {
constexpr uint16_t kSourcePoint = 0x300, kDestPoint = 0x304, kSize = 0x308;
}  // namespace

void BlitModel::method(Gen1Engine& e, uint32_t handle, uint16_t method, uint32_t value) {
  if (method != kSize) return;
  ++blits_;
  const int32_t w = Lo(value), h = Hi(value);
  if (w <= 0 || h <= 0) return;
  const Raster r(e);
  const std::optional<SurfaceView> src = SurfaceView::Of(e, kSourceSurfaceHandle);
  if (!r.drawable() || !src) return;
  const uint32_t sp = e.value(handle, kSourcePoint), dp = e.value(handle, kDestPoint);
  const int32_t sx = Lo(sp), sy = Hi(sp), dx = Lo(dp), dy = Hi(dp);
  std::vector<uint32_t> copy(size_t(w) * size_t(h));
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) copy[size_t(y) * size_t(w) + size_t(x)] = src->read(sx + x, sy + y);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) r.plot(dx + x, dy + y, copy[size_t(y) * size_t(w) + size_t(x)]);
}

}  // namespace kz::sim
