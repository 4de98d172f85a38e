// Where the lines of a device-independent-bitmap transfer land, and which of them are drawn.
//
// The band: lpBits holds only the lines of the band, wNumScans lines that start at scan line
// wStartScan, counted from the bottom of the DIB (the platform's convention for
// SetDIBitsToDevice, so that a caller can send a large DIB in several bands). The buffer holds
// the band's lines that the DIB has, in the DIB's own order: a bottom-up DIB's first buffer line
// is scan line wStartScan (0 when the band starts below the DIB), a top-down DIB's first buffer
// line is the band's top line (the DIB's top line when the band reaches above it).
//
// The destination: for a bottom-up DIB, wDestY is the row of the top of the DIB; a band that
// reaches above the DIB's top line puts its own top there instead. Scan line k thus lands at
// wDestY + max(height, wStartScan + wNumScans) - 1 - k, whatever the band. For a top-down DIB,
// wDestY is the row of the band's top line. Run-length-encoded DIBs (bottom-up only) land the
// same way as uncompressed ones.
//
// All arithmetic is in 32 bits on the frame's signed 16-bit values, so nothing wraps.
#pragma once

#include <cstdint>
#include <optional>

namespace kz::core::dib {

struct ClipRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  friend bool operator==(const ClipRect&, const ClipRect&) = default;
};

// The clip of a transfer: the frame's rectangle with left and top below 0 made 0, or `fallback`
// when the frame gives none; then cut to the destination's width and height, so that nothing is
// drawn outside the destination.
ClipRect TransferClip(const std::optional<ClipRect>& given, const ClipRect& fallback,
                      int32_t dest_width, int32_t dest_height);

// The width drawn: biWidth, reduced to the clip's right edge. 0 or less: nothing to draw.
int32_t ClipWidth(int32_t dest_x, int32_t bi_width, const ClipRect& clip);

// The lines of an uncompressed transfer after the band and the clip's top and bottom.
struct Band {
  int32_t y = 0;      // destination row of the first line drawn (the topmost)
  int32_t lines = 0;  // L
  int32_t first = 0;  // buffer line of the first line drawn
  int32_t step = 0;   // buffer lines from one drawn line to the next: -1 bottom-up, +1 top-down
};
// Nothing when no line is left. `bi_height` is biHeight (negative: top-down).
std::optional<Band> ClipBand(int32_t start_scan, int32_t num_scans, int32_t bi_height,
                             int32_t dest_y, const ClipRect& clip);

// The lines of a run-length-encoded (bottom-up) transfer: the stream is decoded from its first
// line (scan line wStartScan) upwards; the first `skip` decoded lines lie below the clip and are
// not drawn, the next `lines` are.
struct RleBand {
  int32_t y = 0;      // destination row of the first decoded line
  int32_t lines = 0;  // L: lines drawn
  int32_t skip = 0;   // K: lines decoded but not drawn first
};
std::optional<RleBand> ClipRleBand(int32_t start_scan, int32_t num_scans, int32_t bi_height,
                                   int32_t dest_y, const ClipRect& clip);

}  // namespace kz::core::dib
