/*
 * Builds test bitmaps, lays them out in host memory, passes them to slot 36 and works out
 * separately what the call should have drawn and answered. A test makes a TestDib, gives it to
 * Place, and hands the result with a DibCall to SetDIBits. RefSetDIBits takes the same TestDib and
 * DibCall and draws over an image of the destination captured before the call, picking pixels with
 * TestDib::value and colours with RefColour. In the 8-bit build, direct-colour pixels are matched
 * with the depth8 matcher itself, so there the reference checks the transfer and not the matching.
 */
#include "tests/gen1/dib_fixture.h"

#include <algorithm>

#include "cores/common/dib/dib_header.h"
#include "cores/depth8/colour_match.h"
#include "cores/depth8/static_colours.h"

namespace kz::gen1::test {

namespace dib = core::dib;

uint32_t TestDib::stride() const { return dib::DibStride(bpp, w); }

uint32_t TestDib::value(int x, int k) const {
  const int line = h < 0 ? lines() - 1 - k : k;
  const uint8_t* row = bits.data() + size_t(line) * stride();
  switch (bpp) {
    // The leftmost pixel sits in the top bit: x = 10 is byte 1, shifted right by 5.
    case 1: return row[x / 8] >> (7 - x % 8) & 1;
    case 4: return x % 2 ? row[x / 2] & 15 : row[x / 2] >> 4;
    case 8: return row[x];
    case 16: return uint32_t(row[2 * x] | row[2 * x + 1] << 8);
    case 24: return uint32_t(row[3 * x] | row[3 * x + 1] << 8 | row[3 * x + 2] << 16);
    default: return uint32_t(row[4 * x] | row[4 * x + 1] << 8 | row[4 * x + 2] << 16 | row[4 * x + 3] << 24);
  }
}

TestDib RandomDib(std::mt19937& rng, int bits, uint16_t bpp, int w, int h, bool rgb565) {
  TestDib d;
  d.w = w;
  d.h = h;
  d.bpp = bpp;
  d.rgb565 = rgb565;
  d.compression = rgb565 || (bpp == 32 && rng() % 2) ? 3 : 0;
  if (bpp <= 8) {
    const uint32_t n = 1u << bpp;
    d.table.resize(n);
    // In the 8-bit build an entry is a palette index below 256; elsewhere it is a full random
    // dword, whose top byte must not affect the colour.
    for (uint32_t& e : d.table) e = bits == 8 ? rng() % 256 : rng();
    // 0 stands for a full table. Otherwise at least 2, since a 1-bit DIB with one colour is
    // refused, and at most n.
    d.clr_used = rng() % 3 == 0 ? 0 : std::max<uint32_t>(2, rng() % (n + 1));
  }
  d.bits.resize(size_t(d.stride()) * size_t(d.lines()));
  for (uint8_t& b : d.bits) b = uint8_t(rng());
  return d;
}

PlacedDib Place(BlitBoard& b, const TestDib& d) {
  std::vector<uint8_t> info(40 + 12, 0);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) info[at + size_t(i)] = uint8_t(v >> (8 * i));
  };
  put32(0, 40);
  put32(4, uint32_t(d.w));
  put32(8, uint32_t(d.h));
  info[12] = 1;
  info[14] = uint8_t(d.bpp);
  put32(16, d.compression);
  put32(20, d.size_image ? d.size_image : uint32_t(d.bits.size()));
  put32(32, d.clr_used);
  if (d.compression == 3) {
    put32(40, d.bpp == 32 ? 0xFF0000 : d.rgb565 ? 0xF800 : 0x7C00);
    put32(44, d.bpp == 32 ? 0xFF00 : d.rgb565 ? 0x7E0 : 0x3E0);
    put32(48, d.bpp == 32 ? 0xFF : 0x1F);
  }
  // The colour table follows the header: RGBQUAD dwords, palette-index words at 8 bits.
  if (d.compression != 3) info.resize(40);
  const bool words = b.bits() == 8;
  for (uint32_t e : d.table)
    for (int i = 0; i < (words ? 2 : 4); ++i) info.push_back(uint8_t(e >> (8 * i)));
  sim::HostMemory& heap = b.rig().host.heap();
  const sim::HostMemory::Block ib = heap.alloc_block(uint32_t(info.size()));
  b.mem().write_block(ib.linear, info.data(), info.size());
  // A DIB without bits still gets a block of one byte, so that it has a selector to pass.
  const sim::HostMemory::Block bb = heap.alloc_block(uint32_t(std::max<size_t>(d.bits.size(), 1)));
  b.mem().write_block(bb.linear, d.bits.data(), d.bits.size());
  return {{0, ib.selector}, bb.selector, bb.linear, uint32_t(d.bits.size())};
}

uint32_t SetDIBits(BlitBoard& b, const TestDib& d, const PlacedDib& p, const DibCall& c) {
  uint32_t offset = 0;
  if (c.bits_offset) {
    offset = *c.bits_offset;
  } else if (d.compression != 1 && d.compression != 2) {
    const int64_t line = d.h > 0 ? c.start : int64_t(d.lines()) - c.start - c.lines;
    offset = uint32_t(std::max<int64_t>(line, 0) * d.stride());
  }
  sim::FarPtr16 bits = c.bits;
  if (bits.is_null()) {
    if (offset <= 0xFFFF) {
      bits = {uint16_t(offset), p.bits_sel};
    } else {  // a selector of its own for a band past the first 64 KB
      // An offset at or past the end of the bits still gets a selector, of a single byte, instead
      // of a limit that wraps below zero.
      const uint32_t left = offset < p.bits_size ? p.bits_size - offset : 1;
      bits = {0, b.m().desc.allocate({.base = p.bits_lin + offset, .limit = left - 1})};
    }
  }
  sim::FarPtr16 clip;
  if (c.clip) {
    const sim::HostMemory::Block r = b.rig().host.heap().alloc_block(8);
    b.mem().write16(r.linear, uint16_t(c.clip->left));
    b.mem().write16(r.linear + 2, uint16_t(c.clip->top));
    b.mem().write16(r.linear + 4, uint16_t(c.clip->right));
    b.mem().write16(r.linear + 6, uint16_t(c.clip->bottom));
    clip = {0, r.selector};
  }
  if (!c.clip_at.is_null()) clip = c.clip_at;
  sim::FrameArgs f;
  f.ptr(c.dest).sw(int16_t(c.x)).sw(int16_t(c.y)).sw(int16_t(c.start)).sw(int16_t(c.lines))
      .ptr(clip).d(0).ptr(bits).ptr(p.info).ptr(c.colour_info);
  return b.rig().host.call(36, f);
}

namespace {

uint32_t Trunc(uint32_t rgb) { return (rgb >> 19 & 31) << 10 | (rgb >> 11 & 31) << 5 | (rgb >> 3 & 31); }
// Takes 4 off before dropping the low bits: 12 gives 1, 11 gives 0, 255 gives 31. The test for c >
// 4 keeps the unsigned subtraction from wrapping.
uint32_t Bias(uint32_t c) { return (c > 4 ? c - 4 : c) >> 3; }
uint32_t Biased(uint32_t rgb) { return Bias(rgb >> 16 & 255) << 10 | Bias(rgb >> 8 & 255) << 5 | Bias(rgb & 255); }
// Fills the low bits with the field's own low bits, where ChipWiden uses its high bits: 4 becomes
// 36 here and 33 there.
uint32_t W5(uint32_t c) { return c << 3 | (c & 7); }
uint32_t ChipWiden(uint32_t p) {
  auto w = [](uint32_t c) { return c << 3 | c >> 2; };
  return w(p >> 10 & 31) << 16 | w(p >> 5 & 31) << 8 | w(p & 31);
}
// 16-bit pixels as 8-bit channels, each field widened.
uint32_t Rgb16(uint32_t p, bool rgb565) {
  if (rgb565) return W5(p >> 11 & 31) << 16 | ((p >> 5 & 63) << 2 | (p >> 5 & 3)) << 8 | W5(p & 31);
  return W5(p >> 10 & 31) << 16 | W5(p >> 5 & 31) << 8 | W5(p & 31);
}
uint8_t Match(uint32_t rgb) {
  static const depth8::ColourMatcher matcher = [] {
    std::array<uint8_t, 1024> palette{};
    depth8::WriteStaticColours(palette);
    depth8::ColourMatcher m;
    m.BuildInverseColorTable(palette);
    return m;
  }();
  // The inverse table is built once; each lookup works on a copy, so the shared matcher stays as
  // built.
  depth8::ColourMatcher m = matcher;
  return m.RgbToPaletteIndex(rgb & 0xFFFFFF, {});
}

}  // namespace

uint32_t RefColour(int bits, const TestDib& d, uint32_t v) {
  const bool rle = d.compression == 1 || d.compression == 2;
  if (d.bpp <= 8) {
    const uint32_t count = d.bpp == 1 ? 2 : 1u << d.bpp;
    const uint32_t used = d.clr_used == 0 || d.clr_used > count ? count : d.clr_used;
    // An index past the colours in use takes entry 0's place as the value 0: black, or palette
    // index 0 at 8 bits.
    const uint32_t e = v < used && v < d.table.size() ? d.table[v] : 0;
    if (bits == 8) return e & 0xFF;
    // An uncompressed 4-bit DIB passes through 15 bits even on a 32-bit screen, so 0x0C comes out
    // as 8. The other indexed DIBs keep their 24 bits.
    if (bits == 32) return d.bpp == 4 && !rle ? ChipWiden(Trunc(e)) : e & 0xFFFFFF;
    return d.bpp == 4 || rle ? Biased(e) : Trunc(e);
  }
  if (d.bpp == 16) {
    if (bits == 16)
      return d.rgb565 ? (v >> 11 & 31) << 10 | (v >> 6 & 31) << 5 | (v & 31) : v & 0x7FFF;
    return bits == 32 ? Rgb16(v, d.rgb565) : Match(Rgb16(v, d.rgb565));
  }
  if (bits == 16) return Trunc(v);
  return bits == 32 ? v & 0xFFFFFF : Match(v);
}

uint32_t RefSetDIBits(int bits, const TestDib& d, const DibCall& c, int dest_w, int dest_h, RefImage& dst) {
  dib::ClipRect clip{0, 0, 2048, 0x4000};
  if (c.clip) clip = {std::max(c.clip->left, 0), std::max(c.clip->top, 0), c.clip->right, c.clip->bottom};
  clip.right = std::min(clip.right, dest_w);
  clip.bottom = std::min(clip.bottom, dest_h);
  const int H = d.lines();
  int s = c.start, n = c.lines;
  if (s >= H) return 0;
  if (s < 0) n += s, s = 0;
  if (n <= 0) return 0;
  const int top = std::min(s + n, H) - 1;  // the band's topmost line in the DIB
  // Where scan line k lands: the rules of the band (dib_band.h).
  auto row_of = [&](int k) {
    if (d.h > 0) return c.y + std::max(H, s + n) - 1 - k;
    return c.y + top - k;
  };
  const int width = std::min(d.w, clip.right - c.x);
  if (width <= 0) return 0;
  uint32_t lines = 0;
  for (int k = s; k <= top; ++k) {
    const int y = row_of(k);
    if (y < clip.top || y >= clip.bottom) continue;
    // A line counts once its row is inside the clip, even if the clip's left edge then drops all
    // its pixels.
    ++lines;
    for (int x = 0; x < width; ++x) {
      const int col = c.x + x;
      if (col < clip.left || col >= clip.right) continue;
      dst.at(col, y) = RefColour(bits, d, d.value(x, k));
    }
  }
  return lines;
}

}  // namespace kz::gen1::test
