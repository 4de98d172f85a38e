/*
 * Turns streams of one-bit data into coloured pixels on the destination surface. Writing a start
 * point copies the sizes, clip and colours recorded so far into a running glyph or expansion, so
 * later changes to them wait for the next start point. Data dwords then use up that state bit by
 * bit, and each pixel passes through the Writer, which either stores it or blends it. An expansion
 * point readies both kinds of data, and the first data dword to arrive settles which one
 * continues.
 */
#include "sim/chip/gen1_expansion.h"

#include <algorithm>

#include "sim/machine/fault.h"

namespace kz::sim {

namespace {
constexpr uint16_t kFormat = 0x300;
constexpr uint16_t kGlyphClipTopLeft = 0xBEC, kGlyphClipBottomRight = 0xBF0, kGlyphColour = 0xBF4,
                   kGlyphSize = 0xBF8, kGlyphPoint = 0xBFC, kGlyphData = 0xC00, kGlyphDataEnd = 0xE00;
constexpr uint16_t kExpSent = 0x13F4, kExpDrawn = 0x13F8, kExpPoint = 0x13FC, kExpData = 0x1400,
                   kExpDataEnd = 0x2000;
constexpr uint32_t kBlendFormat = 0x100001;

// 8-8-8 channels of a destination pixel, and back.
uint32_t ToRgb(uint32_t p, uint32_t bytes) {
  if (bytes == 4) return p & 0xFFFFFF;
  // Repeating the top bits makes full scale stay full scale: 31 becomes 255, and 16 becomes 128 |
  // 4 = 132.
  auto five = [&](int shift) { const uint32_t c = p >> shift & 0x1F; return c << 3 | c >> 2; };
  return five(10) << 16 | five(5) << 8 | five(0);
}
uint32_t FromRgb(uint32_t rgb, uint32_t bytes) {
  if (bytes == 4) return rgb;
  // Dropping the low three bits undoes the widening in ToRgb exactly (132 >> 3 is 16 again), so an
  // unchanged channel keeps its value.
  return (rgb >> 19 & 0x1F) << 10 | (rgb >> 11 & 0x1F) << 5 | (rgb >> 3 & 0x1F);
}
}  // namespace

ExpansionModel::Writer ExpansionModel::MakeWriter(Gen1Engine& e, uint32_t handle) {
  Writer w;
  w.dest = SurfaceView::Of(e, kDestSurfaceHandle);
  // With no surface the writer stays empty and drops its pixels, but the data that follows is
  // still counted off as usual.
  if (!w.dest) return w;
  const uint32_t fmt = e.value(handle, kFormat), bytes = w.dest->format().bytes;
  w.blend = fmt == kBlendFormat;
  const bool fits = w.blend ? bytes != 1
                            : (fmt == 0 && bytes == 2) || (fmt == 1 && bytes == 4) ||
                                  (fmt == 0x10000 && bytes == 1);
  if (!fits)
    fault("chip: expansion object 0x%X has the colour format 0x%X, which does not fit the "
          "destination's %u-byte pixels",
          handle, fmt, bytes);
  return w;
}

void ExpansionModel::Writer::operator()(int32_t x, int32_t y, uint32_t colour) const {
  if (!dest) return;
  const uint32_t bytes = dest->format().bytes;
  if (!blend) {
    if (dest->format().opaque(colour)) dest->write(x, y, colour);
    return;
  }
  const uint32_t a = colour >> 24;
  // Leaves the pixel bit for bit; a write would clear the bits that ToRgb discards.
  if (a == 0) return;
  const uint32_t d = ToRgb(dest->read(x, y), bytes);
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const uint32_t s = colour >> shift & 0xFF, t = d >> shift & 0xFF;
    // Adding 127 rounds to the nearest: 255 over 0 at alpha 128 gives (32640 + 127) / 255 = 128.
    // The result cannot pass 255, so the channels do not run into each other.
    out |= ((s * a + t * (255 - a) + 127) / 255) << shift;
  }
  dest->write(x, y, FromRgb(out, bytes));
}

bool ExpansionModel::glyph_data(uint32_t dword) {
  Glyph& g = *glyph_;
  const int64_t per_tile = int64_t(g.tile_w) * g.tile_h, total = per_tile * g.tiles;
  // A glyph of zero size has a total of 0 and refuses its first dword, which also keeps per_tile
  // from being a zero divisor below.
  if (g.bit >= total) return false;
  if (g.bit == 0) ++glyphs_;
  for (int b = 0; b < 32 && g.bit + b < total; ++b) {
    // Bits 0, 7 and 8 of the stream are the dword's bits 7, 0 and 15.
    if (!(dword >> (8 * (b / 8) + 7 - b % 8) & 1)) continue;
    const int64_t i = g.bit + b, j = i % per_tile;
    // With tiles 8 wide and 2 high, stream bit 19 is bit 3 of tile 1, so column 11 of row 0.
    const int32_t col = int32_t((i / per_tile) * g.tile_w + j % g.tile_w), row = int32_t(j / g.tile_w);
    if (col >= g.drawn_w || row >= g.drawn_h) continue;
    const int32_t x = g.x + col, y = g.y + row;
    if (x < g.clip_x0 || x >= g.clip_x1 || y < g.clip_y0 || y >= g.clip_y1) continue;
    g.writer(x, y, g.colour);
  }
  // Moves on by a whole dword even when the glyph ends inside it: a 5 by 5 glyph takes one dword,
  // and a second is refused.
  g.bit += 32;
  return true;
}

void ExpansionModel::method(Gen1Engine& e, uint32_t handle, uint16_t method, uint32_t value) {
  auto v = [&](uint16_t m) { return e.value(handle, m); };
  if (method == kGlyphPoint || method == kExpPoint) {
    Glyph g;
    g.writer = MakeWriter(e, handle);
    g.colour = v(kGlyphColour);
    g.x = Lo(value);
    g.y = Hi(value);
    g.clip_x0 = Lo(v(kGlyphClipTopLeft));
    g.clip_y0 = Hi(v(kGlyphClipTopLeft));
    g.clip_x1 = Lo(v(kGlyphClipBottomRight));
    g.clip_y1 = Hi(v(kGlyphClipBottomRight));
    const uint32_t tile = v(method == kGlyphPoint ? kGlyphSize : kExpSent);
    const uint32_t drawn = method == kGlyphPoint ? tile : v(kExpDrawn);
    g.tile_w = std::max(0, Lo(tile));
    g.tile_h = std::max(0, Hi(tile));
    g.drawn_w = std::max(0, Lo(drawn));
    g.drawn_h = std::max(0, Hi(drawn));
    // Rounded up, so 20 pixels drawn from tiles 8 wide need 3 tiles. For a glyph point both sizes
    // are the same, which gives one tile.
    g.tiles = g.tile_w ? (g.drawn_w + g.tile_w - 1) / g.tile_w : 0;
    if (method == kGlyphPoint) {
      expansion_.reset();
    } else {
      ++expansions_;
      // The writer is captured by copy because g is a local that is moved into glyph_ below.
      expansion_.emplace(ColourExpansion::Read(e, handle, value),
                         [w = g.writer](int32_t x, int32_t y, uint32_t c) { w(x, y, c); });
    }
    glyph_.emplace(std::move(g));
    return;
  }
  if (method >= kGlyphData && method < kGlyphDataEnd) {
    if (!glyph_ || !glyph_data(value))
      fault("chip: expansion object 0x%X: glyph data 0x%X at 0x%X with no glyph that still takes "
            "bits",
            handle, value, method);
    // Glyph data rules out expansion rows until the next expansion point, and the branch below
    // does the reverse.
    expansion_.reset();
  } else if (method >= kExpData && method < kExpDataEnd) {
    if (!expansion_ || !expansion_->data(value))
      fault("chip: expansion object 0x%X: expansion data 0x%X at 0x%X without an expansion that "
            "still takes rows",
            handle, value, method);
    glyph_.reset();
  }
}

}  // namespace kz::sim
