// The walk through a run-length-encoded DIB (the published BMP formats RLE8 and RLE4), written
// once for every transfer that draws one: it reads the stream word by word (two bytes: first,
// second) and reports to a sink what is to be drawn where; the sink turns it into commands.
//
//   first  second
//   n >= 1 c       a run of n pixels: RLE8 colour index c; RLE4 c >> 4 and c & 0x0F alternating
//   0      0       end of line
//   0      1       end of bitmap
//   0      2       delta: the next word gives dx (first byte) and dy (second byte)
//   0      n >= 3  an absolute run of n pixels, one index a byte (RLE8) or a nibble, high nibble
//                  first (RLE4), filled up to a whole word
//
// Positions: decoded lines are counted from 0 (the stream's first line, the lowest of a
// bottom-up DIB); x counts pixels from the start of the line. A pixel is drawn when its line is
// not among the first `skip` lines and its x is below `width`: runs are cut at the width, and
// what lies past it is read but not drawn. A delta moves right and up within the lines being
// decoded and counts against them: one that reaches past the last of them ends the walk, so the
// pen never leaves the bitmap. x moves on skipped lines too, so a delta out of a skipped line
// lands where the stream says.
//
// The walk never reads outside `data`: a stream that ends inside a word, a delta or an absolute
// run stops there (the whole words read before it are reported), and one without an end of
// bitmap stops after `lines` lines.
//
// Sink:
//   void run(int32_t line, int32_t x, int32_t count, uint8_t first, uint8_t second);
//     count >= 1 pixels from x, alternately first and second (equal in RLE8)
//   void word(int32_t line, int32_t x, const uint8_t* indices, int32_t count);
//     the pixels of one word of an absolute run, 1 or 2 in RLE8, 1 to 4 in RLE4, from x
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

namespace kz::core::rle {

enum class Format : uint8_t { Rle8, Rle4 };
enum class End : uint8_t { EndOfBitmap, Lines, Data };

struct Limits {
  int32_t width = 0;  // pixels drawn per line
  int32_t lines = 0;  // lines decoded, skipped ones included
  int32_t skip = 0;   // lines decoded first without drawing
};

template <class Sink>
End Walk(Format f, std::span<const uint8_t> data, const Limits& lim, Sink& sink) {
  const size_t size = data.size();
  const int32_t width = std::max(lim.width, 0);
  size_t p = 0;
  int32_t line = 0, x = 0;
  // x never needs to go past the width: nothing past it is drawn, and nothing moves x back.
  auto advance = [&](int32_t n) { x = int32_t(std::min<int64_t>(int64_t(x) + n, width)); };
  while (line < lim.lines) {
    if (size - p < 2) return End::Data;
    const uint8_t a = data[p], b = data[p + 1];
    p += 2;
    if (a > 0) {
      const uint8_t first = f == Format::Rle8 ? b : uint8_t(b >> 4);
      const uint8_t second = f == Format::Rle8 ? b : uint8_t(b & 0x0F);
      if (line >= lim.skip && x < width) sink.run(line, x, std::min<int32_t>(a, width - x), first, second);
      advance(a);
      continue;
    }
    if (b == 0) {
      ++line;
      x = 0;
    } else if (b == 1) {
      return End::EndOfBitmap;
    } else if (b == 2) {
      if (size - p < 2) return End::Data;
      advance(data[p]);
      line += data[p + 1];
      p += 2;
    } else {
      const int32_t per_word = f == Format::Rle8 ? 2 : 4;
      for (int32_t done = 0; done < b; done += per_word) {
        if (size - p < 2) return End::Data;
        const int32_t count = std::min(per_word, int32_t(b) - done);
        uint8_t idx[4];
        if (f == Format::Rle8) {
          idx[0] = data[p];
          idx[1] = data[p + 1];
        } else {
          idx[0] = uint8_t(data[p] >> 4);
          idx[1] = uint8_t(data[p] & 0x0F);
          idx[2] = uint8_t(data[p + 1] >> 4);
          idx[3] = uint8_t(data[p + 1] & 0x0F);
        }
        p += 2;
        if (line >= lim.skip && x < width) sink.word(line, x, idx, std::min(count, width - x));
        advance(count);
      }
    }
  }
  return End::Lines;
}

}  // namespace kz::core::rle
