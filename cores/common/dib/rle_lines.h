// The run-length walk (rle_walk.h) as commands of the line object, for both generations'
// transfers of run-length-encoded DIBs: a run of RLE8 is one line (0x304 its colour, 0x400 its
// start point and 0x404 its end point); every other pixel is a segment of its own, the first of a
// group with 0x304 / 0x400 / 0x404 and the next ones continuing through the colour and point
// pairs (0x600, 0x604), (0x608, 0x60C) and (0x610, 0x614). Room is made once a group (an RLE4
// run's pair, an absolute word), before its writes.
#pragma once

#include <array>
#include <cstdint>

#include "cores/common/command_writer.h"

namespace kz::core::rle {

class LineSink {
 public:
  // `subch`: where the line object is bound; `colour`: the line colour of each index; (x0, y0):
  // the destination of decoded line 0's first pixel (lines go up from there).
  LineSink(CommandWriter& w, uint8_t subch, const std::array<uint32_t, 256>& colour, int32_t x0, int32_t y0, bool rle8)
      : w_(w), sub_(subch), colour_(colour), x0_(x0), y0_(y0), rle8_(rle8) {}

  void run(int32_t line, int32_t x, int32_t count, uint8_t a, uint8_t b) {
    const int32_t px = x0_ + x, y = y0_ - line;
    if (rle8_) {
      w_.reserve(sub_, 3, 2);
      w_.write(sub_, 0x304, colour_[a]);
      const uint32_t p[2] = {XY(px, y), XY(px + count, y)};
      w_.burst(sub_, 0x400, p, 2);
      return;
    }
    for (int32_t i = 0; i < count; i += 2) {
      const bool pair = i + 1 < count;
      w_.reserve(sub_, pair ? 5 : 3, pair ? 3 : 2);
      first(px + i, y, a);
      if (pair) next(1, px + i + 1, y, b);
    }
  }
  void word(int32_t line, int32_t x, const uint8_t* idx, int32_t count) {
    const int32_t px = x0_ + x, y = y0_ - line;
    w_.reserve(sub_, uint32_t(3 + 2 * (count - 1)), uint32_t(1 + count));
    first(px, y, idx[0]);
    for (int k = 1; k < count; ++k) next(k, px + k, y, idx[k]);
  }

 private:
  static uint32_t XY(int32_t x, int32_t y) { return uint32_t(uint16_t(x)) | uint32_t(uint16_t(y)) << 16; }
  void first(int32_t x, int32_t y, uint8_t c) {
    w_.write(sub_, 0x304, colour_[c]);
    const uint32_t p[2] = {XY(x, y), XY(x + 1, y)};
    w_.burst(sub_, 0x400, p, 2);
  }
  void next(int k, int32_t x, int32_t y, uint8_t c) {
    const uint32_t p[2] = {colour_[c], XY(x + 1, y)};
    w_.burst(sub_, uint16_t(0x600 + 8 * (k - 1)), p, 2);
  }

  CommandWriter& w_;
  uint8_t sub_;
  const std::array<uint32_t, 256>& colour_;
  int32_t x0_, y0_;
  bool rle8_;
};

}  // namespace kz::core::rle
