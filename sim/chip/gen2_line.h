// The line object of the second generation's engine (0x1100, bound to subchannel 2 by Output and
// by the run-length DIB transfer) takes the first generation's methods with their meaning, and is
// its model (gen1_line.h): 0x304 the colour, 0x400 the first point, 0x404 the next point (whose
// write draws the segment), 0x500 to 0x5FC continuation points drawn on from the last point in
// the colour of 0x304, and the colour and point pairs 0x600/0x604, 0x608/0x60C, 0x610/0x614.
// Points have X in the low half; the pixels of a segment and its clipping are gen1_line.h's.
// It draws into the second generation's surfaces object under its clip and raster operation
// (gen1_raster.h); a styled pen through the monochrome pattern's shapes 1 (x-major) and 2
// (y-major) of the pattern object (gen2_pattern.h).
#pragma once

#include "sim/chip/gen1_line.h"

namespace kz::sim {

using LineModel2 = LineModel;

}  // namespace kz::sim
