// Device-independent bitmaps as the host hands them to SetDIBitsToDevice: read from a BMP file
// into host memory, the BITMAPINFO (header, masks, colour table) in one block and the bits in
// another, each with its selector.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "sim/host/host_driver.h"

namespace kz::runner {

struct LoadedDib {
  uint32_t info = 0;       // 16:16 pointer of the BITMAPINFO
  uint16_t bits_sel = 0;   // the bits' block
  uint32_t bits_lin = 0;
  uint32_t bits_size = 0;
  uint32_t header_size = 0;  // biSize (bcSize of an old core header)
  int32_t width = 0, height = 0;  // height negative: top-down
  uint16_t bit_count = 0;
  uint32_t compression = 0;
  uint32_t stride = 0;       // bytes per line of an uncompressed DIB
};

// Why a file cannot be loaded as a DIB (not a BMP, or its header or bits outside the file); nothing
// when it can. `bytes` is set to the host memory it takes.
std::optional<std::string> BmpProblem(const std::string& path, uint64_t* bytes = nullptr);

// Reads a BMP file. The BITMAPINFO is the file's, byte for byte, except that for a core of 8 bits
// per pixel the colour table becomes what the host gives such a device: 16-bit palette indices,
// each that of the static colour nearest to the entry's colour by the core's colour matching.
// Fails (throws) when the file is not a BMP or the host is out of memory.
LoadedDib LoadBmp(sim::HostDriver& host, const std::string& path, int core_bits);

// The 16:16 pointer of buffer line `line` of the bits: a selector of its own when the line does
// not start in the first 64 KB, as the host's callers make one for a band.
uint32_t BitsPointer(sim::HostDriver& host, const LoadedDib& d, uint32_t byte_offset);

}  // namespace kz::runner
