// What a colour-destination entry does to each row, chosen once per call: a fill with one pixel,
// or a raster operation of destination, pattern and source rows, with the two ways of leaving
// pixels unstored (a source pixel that is background in a transparent blit; a result equal to
// the background colour under a transparent monochrome brush).
//
// The fast path combines whole rows with the row kernels and dedicated fill and copy loops; the
// general path calls the selected fragment once per pixel. Both leave the same pixels.
#pragma once

#include <cstdint>
#include <cstring>

#include "cores/gen1/blit/blit_env.h"
#include "cores/gen1/blit/blit_traits.h"
#include "cores/gen1/blit/row_kernels.h"
#include "cores/gen1/rop/rop3_fragments.h"

namespace kz::gen1 {

template <int Bits>
struct RowPainter {
  using T = BlitTraits<Bits>;
  using Pixel = typename T::Pixel;
  static constexpr size_t B = T::kBytes;

  BlitState* st = nullptr;
  bool fast = true;
  bool fill = false;
  uint32_t fill_pixel = 0;
  Rop3Fragment fragment = nullptr;
  RowKernel kernel = nullptr;
  bool skip_background_result = false;
  uint32_t background = 0;

  static RowPainter Fill(BlitEnv& env, uint32_t pixel) {
    RowPainter p{&env.st, env.fast()};
    p.fill = true;
    p.fill_pixel = pixel;
    return p;
  }
  // The fragment comes from the core's current selection, which this selects.
  static RowPainter Rop(BlitEnv& env, uint8_t code) {
    RowPainter p{&env.st, env.fast()};
    env.rop.SelectRop3(code);
    p.fragment = env.rop.rop3;
    p.kernel = RowKernelTable[code];
    return p;
  }

  // n pixels at d; p and s (either may be null: operand 0) hold n pixels each, in line with d;
  // skip, when not null, n flags: 1 leaves that pixel. s may overlap d (the same line of one
  // bitmap): the row is then combined as if s had been copied first.
  void paint(uint8_t* d, const uint8_t* p, const uint8_t* s, const uint8_t* skip, int32_t n) const {
    const size_t bytes = size_t(n) * B;
    if (fill) {
      if (fast) {
        FillRow(d, bytes, RepeatPixel(fill_pixel, B));
      } else {
        for (int32_t i = 0; i < n; ++i) store(d + size_t(i) * B, fill_pixel);
      }
      return;
    }
    const bool overlap = s && s < d + bytes && d < s + bytes;
    if (fast && !skip && !skip_background_result) {
      const uint8_t* zero = (!p || !s) ? st->zeros(bytes) : nullptr;
      const uint8_t* ss = s ? s : zero;
      if (overlap && kernel != RowKernelTable[0xCC]) {
        uint8_t* copy = st->row(BlitState::kCopy, bytes);
        std::memcpy(copy, s, bytes);
        ss = copy;
      }
      kernel(d, p ? p : zero, ss, bytes);
      return;
    }
    // Right to left when the source lies left of the destination on the same line.
    const bool reverse = overlap && s < d;
    for (int32_t k = 0; k < n; ++k) {
      const size_t i = size_t(reverse ? n - 1 - k : k);
      if (skip && skip[i]) continue;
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
