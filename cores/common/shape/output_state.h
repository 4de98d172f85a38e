// The decoded Output call (OutputState) that every shape handler reads instead of the host's
// frame, the scan batch kept between calls, and the host scratch buffer's layout as Output uses
// it. One OutputState lives in each core instance; the set-up of a call rewrites it, and calls
// inside a scan batch reuse what the call that opened the batch left.
#pragma once

#include <cstdint>
#include <vector>

namespace kz::core::shape {

// Output styles (wStyle).
inline constexpr uint16_t kArc = 3;           // OS_ARC
inline constexpr uint16_t kScanlines = 4;     // OS_SCANLINES
inline constexpr uint16_t kScanRecords = 5;   // lines of span records
inline constexpr uint16_t kRectangle = 6;     // OS_RECTANGLE
inline constexpr uint16_t kEllipse = 7;       // OS_ELLIPSE
inline constexpr uint16_t kPolyline = 18;     // OS_POLYLINE
inline constexpr uint16_t kWindPolygon = 20;  // OS_WINDPOLYGON
inline constexpr uint16_t kAltPolygon = 22;   // OS_ALTPOLYGON
inline constexpr uint16_t kPie = 23;          // OS_PIE
inline constexpr uint16_t kChord = 39;        // OS_CHORD
inline constexpr uint16_t kCircle = 55;       // OS_CIRCLE
inline constexpr uint16_t kRoundRect = 72;    // OS_ROUNDRECT
inline constexpr uint16_t kBeginScan = 80;    // OS_BEGINNSCAN
inline constexpr uint16_t kEndScan = 81;      // OS_ENDNSCAN
inline constexpr uint16_t kLastStyle = 81;

// Style offsets of the style map.
inline constexpr uint16_t kHardwareOffset = 0;
inline constexpr uint16_t kMemoryOffset = 10;

// Pen styles.
inline constexpr uint16_t kPenSolid = 0;
inline constexpr uint16_t kPenNull = 5;         // PS_NULL
inline constexpr uint16_t kPenInsideFrame = 6;  // PS_INSIDEFRAME

// ROP2 codes the handlers tell apart.
inline constexpr uint16_t kR2Black = 1;
inline constexpr uint16_t kR2Not = 6;
inline constexpr uint16_t kR2XorPen = 7;
inline constexpr uint16_t kR2Nop = 11;
inline constexpr uint16_t kR2CopyPen = 13;
inline constexpr uint16_t kR2White = 16;

// The bkMode word: its bit 1 is OPAQUE.
inline constexpr bool Opaque(uint16_t bk_mode) { return (bk_mode & 2) != 0; }

// Offsets in the host scratch buffer (64 KB).
namespace scratch {
inline constexpr uint32_t kQuarterTable = 0x0000;   // the quarter-ellipse table
inline constexpr uint32_t kRunBuffer = 0x1388;      // scan batch run, or polygon edge records
inline constexpr uint32_t kPolygonSpans = 0x5388;   // the polygon's span list
inline constexpr uint32_t kSegmentBuffer = 0x55F0;  // scan batch one-line runs
inline constexpr uint32_t kPoints = 0xF7C0;         // point lists of the shape handlers
inline constexpr uint32_t kBorder = 0xF7D0;         // the rectangle border
inline constexpr uint32_t kSpanFrame = 0xFFD0;      // SpanFrame (48 bytes)
inline constexpr uint32_t kSize = 0x10000;
}  // namespace scratch

// ScratchUseMark values (HostSharedBlock+0x59): bits 0 and 1 say the quarter-ellipse table is no
// longer valid; the rest name the last user.
namespace use_mark {
inline constexpr uint8_t kTableStale = 0x03;
inline constexpr uint8_t kScanBatch = 0x02;  // exactly 2
inline constexpr uint8_t kPolygon = 0x04;
inline constexpr uint8_t kBorder = 0x08;
inline constexpr uint8_t kEllipse = 0x10;
inline constexpr uint8_t kArc = 0x20;
inline constexpr uint8_t kRoundRect = 0x40;
inline constexpr uint8_t kStretch = 0x80;
}  // namespace use_mark

// The scan batch (OS_BEGINNSCAN to OS_ENDNSCAN): its runs are kept in the core's own memory
// between calls and written into the scratch buffer only when they are handed to the filler,
// so that no other user of the scratch buffer can take a held batch away.
struct ScanBatch {
  bool setup_needed = true;  // the next call decodes its arguments
  bool open = false;         // OS_BEGINNSCAN seen, OS_ENDNSCAN not yet

  // The run: the first span of each consecutive line from run_y on.
  bool run_holding = false;
  int16_t run_y = 0;
  int16_t last_y = 0;
  std::vector<int16_t> run;  // pairs xLeft, xRight

  // The further spans of the lines, as one-line runs {y, xLeft, xRight}.
  bool segments_holding = false;
  uint32_t segment_count = 0;  // entry count as the batch counts it
  std::vector<int16_t> segments;
};

// The scan converter of polygons (PolygonEdgeList): its edge records lie in the scratch buffer
// from 0x1388, 32 bytes each; the sorted table of them, the active list and where the scan
// stands are kept here from one call of the converter to the next.
struct PolygonScan {
  static constexpr int kMaxEdges = 512;  // the records between 0x1388 and the span list at 0x5388
  int edges = 0;
  int reversals = 0;
  bool no_crossing = false;
  bool winding = false;          // OS_WINDPOLYGON; else alternate
  int32_t min_x = 0, max_x = 0, min_y = 0, max_y = 0;
  int32_t line = 0, stop = 0, bottom = 0;  // the next line, the end of this list, the last line + 1
  int next = 0;                  // the next edge of the sorted table to activate
  std::vector<uint16_t> sorted;  // edge indices by top y, then x at the top
  std::vector<uint16_t> active;  // the active edges, by x
};

// The decoded call.
struct OutputState {
  // Clip rectangle, right and bottom exclusive.
  int16_t clip_left = 0, clip_top = 0, clip_right = 0, clip_bottom = 0;
  uint8_t clip_state = 0;  // 0 none known, 1 known, 2 loaded into the chip by a handler
  bool clip_loaded = false;     // a handler wrote the clip to the chip during this call
  bool surface_rebound = false; // a handler bound another object to the surface subchannel
  // The destination: a device bitmap in video memory (deReserved1 is VramTag), with its pitch
  // and the offset of its bits. The second generation counts 2 once a handler loaded them.
  uint8_t vram = 0;
  uint32_t dest_pitch = 0, dest_offset = 0;
  int32_t dest_width = 0, dest_height = 0;

  // The host's records, as passed (16:16).
  uint32_t dest = 0, draw_mode = 0, brush = 0, pen = 0;
  uint32_t points = 0;  // the point list the handlers draw
  int16_t count = 0;    // wCount

  uint16_t rop2 = 0;
  uint16_t rop2_passed = 0;  // the code of the DRAWMODE, before a memory destination rewrites it
  uint16_t bk_mode = 0;      // the saved bkMode word (the second generation's: 1 or 2)
  uint16_t host_bk_mode = 0; // the DRAWMODE's own bkMode word, which the host gets back
  uint32_t bk_color = 0, pen_color = 0;
  uint16_t pen_style = 0, brush_style = 0;
  uint16_t bits_per_pixel = 0;  // of a memory destination
  uint16_t style = 0, style_offset = 0;

  // SpanFrame: flat, and 16:16 for the far call.
  uint32_t span_frame = 0, span_frame_far = 0;
  bool span_frame_built = false;

  // The first generation's callbacks: the BitBlt row that fills interiors (SpanCallback), and
  // whether outlines are drawn by the processor (PenCallback SwPolyline) or the chip.
  uint8_t span_slot = 6;
  bool processor_pen = false;

  bool begin_scan = false;     // the begin-scan flag (0x00FF while set)
  bool pattern_set_up = false; // second generation: the first fill of the call set the brush up
  bool opaque_drawn = false;   // second generation: a fill drew with an opaque pattern (its
                               // saved bkMode's bit 1)

  // The quarter-ellipse table's semi-axes, (-1, -1) until the first table.
  int32_t quarter_a = -1, quarter_b = -1;

  ScanBatch batch;
  PolygonScan polygon;
};

}  // namespace kz::core::shape
