// A device bitmap as the DIB engine creates it in host memory: a DIBENGINE header in a block of
// its own and the bits in another, each with its selector. The pitch may be negative (the top row
// stored last) and the bits may start off the block's start.
#pragma once

#include <cstdint>

#include "sim/host/host_driver.h"

namespace kz::sim {

struct DeviceBitmap {
  uint32_t header = 0;  // 16:16 pointer of the header
  uint32_t header_lin = 0;
  uint16_t header_sel = 0;
  uint16_t header_handle = 0;
  uint16_t bits_sel = 0;
  uint16_t bits_handle = 0;
  uint32_t bits_block = 0;  // linear start of the bits block
  uint32_t bits_size = 0;   // bytes of the bits block
  uint32_t bits_off = 0;    // deBitsOffset: where the first row starts in the block
  int32_t delta = 0;        // deDeltaScan
  int w = 0, h = 0;
};

// A w x h bitmap of the screen's depth. |pitch| is the host pitch (0: the row rounded up to even);
// `skew` moves the bits off the start of their block, and the host moves them 0, 16 or 48 bytes
// further, varying from bitmap to bitmap; every byte of the bits is `fill`. Null handles when the
// host is out of memory.
DeviceBitmap make_device_bitmap(HostDriver& host, int w, int h, int32_t pitch = 0, uint32_t skew = 0,
                                uint8_t fill = 0);
void free_device_bitmap(HostDriver& host, const DeviceBitmap& b);

}  // namespace kz::sim
