// What a colour-destination entry does to each row, chosen once per call: a fill with one pixel,
// or a raster operation of destination, pattern and source rows, with the ways of leaving pixels
// unstored: where a mask row says so (the 1 bits of a transparent 1-bit source, the bits of a
// transparent monochrome brush that PATCOPY leaves), where a source pixel is the background in
// a transparent blit, and where the result is the background colour under a transparent
// monochrome brush.
//
// The fast path works on whole rows with the row kernels (rops, fills, copies); where pixels are
// left, it computes the row into a scratch row and merges it into the destination: bitwise through
// the mask row, or by a per-pixel compare against the background. The general path calls the
// selected fragment once per pixel. Both leave the same pixels.
#pragma once

#include <cstdint>
#include <cstring>

#include "cores/gen1/blit/blit_env.h"
#include "cores/gen1/blit/blit_traits.h"
#include "cores/gen1/blit/colour_brush.h"
#include "cores/gen1/blit/row_kernels.h"
#include "cores/gen1/rop/rop3_fragments.h"

namespace kz::gen1 {

// The code that merges through a mask row: the second operand (the result) where the pattern
// operand (the mask) is 1, the destination where it is 0.
inline constexpr uint8_t kMaskMergeCode = 0xCA;

template <int Bits>
struct RowPainter {
  using T = BlitTraits<Bits>;
  using Pixel = typename T::Pixel;
  static constexpr size_t B = T::kBytes;
  static constexpr uint32_t kAllOfPixel = Bits == 32 ? 0xFFFFFFFFu : (1u << Bits) - 1;

  BlitState* st = nullptr;
  const RowKernels* k = nullptr;
  bool fast = true;
  bool fill = false;
  uint32_t fill_pixel = 0;
  Rop3Fragment fragment = nullptr;
  RowKernel kernel = nullptr;
  bool reads_destination = true;  // the operation's result depends on the destination
  bool copies_source = false;     // the operation is the source itself
  // Leave the pixels whose result is `background`.
  bool skip_background_result = false;
  uint32_t background = 0;
  // Leave the pixels whose source is `source_background` under `source_key_mask`.
  bool transparent_source = false;
  uint32_t source_background = 0;
  uint32_t source_key_mask = T::kPixelMask;

  static RowPainter Fill(BlitEnv& env, uint32_t pixel) {
    RowPainter p{&env.st, env.st.isa, env.fast()};
    p.fill = true;
    p.fill_pixel = pixel;
    return p;
  }
  // The fragment comes from the core's current selection, which this selects.
  static RowPainter Rop(BlitEnv& env, uint8_t code) {
    RowPainter p{&env.st, env.st.isa, env.fast()};
    env.rop.SelectRop3(code);
    p.fragment = env.rop.rop3;
    p.kernel = p.k->rop[code];
    const uint8_t f = FragmentFunctionCode(code);
    p.reads_destination = Rop3OperandUsage[f] & kRopReadsDestination;
    p.copies_source = f == 0xCC;
    return p;
  }

  // n pixels at d; p and s (either may be null: operand 0) hold n pixels each, in line with d;
  // draw, when not null, n pixels of mask: all ones draws the pixel, 0 leaves it. s may overlap
  // d (the same line of one bitmap): the row is then combined as if s had been copied first.
  void paint(uint8_t* d, const uint8_t* p, const uint8_t* s, const uint8_t* draw, int32_t n) const {
    const size_t bytes = size_t(n) * B;
    if (fill) {
      if (fast) {
        k->fill(d, bytes, RepeatPixel(fill_pixel, B));
      } else {
        for (int32_t i = 0; i < n; ++i) store(d + size_t(i) * B, fill_pixel);
      }
      return;
    }
    const bool overlap = s && s < d + bytes && d < s + bytes;
    if (!fast) return paint_pixels(d, p, s, draw, n, overlap && s < d);

    const uint8_t* zero = (!p || !s) ? st->zeros(bytes) : nullptr;
    const uint8_t* pp = p ? p : zero;
    const uint8_t* ss = s ? s : zero;
    const bool leaves = draw || skip_background_result || transparent_source;
    if (overlap && (leaves || !copies_source)) {
      uint8_t* copy = st->row(BlitState::kCopy, bytes);
      std::memcpy(copy, s, bytes);
      ss = copy;
    }
    if (!leaves) return kernel(d, pp, ss, bytes);

    // The result: the source itself, or the row combined in a scratch row.
    const uint8_t* r = ss;
    if (!copies_source || skip_background_result) {
      uint8_t* out = st->row(BlitState::kResult, bytes);
      if (reads_destination) std::memcpy(out, d, bytes);
      kernel(out, pp, ss, bytes);
      if (skip_background_result)
        k->select_for(B)(out, d, out, out, kAllOfPixel, uint32_t(Pixel(background)), size_t(n));
      r = out;
    }
    if (transparent_source && draw) {
      uint8_t* out = st->row(BlitState::kResult, bytes);
      if (r != out) std::memcpy(out, r, bytes);
      k->select_for(B)(out, d, out, ss, source_key_mask, source_background, size_t(n));
      k->rop[kMaskMergeCode](d, draw, out, bytes);
    } else if (transparent_source) {
      k->select_for(B)(d, d, r, ss, source_key_mask, source_background, size_t(n));
    } else if (draw) {
      k->rop[kMaskMergeCode](d, draw, r, bytes);
    } else {
      std::memcpy(d, r, bytes);
    }
  }

  // Whether the rows of a call with no mask row can be drawn by paint_rows: the fast path, no
  // pixel left by a compare, and no row to be combined from a copy of its source first (a source
  // in the destination's own bitmap, `may_overlap`, is drawn that way only by a copy).
  bool draws_whole_rows(bool may_overlap) const {
    return fast && !skip_background_result && !transparent_source && (fill || copies_source || !may_overlap);
  }

  // The rows of an operand of paint_rows: row i at first + i * step, or, from pattern rows,
  // pattern->at(x, y + i * dir); none when both are null.
  struct Operand {
    const uint8_t* first = nullptr;
    ptrdiff_t step = 0;
    const PatternRows<Bits>* pattern = nullptr;
    int32_t x = 0, y = 0, dir = 1;

    const uint8_t* at(int32_t i) const { return pattern ? pattern->at(x, y + i * dir) : first + i * step; }
    bool none() const { return !first && !pattern; }
  };

  // h rows of n pixels in one go, for draws_whole_rows: destination row i at d + i * d_step,
  // pattern and source rows as `p` and `s` give them. Rows whose steps are their length lie end
  // to end and are filled or copied as one run; other copies go through the kernel that copies
  // many rows, a pattern's eight rows each to every eighth row.
  void paint_rows(uint8_t* d, ptrdiff_t d_step, const Operand& p, const Operand& s, int32_t n,
                  int32_t h) const {
    const size_t bytes = size_t(n) * B;
    const ptrdiff_t run = ptrdiff_t(bytes);
    const bool end_to_end = d_step == run || d_step == -run;
    // The lowest address of the h rows from q on.
    auto lowest = [h](auto* q, ptrdiff_t step) { return step < 0 ? q + step * (h - 1) : q; };
    if (fill) {
      const uint64_t value = RepeatPixel(fill_pixel, B);
      if (end_to_end) return k->fill(lowest(d, d_step), bytes * size_t(h), value);
      for (int32_t i = 0; i < h; ++i, d += d_step) k->fill(d, bytes, value);
      return;
    }
    if (copies_source && !s.none()) {
      // Rows end to end in the same direction: one move of them all is the rows' copies in order.
      if (!s.pattern && end_to_end && s.step == d_step)
        return void(std::memmove(lowest(d, d_step), lowest(s.first, s.step), bytes * size_t(h)));
      if (!s.pattern) return k->copy_rows(d, d_step, s.first, s.step, bytes, size_t(h));
      for (int32_t j = 0; j < h && j < 8; ++j)
        k->copy_rows(d + j * d_step, 8 * d_step, s.at(j), 0, bytes, size_t((h - j + 7) / 8));
      return;
    }
    const uint8_t* zero = (p.none() || s.none()) ? st->zeros(bytes) : nullptr;
    for (int32_t i = 0; i < h; ++i, d += d_step)
      kernel(d, p.none() ? zero : p.at(i), s.none() ? zero : s.at(i), bytes);
  }

  // The general path; right to left when the source lies left of the destination on its line.
  void paint_pixels(uint8_t* d, const uint8_t* p, const uint8_t* s, const uint8_t* draw, int32_t n,
                    bool reverse) const {
    for (int32_t k = 0; k < n; ++k) {
      const size_t i = size_t(reverse ? n - 1 - k : k);
      if (draw && !load(draw + i * B)) continue;
      if (transparent_source && (load(s + i * B) & source_key_mask) == source_background) continue;
      const uint32_t r = fragment(load(d + i * B), p ? load(p + i * B) : 0, s ? load(s + i * B) : 0);
      if (skip_background_result && Pixel(r) == Pixel(background)) continue;
      store(d + i * B, r);
    }
  }

  static uint32_t load(const uint8_t* a) {
    Pixel v;
    std::memcpy(&v, a, B);
    return v;
  }
  static void store(uint8_t* a, uint32_t v) {
    const Pixel px = Pixel(v);
    std::memcpy(a, &px, B);
  }
};

}  // namespace kz::gen1
