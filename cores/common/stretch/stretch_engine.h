// StretchEngine: turns a StretchRecord into chip work. It clips the source and destination
// rectangles against each other, the source bitmap, the clip rectangle and the destination,
// chooses the path (the command path streams converted rows through the FIFO; the buffer path
// places them a batch at a time in the two BounceBuffer halves, from which the chip reads them by
// DMA), the scaling object and the row converters, and runs the band worker over the strips.
//
// Everything that can refuse the call is worked out before anything is written: a call either
// writes nothing (answering -1, 0 or 1) or draws all of its strips and answers 1.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "cores/common/stretch/line_converters.h"
#include "cores/common/stretch/stretch_channel.h"
#include "cores/common/stretch/stretch_record.h"
#include "sim/machine/machine.h"

namespace kz::core::stretch {

// What a build (depth and generation) does differently.
struct StretchBuild {
  int screen_bits = 16;
  bool to555 = true;  // 16-bpp 5-6-5 sources turned into 5-5-5
  // The 16-bit colour of an RGBQUAD entry (4- and 8-bpp tables of 16-bit data).
  uint32_t (*quad16)(uint32_t quad) = nullptr;
  // The scaling object for the record's depth, the 5-6-5 flag and the path.
  uint32_t (*object)(const StretchRecord& rec, bool command_path) = nullptr;
  // The bottom of the clip when the call names none.
  int32_t default_clip_bottom = 0x4000;
  // The ratios that choose the command path: false, the whole ratios DestXE / SrcXE and
  // DestYE / SrcYE (above 4 either way, or 1 both ways for sources of 16 bits per pixel or more);
  // true, 12.20 ratios (above 4.0 either way, or exactly 1.0 both ways for sources of 8 bits per
  // pixel or more).
  bool fixed_ratios = false;
  // The 8-bit build: its own row geometry, tables and members (null in the other builds).
  // (1 served, 0 a depth without converters, -1 left to the host).
  int32_t (*depth8_setup)(StretchRecord& rec, uint32_t src_xe, uint32_t src_x) = nullptr;
  const LineToCommandMember* (*depth8_member)(const StretchRecord& rec) = nullptr;
  // Called once before the first row of a call (the 8-bit build forgets its colour cache).
  std::function<void()> before_rows;
};

// What the call gives the engine besides the record.
struct StretchInput {
  Extents src, dst;  // the HostFrame's extents blocks
  std::optional<std::array<int32_t, 4>> clip;  // left, top, right, bottom; none: the whole space
  uint16_t stretch_mode = 0;  // the DRAWMODE's StretchBltMode
  uint16_t hw_flags = 0;      // HwInfoBlock's flags word
  // FarToFlat for a DIB's bits beyond their selector's limit: the linear address, or nothing.
  std::function<std::optional<uint32_t>(uint16_t sel, uint32_t off)> far_to_flat;
};

// 1 done or nothing to draw, 0 a bad argument (a depth not served, bits that are not there), -1
// left to the host (among others a converter table row that holds no member).
int32_t StretchEngine(sim::Machine& m, StretchRecord& rec, const StretchInput& in,
                      const StretchBuild& build, StretchChannel& ch);

// The member of a converter table at the position LineDepthMap gives: its conversion, or null
// when the position is outside the table or holds no member.
ConvertFn CommandMemberAt(int screen_bits, int32_t at, RowGrouping* grouping);
ConvertFn BufferMemberAt(int screen_bits, int32_t at);

// The 1-bpp colour rule of the first generation: each channel c of an RGB colour (0x00BBGGRR in
// an RGBQUAD's order is not assumed: `r`, `g`, `b` are the channels) becomes (c - 1) >> 3, or 0
// for 0; the word is r << 10 | g << 5 | b.
uint32_t MonoColour555(uint32_t r, uint32_t g, uint32_t b);
// An RGBQUAD (blue in the low byte) to 5-5-5 by truncation.
uint32_t Quad555(uint32_t quad);
// The second generation's rules for its 5-6-5 data: green keeps six bits, (g - 1) >> 2 or 0 for
// 0, and the word is r << 11 | g << 5 | b; an RGBQUAD to 5-6-5 by truncation.
uint32_t MonoColour565(uint32_t r, uint32_t g, uint32_t b);
uint32_t Quad565(uint32_t quad);

}  // namespace kz::core::stretch
