#include "cores/gen1/output/sw_line.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "cores/common/shape/line_style.h"
#include "cores/gen1/blit/blit_traits.h"
#include "cores/gen1/blit/mem_surface.h"
#include "cores/gen1/output/output.h"

namespace kz::gen1 {

namespace sh = core::shape;

namespace {

// floor(n / d) for d > 0.
int64_t FloorDiv(int64_t n, int64_t d) { return n >= 0 ? n / d : -((-n + d - 1) / d); }

}  // namespace

bool SwLineSetup(sh::Point a, sh::Point b, const LineClip& clip, LineWalk& w) {
  const int64_t dx = int64_t(b.x) - a.x, dy = int64_t(b.y) - a.y;
  w.x_major = std::llabs(dx) > std::llabs(dy);
  const int64_t major = w.x_major ? dx : dy;
  w.from_last = major < 0;
  const sh::Point s = w.from_last ? b : a;  // the walk's start, at the low end
  const int64_t m = std::llabs(major);
  const int64_t minor = (w.x_major ? dy : dx) * (w.from_last ? -1 : 1);
  const int64_t am = std::llabs(minor);
  w.minor_step = minor > 0 ? 1 : minor < 0 ? -1 : 0;
  w.major_length = int32_t(m);
  const int64_t s_major = w.x_major ? s.x : s.y, s_minor = w.x_major ? s.y : s.x;

  // Minor offset of pixel t of the walk (0 at the start): t * am / m rounded to the nearest,
  // a half towards greater coordinates.
  auto offset = [&](int64_t t) -> int64_t {
    if (m == 0) return 0;
    return w.minor_step > 0 ? FloorDiv(2 * t * am + m, 2 * m) : -FloorDiv(-(2 * t * am - m), 2 * m);
  };
  // The drawn pixels: the first point included, the last excluded.
  int64_t lo = m == 0 ? 0 : w.from_last ? 1 : 0, hi = m == 0 ? 0 : w.from_last ? m : m - 1;
  // The clip across the major axis.
  const int64_t maj_lo = w.x_major ? clip.left : clip.top, maj_hi = w.x_major ? clip.right : clip.bottom;
  const int64_t min_lo = w.x_major ? clip.top : clip.left, min_hi = w.x_major ? clip.bottom : clip.right;
  lo = std::max(lo, maj_lo - s_major);
  hi = std::min(hi, maj_hi - 1 - s_major);
  if (lo > hi) return false;
  // And across the minor axis: the offsets allowed, an interval since they never fall.
  const int64_t r_lo = w.minor_step >= 0 ? min_lo - s_minor : s_minor - (min_hi - 1);
  const int64_t r_hi = w.minor_step >= 0 ? min_hi - 1 - s_minor : s_minor - min_lo;
  if (w.minor_step == 0 && (r_lo > 0 || r_hi < 0)) return false;
  if (w.minor_step != 0) {
    // The first t with offset >= r_lo, and the last with offset <= r_hi.
    auto first_at_least = [&](int64_t v, int64_t from, int64_t to) {
      while (from < to) {
        const int64_t mid = from + (to - from) / 2;
        if (offset(mid) >= v) to = mid;
        else from = mid + 1;
      }
      return from;
    };
    if (offset(hi) < r_lo || offset(lo) > r_hi) return false;
    lo = first_at_least(r_lo, lo, hi);
    hi = first_at_least(r_hi + 1, lo, hi + 1) - 1;
    if (lo > hi) return false;
  }
  const int64_t r = offset(lo);
  const int64_t major_at = s_major + lo, minor_at = s_minor + w.minor_step * r;
  w.x = int32_t(w.x_major ? major_at : minor_at);
  w.y = int32_t(w.x_major ? minor_at : major_at);
  w.pixels = int32_t(hi - lo + 1);
  w.start_index = int32_t(lo);
  // Error term at pixel lo: diagonal next when 2 am (t + 1) - m (2 r + 1) exceeds 0, or reaches
  // it when the minor coordinate grows (halves round up).
  w.error = 2 * am * (lo + 1) - m * (2 * r + 1) + (w.minor_step > 0 ? 1 : 0);
  w.straight = 2 * am;
  w.diagonal = 2 * am - 2 * m;
  return true;
}

namespace {

// The pixels of a memory bitmap: one checked span over all its lines when they lie in one run
// (every bitmap that is not huge), else each line's address as the walk reaches it.
template <int Bits>
class Pixels {
 public:
  explicit Pixels(sim::LinearMemory& mem, const MemSurface& s) : mem_(mem), s_(s) {
    if (s.height > 0 && !s.huge()) {
      const uint32_t first = s.line(0), last = s.line(s.height - 1);
      const uint32_t lo = std::min(first, last), hi = std::max(first, last) + s.row_bytes();
      whole_ = mem.ptr(lo, hi - lo) + (first - lo);
    }
  }
  uint8_t* at(int32_t x, int32_t y) {
    const uint32_t col = Bits == 1 ? uint32_t(x) >> 3 : uint32_t(x) * uint32_t(Bits / 8);
    if (whole_) return whole_ + int64_t(y) * s_.pitch + col;
    if (y != y_) {
      row_ = mem_.ptr(s_.line(y), s_.row_bytes());
      y_ = y;
    }
    return row_ + col;
  }

 private:
  sim::LinearMemory& mem_;
  const MemSurface& s_;
  uint8_t* whole_ = nullptr;
  int32_t y_ = -1;
  uint8_t* row_ = nullptr;
};

// Walks every segment of OutputState's polyline; plot(x, y, on) for each pixel drawn, `on` the
// pixel's style bit. The style position runs on over segments outside the clip.
template <class Plot>
void WalkPolyline(sh::ShapeEnv& shape, uint32_t mask, Plot plot) {
  const sh::OutputState& st = shape.st;
  const LineClip clip{st.clip_left, st.clip_top, st.clip_right, st.clip_bottom};
  uint32_t p = 0;
  sh::Point a = shape.point(0);
  for (int i = 1; i < st.count; ++i) {
    const sh::Point b = shape.point(i);
    LineWalk w;
    if (SwLineSetup(a, b, clip, w)) {
      // Style index of the pixels: P + |c - c0|, c0 the first point's major coordinate.
      int32_t phase = int32_t(p) + (w.from_last ? w.major_length - w.start_index : w.start_index);
      const int32_t phase_step = w.from_last ? -1 : 1;
      int32_t x = w.x, y = w.y;
      int64_t e = w.error;
      for (int32_t k = 0; k < w.pixels; ++k) {
        plot(x, y, (mask >> (uint32_t(phase) & 31)) & 1);
        phase += phase_step;
        int32_t& major = w.x_major ? x : y;
        int32_t& minor = w.x_major ? y : x;
        ++major;
        if (e > 0) {
          minor += w.minor_step;
          e += w.diagonal;
        } else {
          e += w.straight;
        }
      }
    }
    p += uint32_t(std::max(std::abs(b.x - a.x), std::abs(b.y - a.y)));
    a = b;
  }
}

template <int Bits>
uint32_t ColourLine(BlitEnv& env, sh::ShapeEnv& shape, const MemSurface& surf, uint16_t pen_style) {
  using T = BlitTraits<Bits>;
  using Pixel = typename T::Pixel;
  const sh::OutputState& st = shape.st;
  const bool solid = sh::DrawsSolid(pen_style, st.bk_mode, st.rop2_passed);
  const bool opaque = sh::Opaque(st.bk_mode);
  const Rop3Fragment rop = env.rop.rop2;
  const bool copy = st.rop2 == sh::kR2CopyPen;
  const uint32_t pen = st.pen_color, bk = st.bk_color;
  Pixels<Bits> px(env.mem(), surf);
  auto put = [&](uint8_t* a, uint32_t c) {
    Pixel d;
    std::memcpy(&d, a, sizeof d);
    const Pixel v = Pixel(copy ? c : rop(d, c, c));
    std::memcpy(a, &v, sizeof v);
  };
  WalkPolyline(shape, solid ? 0xFFFFFFFF : sh::kPenStyleMasks[pen_style], [&](int32_t x, int32_t y, bool on) {
    if (on) put(px.at(x, y), pen);
    else if (opaque) put(px.at(x, y), bk);
  });
  return 1;
}

uint32_t MonoLine(BlitEnv& env, sh::ShapeEnv& shape, const MemSurface& surf, uint16_t pen_style) {
  const sh::OutputState& st = shape.st;
  const bool solid = sh::DrawsSolid(pen_style, st.bk_mode, st.rop2);
  const bool opaque = sh::Opaque(st.bk_mode);
  const Rop3Fragment rop = env.rop.rop2;
  const uint32_t pen = st.pen_color ? 0xFF : 0, bk = st.bk_color ? 0xFF : 0;
  Pixels<1> px(env.mem(), surf);
  WalkPolyline(shape, solid ? 0xFFFFFFFF : sh::kPenStyleMasks[pen_style], [&](int32_t x, int32_t y, bool on) {
    if (!on && !opaque) return;
    uint8_t* a = px.at(x, y);
    const uint8_t bit = uint8_t(0x80 >> (x & 7));
    const uint8_t c = uint8_t(on ? pen : bk);
    *a = uint8_t((*a & ~bit) | (rop(*a, c, c) & bit));
  });
  return 1;
}

}  // namespace

template <int Bits>
uint32_t SwPolyline(BlitEnv& env, sh::ShapeEnv& shape) {
  using T = BlitTraits<Bits>;
  const sh::OutputState& st = shape.st;
  if (st.pen_style == sh::kPenNull) return 1;
  const uint16_t pen_style = st.pen_style == sh::kPenInsideFrame ? sh::kPenSolid : st.pen_style;
  const uint16_t bpp = st.bits_per_pixel;
  const bool colour = Bits == 32 ? bpp >= 24 : bpp > 1;
  if (colour) {
    const uint32_t same = Bits == 32 ? 0x00FFFFFF : 0xFFFFFFFF;
    if (st.bk_mode == 4 && (st.pen_color & same) == (st.bk_color & same)) return 1;
    if (bpp != Bits) return 0xFFFFFFFF;
  } else if (bpp == 1) {
    if (st.bk_mode == 4 && st.pen_color == 0xFFFFFFFF) return 1;
  } else {
    return 0;
  }
  const std::optional<MemSurface> surf =
      ReadMemSurface(env.m(), sim::FarPtr16::from_dword(st.dest), true, env.vram_tag());
  if (!surf || surf->bits_per_pixel != bpp) return 0;
  if (bpp == 1) return MonoLine(env, shape, *surf, pen_style);
  (void)T::kBytes;
  return ColourLine<Bits>(env, shape, *surf, pen_style);
}

template uint32_t SwPolyline<8>(BlitEnv&, sh::ShapeEnv&);
template uint32_t SwPolyline<16>(BlitEnv&, sh::ShapeEnv&);
template uint32_t SwPolyline<32>(BlitEnv&, sh::ShapeEnv&);

}  // namespace kz::gen1
