#include "cores/common/dib/dib_band.h"

#include <algorithm>

namespace kz::core::dib {

ClipRect TransferClip(const std::optional<ClipRect>& given, const ClipRect& fallback,
                      int32_t dest_width, int32_t dest_height) {
  ClipRect c = fallback;
  if (given) c = *given;
  c.left = std::max(c.left, 0);
  c.top = std::max(c.top, 0);
  c.right = std::min(c.right, dest_width);
  c.bottom = std::min(c.bottom, dest_height);
  return c;
}

int32_t ClipWidth(int32_t dest_x, int32_t bi_width, const ClipRect& clip) {
  const int64_t w = int64_t(dest_x) + bi_width > clip.right ? int64_t(clip.right) - dest_x : bi_width;
  return int32_t(std::clamp<int64_t>(w, -1, 0x7FFFFFFF));
}

namespace {

// A band that starts below the DIB's bottom loses its lines there; one that starts at or above
// its top has none.
bool StartBand(int32_t& s, int32_t& n, int32_t h) {
  if (s >= h) return false;
  if (s < 0) {
    n += s;
    s = 0;
  }
  return true;
}

// A bottom-up band's lines within the DIB, and the row of its topmost one: below wDestY by the
// DIB's lines above the band, or by the band's lines above the DIB's top.
int32_t PlaceBottomUp(int32_t s, int32_t n, int32_t h, int32_t& y) {
  const int32_t above = h - s;  // the DIB's lines from the band's start up
  y += above > n ? above - n : n - above;
  return std::min(n, above);
}

}  // namespace

std::optional<Band> ClipBand(int32_t s, int32_t n, int32_t bi_height, int32_t y,
                             const ClipRect& clip) {
  Band b;
  if (bi_height > 0) {
    const int32_t h = bi_height;
    if (!StartBand(s, n, h)) return std::nullopt;
    int32_t lines = PlaceBottomUp(s, n, h, y);
    if (n < 0) return std::nullopt;
    int32_t k0 = std::min(s + n, h) - 1;  // scan line of the topmost line drawn
    if (clip.top > y) {
      const int32_t t = clip.top - y;
      k0 -= t;
      lines -= t;
      y = clip.top;
      if (k0 < s) return std::nullopt;
    }
    lines = std::min({lines, clip.bottom - y, k0 - s + 1});
    if (lines <= 0) return std::nullopt;
    b.first = k0 - s;
    b.step = -1;
    b.lines = lines;
    b.y = y;
    return b;
  }
  const int64_t h64 = -int64_t(bi_height);
  const int32_t h = int32_t(std::min<int64_t>(h64, 0x7FFFFFFF));
  if (!StartBand(s, n, h)) return std::nullopt;
  int32_t lines = h - s;
  if (lines <= 0) return std::nullopt;
  lines = std::min(lines, n);
  if (n < 0) return std::nullopt;
  int32_t k0 = h - lines - s;  // storage line (from the top) of the first line drawn
  lines = std::min(lines, clip.bottom - y);
  if (y < clip.top) {
    const int32_t t = clip.top - y;
    y += t;
    lines -= t;
    k0 += t;
  }
  if (lines <= 0) return std::nullopt;
  // The buffer starts at the band's top line, storage line h - min(s + n, h) of the whole DIB.
  b.first = k0 - (h - std::min(s + n, h));
  b.step = 1;
  b.lines = lines;
  b.y = y;
  return b;
}

std::optional<RleBand> ClipRleBand(int32_t s, int32_t n, int32_t bi_height, int32_t y,
                                   const ClipRect& clip) {
  if (bi_height <= 0) return std::nullopt;
  const int32_t h = bi_height;
  if (!StartBand(s, n, h)) return std::nullopt;
  int32_t lines = PlaceBottomUp(s, n, h, y);
  if (n < 0) return std::nullopt;
  int32_t skip = 0;
  if (y + lines > clip.bottom) {
    const int32_t v = clip.bottom - y;
    skip = std::max(lines - v, 0);
    lines = v;
  }
  RleBand b;
  b.y = y + lines + skip - 1;
  const int32_t topmost = b.y - (lines + skip - 1);
  if (topmost < clip.top) lines -= clip.top - topmost;
  if (lines <= 0) return std::nullopt;
  b.lines = lines;
  b.skip = skip;
  return b;
}

}  // namespace kz::core::dib
