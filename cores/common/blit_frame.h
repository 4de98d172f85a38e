// The BitBlt HostFrame as the BitBlt entries of both generations read it, the DRAWMODE fields they
// use, and the clipping of their rectangles. All clip arithmetic is done in 32 bits, so no sum of
// 16-bit coordinates and extents can wrap.
#pragma once

#include <cstdint>
#include <optional>

#include "sim/machine/far_ptr.h"
#include "sim/machine/machine.h"

namespace kz::core {

struct BltRect {
  int32_t dx = 0, dy = 0, sx = 0, sy = 0, w = 0, h = 0;
  friend bool operator==(const BltRect&, const BltRect&) = default;
};

struct BitBltCall {
  uint32_t frame = 0;  // linear address of the frame
  sim::FarPtr16 frame_ptr;  // the frame pointer, for writing the frame
  sim::FarPtr16 draw_mode, brush, src, dest;
  uint32_t src_dword = 0;  // the source field as a dword (a span list's flat address)
  uint8_t rop = 0;         // the ROP3 code: the low byte of the frame's word +0x10
  BltRect rect;
};

// Null when the frame is not readable where the registers place it.
std::optional<BitBltCall> ReadBitBltFrame(sim::Machine& m, const sim::Regs& r);
// Rewrites the frame's source pointer and origin (after a temporary copy replaced the source).
void WriteFrameSource(sim::Machine& m, const BitBltCall& call, sim::FarPtr16 src,
                      std::optional<int16_t> sx, int16_t sy);

struct DrawMode {
  uint16_t bk_mode_word = 0;
  uint8_t bk_mode = 0;  // the low byte
  uint32_t bk_color = 0, text_color = 0;
};
// Null when the pointer is null or the record is not readable.
std::optional<DrawMode> ReadDrawMode(sim::Machine& m, sim::FarPtr16 p);

// Clips the destination origin at 0 (moving the source origin along when there is a source) and
// the far edges at width and height. False when nothing is left.
bool ClipToDestination(BltRect& r, int32_t width, int32_t height, bool with_source);
// Clips the source origin at 0 (moving the destination along) and the far edges at the source's
// width and height. False when nothing is left.
bool ClipToSource(BltRect& r, int32_t width, int32_t height);

}  // namespace kz::core
