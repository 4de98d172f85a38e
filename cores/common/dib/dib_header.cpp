/*
 * Parses a bitmap header out of machine memory and decides whether a transfer may go on.
 * ReadDibHeader fills a DibHeader through the caller's far pointer, and CheckUncompressedHeader or
 * CheckRleHeader judges the compression and depth of a header so filled. In all three an empty
 * answer means carry on, and a value is what the transfer answers instead of drawing.
 * ReadColourTable relies on the far pointer and size stored by ReadDibHeader, so that call comes
 * first.
 */
#include "cores/common/dib/dib_header.h"

#include "cores/common/host_access.h"

namespace kz::core::dib {

uint32_t DibHeader::stride() const { return DibStride(bit_count, width); }

uint32_t DibStride(uint32_t bit_count, int64_t width) {
  if (width <= 0) return 0;
  const uint64_t w = uint64_t(width);
  uint64_t s = 0;
  // The cases round up to whole dwords: 33 pixels at 1 bit take (33 + 31) >> 5 = 2 dwords, 8
  // bytes, and 5 pixels at 24 bits take 18 & ~3 = 16 bytes.
  switch (bit_count) {
    case 1: s = ((w + 31) >> 5) * 4; break;
    case 4: s = (((w + 1) >> 1) + 3) & ~3ull; break;
    case 8: s = (w + 3) & ~3ull; break;
    case 16: s = ((w + 1) & ~1ull) * 2; break;
    case 24: s = (3 * w + 3) & ~3ull; break;
    case 32: s = 4 * w; break;
    default: return 0;
  }
  // A line too long for 32 bits becomes 0 instead of wrapping: 0x40000000 pixels at 32 bits would
  // need 2^32 bytes.
  return s > 0xFFFFFFFFull ? 0 : uint32_t(s);
}

Early ReadDibHeader(sim::Machine& m, sim::FarPtr16 info, DibHeader& h) {
  // Every read goes through a reach: a selector's limit alone does not say that memory lies
  // behind it (the flat selector covers the whole linear space).
  const std::optional<uint32_t> first = info.is_null() ? std::nullopt : Reach(m, info, 4, sim::Access::Read);
  if (!first) return 0;
  const uint32_t a = *first;
  h.info = info;
  h.linear = a;
  h.size = m.mem.read32(a + kBiSize);
  if (h.size < kInfoHeaderSize) return kRefused;
  // The first reach proved only the 4 bytes of the size; the 40 bytes read below need their own.
  if (!Reach(m, info, kInfoHeaderSize, sim::Access::Read)) return 0;
  h.width = int32_t(m.mem.read32(a + kBiWidth));
  h.height = int32_t(m.mem.read32(a + kBiHeight));
  h.planes = m.mem.read16(a + kBiPlanes);
  h.bit_count = m.mem.read16(a + kBiBitCount);
  h.compression = m.mem.read32(a + kBiCompression);
  h.size_image = m.mem.read32(a + kBiSizeImage);
  h.clr_used = m.mem.read32(a + kBiClrUsed);
  if (h.planes != 1) return 0;
  if (h.compression != kBiBitfields) return std::nullopt;
  if (!Reach(m, info, kMasks + 12, sim::Access::Read)) return 0;
  const uint32_t r = m.mem.read32(a + kMasks), g = m.mem.read32(a + kMasks + 4),
                 b = m.mem.read32(a + kMasks + 8);
  if (h.bit_count == 16 && r == 0x7C00 && g == 0x3E0 && b == 0x1F) return std::nullopt;
  if (h.bit_count == 16 && r == 0xF800 && g == 0x7E0 && b == 0x1F) {
    h.rgb565 = true;
    return std::nullopt;
  }
  if (h.bit_count == 32 && r == 0xFF0000 && g == 0xFF00 && b == 0xFF) return std::nullopt;
  return kRefused;
}

Early CheckRleHeader(const DibHeader& h) {
  // top_down() also holds for a height of 0, so an empty run-length DIB is refused too.
  if (h.compression == kBiRle8 && h.bit_count == 8 && !h.top_down()) return std::nullopt;
  if (h.compression == kBiRle4 && h.bit_count == 4 && !h.top_down()) return std::nullopt;
  return kRefused;
}

uint32_t TableEntries(const DibHeader& h, uint32_t count) {
  return h.clr_used == 0 || h.clr_used > count ? count : h.clr_used;
}

std::array<uint32_t, 256> ReadColourTable(sim::Machine& m, const DibHeader& h, uint32_t count,
                                          uint32_t entry_bytes) {
  std::array<uint32_t, 256> t{};
  const uint32_t n = TableEntries(h, count > 256 ? 256 : count);
  // Summed in 64 bits so that a table running past offset 0xFFFFFFFF ends the loop instead of
  // wrapping to the start of the selector.
  const uint64_t first = uint64_t(h.info.off) + h.size;
  for (uint32_t i = 0; i < n; ++i) {
    const uint64_t off = first + uint64_t(i) * entry_bytes;
    if (off > 0xFFFFFFFFull) break;
    const std::optional<uint32_t> a = Reach(m, h.info.sel, uint32_t(off), entry_bytes, sim::Access::Read);
    if (!a) break;
    t[i] = entry_bytes == 4 ? m.mem.read32(*a) : m.mem.read16(*a);
  }
  return t;
}

Early CheckUncompressedHeader(const DibHeader& h) {
  if (h.compression != kBiRgb && h.compression != kBiBitfields) return kRefused;
  const uint32_t bpp = h.bit_count;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return 0;
  if (bpp == 1 && h.clr_used == 1) return kRefused;
  return std::nullopt;
}

}  // namespace kz::core::dib
