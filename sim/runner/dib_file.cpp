/*
 * Reads a BMP file, tests its layout and places its header part and its bits in two blocks of host
 * memory. BmpProblem and LoadBmp share one test, so a file is refused for the same reasons when it
 * is checked and when it is loaded. Loading copies the header fields out first, then may rewrite
 * the colour table for an 8-bit core, and only then allocates. BitsPointer later turns the stored
 * selector and linear address into a far pointer for a given byte offset.
 */
#include "sim/runner/dib_file.h"

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "cores/common/dib/dib_header.h"
#include "cores/depth8/colour_match.h"
#include "cores/depth8/static_colours.h"

namespace kz::runner {

namespace {

// Reads low byte first and checks nothing, so the caller has to know that four bytes exist at this
// offset.
uint32_t U32(const std::vector<uint8_t>& d, size_t at) {
  return uint32_t(d[at]) | uint32_t(d[at + 1]) << 8 | uint32_t(d[at + 2]) << 16 | uint32_t(d[at + 3]) << 24;
}
uint16_t U16(const std::vector<uint8_t>& d, size_t at) { return uint16_t(d[at] | d[at + 1] << 8); }

// A block of host memory holding `bytes`; its selector and linear address.
sim::HostMemory::Block Place(sim::HostDriver& host, const uint8_t* bytes, size_t n) {
  const sim::HostMemory::Block b = host.heap().alloc_block(uint32_t(n ? n : 1));
  if (!b.handle) throw std::runtime_error("the host is out of memory");
  host.machine().mem.write_block(b.linear, bytes, n);
  return b;
}

}  // namespace

namespace {

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  // A file that cannot be opened gives no bytes, and Problem then calls it not a BMP.
  if (!f) return {};
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

std::optional<std::string> Problem(const std::string& path, const std::vector<uint8_t>& d) {
  // 26 bytes are the 14-byte file header and the smallest, 12-byte, info header, which puts the
  // two reads below in range.
  if (d.size() < 26 || d[0] != 'B' || d[1] != 'M') return path + " is not a BMP file";
  const uint32_t off_bits = U32(d, 10), size = U32(d, 14);
  // The sum is made in 64 bits: a size of 0xFFFFFFF8 plus 14 would wrap to 6 in 32 bits and pass.
  if (off_bits > d.size() || off_bits < 14 + 12 || size < 12 || uint64_t(size) + 14 > off_bits)
    return path + ": the header or the bits lie outside the file";
  return std::nullopt;
}

}  // namespace

std::optional<std::string> BmpProblem(const std::string& path, uint64_t* bytes) {
  const std::vector<uint8_t> d = ReadFile(path);
  // Set even when the file is then refused.
  if (bytes) *bytes = d.size() + 0x400;
  return Problem(path, d);
}

LoadedDib LoadBmp(sim::HostDriver& host, const std::string& path, int core_bits) {
  const std::vector<uint8_t> d = ReadFile(path);
  if (const std::optional<std::string> why = Problem(path, d)) throw std::runtime_error(*why);
  const uint32_t off_bits = U32(d, 10);
  const uint32_t size = U32(d, 14);
  std::vector<uint8_t> info(d.begin() + 14, d.begin() + off_bits);

  LoadedDib out;
  out.header_size = size;
  // From 40 bytes on, the fields are those of BITMAPINFOHEADER, with signed 32-bit extents. The
  // older core header has unsigned 16-bit ones, so its height cannot be negative.
  if (size >= 40) {
    out.width = int32_t(U32(info, 4));
    out.height = int32_t(U32(info, 8));
    out.bit_count = U16(info, 14);
    out.compression = U32(info, 16);
  } else {
    out.width = U16(info, 4);
    out.height = U16(info, 6);
    out.bit_count = U16(info, 10);
  }
  out.stride = core::dib::DibStride(out.bit_count, out.width);

  // An 8-bit device takes palette indices in place of the colour table's RGB entries.
  if (core_bits == 8 && size >= 40 && out.bit_count <= 8) {
    const uint32_t max = 1u << out.bit_count, used = U32(info, 32);
    // A count of 0 or one too large means the full table: at 4 bits, 0 and 20 both give 16, while
    // 10 stays 10.
    const uint32_t n = used == 0 || used > max ? max : used;
    // A table that would run past the header part is left as the file has it.
    if (size + 4ull * n <= info.size()) {
      std::array<uint8_t, 1024> palette{};
      depth8::WriteStaticColours(palette);
      depth8::ColourMatcher matcher;
      matcher.BuildInverseColorTable(palette);
      std::vector<uint8_t> table(info.begin(), info.begin() + size);
      for (uint32_t i = 0; i < n; ++i) {
        // An entry read low byte first is 0x00RRGGBB once the mask drops its reserved top byte.
        const uint8_t index = matcher.RgbToPaletteIndex(U32(info, size + 4 * i) & 0xFFFFFF, {});
        table.push_back(index);
        table.push_back(0);
      }
      info = std::move(table);
    }
  }

  const sim::HostMemory::Block ib = Place(host, info.data(), info.size());
  out.info = sim::FarPtr16{0, ib.selector}.dword();
  const sim::HostMemory::Block bb = Place(host, d.data() + off_bits, d.size() - off_bits);
  out.bits_sel = bb.selector;
  out.bits_lin = bb.linear;
  out.bits_size = uint32_t(d.size() - off_bits);
  return out;
}

uint32_t BitsPointer(sim::HostDriver& host, const LoadedDib& d, uint32_t byte_offset) {
  if (byte_offset <= 0xFFFF) return sim::FarPtr16{uint16_t(byte_offset), d.bits_sel}.dword();
  // An offset at or past the end gets one byte, which keeps the subtraction and the limit from
  // wrapping.
  const uint32_t left = byte_offset < d.bits_size ? d.bits_size - byte_offset : 1;
  const uint16_t sel = host.machine().desc.allocate({.base = d.bits_lin + byte_offset, .limit = left - 1});
  return sim::FarPtr16{0, sel}.dword();
}

}  // namespace kz::runner
