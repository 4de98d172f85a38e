// The polygon object of the second generation's engine (0x1500, on subchannel 7 through the
// subchannel-7 rebinding) takes the first generation's methods with their meaning, and is its
// model (gen1_polygon.h): 0x304 the colour (the source operand), 0x310 and 0x314 a triangle's
// first two vertices and 0x318 its third, whose write draws the triangle, 0x400 a vertex that
// draws the triangle of the last two vertices and itself (the strip continues; one before any
// whole triangle is a fault). Vertices have X in the low half; a triangle's pixels are those of
// gen1_polygon.h, so a strip fills exactly what the scan conversion of its outline fills.
// It draws into the second generation's surfaces object under its clip and raster operation
// (gen1_raster.h), a patterned brush through the pattern object's monochrome or colour pattern
// (gen2_pattern.h).
#pragma once

#include "sim/chip/gen1_polygon.h"

namespace kz::sim {

using PolygonModel2 = PolygonModel;

}  // namespace kz::sim
