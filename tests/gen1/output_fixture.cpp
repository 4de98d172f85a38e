/*
 * Computes the expected pixels of lines and polygon fills in exact integer arithmetic, and issues
 * the real Output calls they are checked against. Lines take two steps: RefPolyline lists clipped
 * pixels with their style bits, then RefDrawLine combines them with an image through Rop2Bits.
 * RefPolygonFill returns bare positions, leaving the colouring to its caller. OutputBoard::output
 * builds the call's records in host memory and remembers where the drawing mode lies, so
 * last_bk_mode has meaning only after it.
 */
#include "tests/gen1/output_fixture.h"

#include <algorithm>
#include <cstdlib>

namespace kz::gen1::test {

namespace {

// The style masks as the platform gives them: bit 0 the first pixel of a 32-pixel cycle.
constexpr uint32_t kMasks[5] = {0xFFFFFFFF, 0xFF00FFFF, 0x0F0F0F0F, 0xFF00F00F, 0xFF0F0F0F};

// floor(n / d), d > 0.
long long Floor(long long n, long long d) { return n >= 0 ? n / d : -((-n + d - 1) / d); }

}  // namespace

std::vector<LitPixel> RefPolyline(const std::vector<Pt>& pts, int pen_style, const RefClip& clip) {
  const uint32_t mask = pen_style >= 1 && pen_style <= 4 ? kMasks[pen_style] : kMasks[0];
  std::vector<LitPixel> out;
  long long position = 0;
  for (size_t i = 1; i < pts.size(); ++i) {
    const Pt a = pts[i - 1], b = pts[i];
    const long long dx = b.x - a.x, dy = b.y - a.y;
    const bool x_major = std::llabs(dx) > std::llabs(dy);
    const long long len = std::max(std::llabs(dx), std::llabs(dy));
    auto add = [&](long long x, long long y, long long k) {
      if (x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom)
        out.push_back({int(x), int(y), bool(mask >> ((position + k) & 31) & 1)});
    };
    if (len == 0) add(a.x, a.y, 0);
    // From (0,0) to (4,2), len is 4 and k = 1 gives Floor(8, 8) = 1, so the exact half goes up;
    // the pixels are (0,0), (1,1), (2,1), (3,2).
    for (long long k = 0; k < len; ++k) {
      // The exact minor coordinate a.minor + k * d / len, plus one half, rounded down.
      if (x_major)
        add(a.x + (dx > 0 ? k : -k), Floor(2 * (a.y * len + k * dy) + len, 2 * len), k);
      else
        add(Floor(2 * (a.x * len + k * dx) + len, 2 * len), a.y + (dy > 0 ? k : -k), k);
    }
    // Advances by the full length, including clipped pixels, so a clip never shifts the dashes.
    position += len;
  }
  return out;
}

std::vector<Pt> RefPolygonFill(const std::vector<Pt>& pts, bool winding, const RefClip& clip) {
  struct Crossing {
    long long num, den;  // x = num / den, den > 0
    int dir;
  };
  std::vector<Pt> out;
  if (pts.size() < 3) return out;
  int top = pts[0].y, bottom = pts[0].y;
  for (const Pt& p : pts) top = std::min(top, p.y), bottom = std::max(bottom, p.y);
  for (int y = std::max(top, clip.top); y < std::min(bottom, clip.bottom); ++y) {
    std::vector<Crossing> cs;
    for (size_t i = 0; i < pts.size(); ++i) {
      Pt a = pts[i], b = pts[(i + 1) % pts.size()];
      if (a.y == b.y) continue;
      const int dir = b.y > a.y ? 1 : -1;
      // Ordering the ends downwards keeps den positive, which the sort's cross-multiplication and
      // Floor need; dir already holds the original direction.
      if (dir < 0) std::swap(a, b);
      // The half-open range counts a vertex shared by two descending edges once, so the crossings
      // still pair up.
      if (y < a.y || y >= b.y) continue;
      cs.push_back({(long long)a.x * (b.y - a.y) + (long long)(y - a.y) * (b.x - a.x), b.y - a.y, dir});
    }
    std::sort(cs.begin(), cs.end(), [](const Crossing& p, const Crossing& q) { return p.num * q.den < q.num * p.den; });
    int sum = 0;
    for (size_t i = 0; i + 1 < cs.size(); ++i) {
      sum += cs[i].dir;
      const bool inside = winding ? sum != 0 : i % 2 == 0;
      if (!inside) continue;
      // Rounds up: crossings at 5/2 and 6 give 3 and 6, lighting x = 3, 4, 5. Neighbouring pieces
      // share a bound and never overlap.
      auto up = [](const Crossing& c) { return Floor(c.num + c.den - 1, c.den); };
      for (long long x = std::max<long long>(up(cs[i]), clip.left); x < std::min<long long>(up(cs[i + 1]), clip.right); ++x)
        out.push_back({int(x), y});
    }
  }
  return out;
}

uint32_t Rop2Bits(int k, uint32_t p, uint32_t d) {
  uint32_t r = 0;
  for (int bit = 0; bit < 32; ++bit) {
    // The pen and destination bits select one bit of k - 1: for k = 7, 6 is binary 0110, set only
    // where the two differ, an exclusive or.
    const int index = int(p >> bit & 1) * 2 + int(d >> bit & 1);
    r |= uint32_t((k - 1) >> index & 1) << bit;
  }
  return r;
}

void RefDrawLine(RefImage& img, const std::vector<LitPixel>& px, const RefPen& pen) {
  if (pen.style == 5) return;
  // 32 bits is handled apart because shifting a 32-bit value by 32 is undefined.
  const uint32_t all = img.bpp == 32 ? 0xFFFFFFFF : (1u << img.bpp) - 1;
  uint32_t colour = pen.colour, bk = pen.bk;
  bool solid = pen.style == 0 || pen.style == 6 || pen.style > 6;
  if (img.bpp == 1) {
    // Any non-zero colour becomes 1; masking alone would turn an even value into 0.
    colour = colour ? 1 : 0;
    bk = bk ? 1 : 0;
    if (colour == bk && (pen.bk_mode & 2)) solid = true;
  }
  for (const LitPixel& p : px) {
    uint32_t& d = img.at(p.x, p.y);
    if (solid || p.on) d = Rop2Bits(pen.rop2, colour, d) & all;
    else if (pen.bk_mode & 2) d = Rop2Bits(pen.rop2, bk, d) & all;
  }
}

std::vector<int16_t> Words(const std::vector<Pt>& pts) {
  std::vector<int16_t> w;
  for (const Pt& p : pts) w.push_back(int16_t(p.x)), w.push_back(int16_t(p.y));
  return w;
}

uint32_t OutputBoard::output(const Surface& dest, const OutCall& c) {
  sim::HostDriver& host = rig().host;
  sim::OutputArgs a;
  a.dest = dest.header.dword();
  a.style = c.style;
  // A negative count means two words per point; span records need an explicit count.
  a.count = int16_t(c.count >= 0 ? c.count : int(c.words.size() / 2));
  a.points = c.words.empty() ? sim::FarPtr16{} : sim::make_words(host, c.words);
  if (c.pen) a.pen = sim::make_pen(host, c.pen_fields);
  a.brush = c.brush;
  a.draw_mode = sim::make_rop2_drawmode(host, c.rop2, c.bk_mode, c.bk, c.text);
  last_dm_ = rig().m.desc.linear(a.draw_mode, 4, sim::Access::Read);
  if (c.clip)
    a.clip = sim::make_rect(host, int16_t(c.clip_rect.left), int16_t(c.clip_rect.top),
                            int16_t(c.clip_rect.right), int16_t(c.clip_rect.bottom));
  return sim::call_output(host, a);
}

uint16_t OutputBoard::last_bk_mode() { return mem().read16(last_dm_ + 2); }

}  // namespace kz::gen1::test
