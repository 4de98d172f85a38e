// BitBlt of the second generation, slot 8 (HwBitBlt): a rectangle of the screen or of a device
// bitmap in video memory copied onto a 1-bit memory bitmap, a pixel becoming 1 where it has the
// drawing mode's background colour. The raster operation and the brush are not read: every call
// is a copy.
//
// The source is read back through the memory-to-memory copy (0x1020 on subchannel 7) into the
// two BounceBuffer halves of the staging buffer, one half filling while the processor converts
// the other (notifier record 1 tells when a copy has landed), into the temporary 1-bit image at
// the start of HostScratchArea, whose bits are the host scratch buffer; the image is then merged
// into the destination at its bit position. An image larger than the scratch buffer is done in
// bands of lines. The 16- and 8-bit builds read up to half a BounceBuffer half of lines per
// copy, the 32-bit build one line per copy; every build reads its own pixel size.
//
// Results: 1 done, or nothing left after clipping (then nothing is written to the ring); 0 when
// the frame, the drawing mode, the destination or the source cannot be read, when the
// destination is not a 1-bit bitmap or the source not a DIB-engine surface of the build's depth,
// when the source rectangle does not lie in video memory, or when one of its lines does not fit
// a BounceBuffer half.
#pragma once

#include <cstdint>

#include "sim/machine/machine.h"

namespace kz::gen2 {

template <int Bits>
class Core;

template <int Bits>
uint32_t HwBitBlt(Core<Bits>& core, sim::Regs& r);

}  // namespace kz::gen2
