/*
 * Supplies what the shared scaling models need to serve the second generation: one dialect with
 * its context method, pitch check and format decoder, passed to the model of each of the six
 * handles.
 */
#include "sim/chip/ring_stretch.h"

#include <memory>

#include "sim/machine/fault.h"

namespace kz::sim {

namespace {

constexpr PixelFormat k565{2, 0xFFFF, 0, true};
constexpr PixelFormat k555{2, 0x7FFF, 0};
constexpr PixelFormat k888{4, 0x00FFFFFF, 0};
constexpr PixelFormat kIndices{1, 0xFF, 0};

// The two paths number their formats differently, so a value means nothing without its path: 5-6-5
// is 7 on the buffer path and 1 on the command path.
PixelFormat Format(uint32_t v, bool buffer_object, const PixelFormat& dest) {
  if (buffer_object) {
    switch (v) {
      case 7: return k565;
      case 2: return k555;
      case 4: return k888;
      default: break;
    }
  } else {
    switch (v) {
      case 1: return k565;
      case 3: return k555;
      // One value covers two layouts, and the destination decides: one-byte pixels make it
      // indices, wider ones 32-bit colour.
      case 5: return dest.bytes == 1 ? kIndices : k888;
      default: break;
    }
  }
  fault("chip: a %s scaling object has the data format %u, which the engine does not know",
        buffer_object ? "buffer-path" : "command-path", v);
}

}  // namespace

const ScalingDialect& SecondGenerationScaling() {
  static const ScalingDialect d{.context = 0x184,
                                .format = &Format,
                                .pitch_mask = 0xFFFF,
                                .pitch_flags = 0x01010000,
                                .clip_object = false,
                                .data_end = 0x2000};
  return d;
}

void AddRingScalingModels(GraphicsEngine& e) {
  const ScalingDialect& d = SecondGenerationScaling();
  for (uint32_t h : {kRingStretchBuffer, kRingStretchBuffer32, kRingStretchBuffer555})
    e.add_model(h, std::make_unique<StretchBufferModel>(d));
  for (uint32_t h : {kRingStretchCommand, kRingStretchCommand32, kRingStretchCommand555})
    e.add_model(h, std::make_unique<StretchCommandModel>(d));
}

}  // namespace kz::sim
