// The second generation's scaling objects: as the first generation's (gen1_stretch.h, which
// holds the sampling), with these readings of their methods. Each object is created by the
// set-up stream and links the objects it draws through: 0x188 the pattern, 0x18C the raster
// operation, 0x198 the surfaces object 0x1F00, whose destination it draws onto (gen1_raster.h);
// the clip object 0x1060 is not linked, so only the object's own clip and the destination's
// memory context cut what it draws.
//
// The buffer-path objects 0x1800, 0x1A00 and 0x1A80 (bound on subchannel 7):
// - 0x180 the notifier context, 0x184 the memory context the rows are read from (the staging
//   buffer, whose two halves lie at offsets 0 and 0x7E00);
// - 0x300 the data format: 7 two 5-6-5 pixels a dword, 2 two 5-5-5 pixels a dword (the left one
//   in the low half), 4 one 0x00RRGGBB pixel a dword (the top byte ignored);
// - 0x308 clip point, 0x30C clip size (X and the width in the low half); 0x310 destination point,
//   0x314 destination size; 0x318 horizontal step, 0x31C vertical step (12.20 source pixels per
//   destination pixel);
// - 0x400 source size (width in pixels, rows in the high half), 0x404 the source pitch in bytes in
//   the low half and 0x0101 in the high half (rows one after another, as the cores write it; any
//   other high half is a fault), 0x408 the offset of the first row in the context; writing 0x40C
//   (the phases: horizontal in bits 0-3, vertical in bits 16-19, in 1/16 of a source pixel) draws
//   the batch, reading its rows by DMA through the ring's queue: a processor write into them
//   before the chip has read past the kick fails.
//
// The command-path objects 0x1B00, 0x1C00 and 0x1C80:
// - 0x300 the data format: 1 two 5-6-5 pixels a dword, 3 two 5-5-5 pixels a dword, 5 one
//   0x00RRGGBB pixel a dword, or four palette indices a dword (the left one in the low byte) onto
//   an 8-bit destination;
// - 0x304 source size, 0x308 horizontal factor, 0x30C vertical factor (12.20 destination pixels
//   per source pixel), 0x310 clip point, 0x314 clip size, 0x318 the destination point in 12.4
//   (begins an image); data dwords to methods 0x400 up to 0x1FFC (a burst's dwords go to
//   consecutive methods, so a long one reaches far above 0x400) are the image's rows in order,
//   each row taking whole dwords; one row may come in any number of bursts.
// A pixel of a colour format drawn onto a surface of another is converted as ConvertPixel says.
#pragma once

#include <cstdint>

#include "sim/chip/gen1_stretch.h"

namespace kz::sim {

inline constexpr uint32_t kRingStretchBuffer = 0x1800, kRingStretchBuffer32 = 0x1A00,
                          kRingStretchBuffer555 = 0x1A80;
inline constexpr uint32_t kRingStretchCommand = 0x1B00, kRingStretchCommand32 = 0x1C00,
                          kRingStretchCommand555 = 0x1C80;

const ScalingDialect& SecondGenerationScaling();
// Registers the six objects' models with a second-generation engine.
void AddRingScalingModels(GraphicsEngine& e);

}  // namespace kz::sim
