// Helpers of the Output tests: the records of a call (pen, points, clip, drawing mode) placed in
// host memory, slot 33 called as the host calls it, and an independent reference of the pixels
// lines light, written from the rule the platform states: a segment lights one pixel per major
// coordinate from its first point to its last, the last excluded, at the exact minor coordinate
// rounded to the nearest (a half towards greater coordinates); a segment of length 0 lights its
// point; the pen's style mask advances by each segment's major length from the polyline's first
// point; a clip keeps the pixels that lie in it.
#pragma once

#include <cstdint>
#include <vector>

#include "sim/host/output_records.h"
#include "tests/gen1/blit_fixture.h"

namespace kz::gen1::test {

struct Pt {
  int x = 0, y = 0;
};

struct RefClip {
  int left = 0, top = 0, right = 0, bottom = 0;
};

// A pixel of a line and its style bit.
struct LitPixel {
  int x = 0, y = 0;
  bool on = true;
};

// The pixels of a polyline in drawing order, clipped; pen styles 0 to 4 (others as 0).
std::vector<LitPixel> RefPolyline(const std::vector<Pt>& pts, int pen_style, const RefClip& clip);

// The pixels a polygon's interior covers by the platform's convention, clipped: on each line y the
// crossings of the edges that span it (their top line included, their bottom line not) at their
// exact x; from a crossing rounded up to the next one rounded up, the pieces that the winding
// rule (a non-zero sum of the edges' directions, +1 down) or the alternate rule (every other
// piece) keeps.
std::vector<Pt> RefPolygonFill(const std::vector<Pt>& pts, bool winding, const RefClip& clip);

// ROP2 code k (1..16) applied to pen p and destination d, bit by bit.
uint32_t Rop2Bits(int k, uint32_t p, uint32_t d);

// What a call draws with its pen: the Output call's colours and modes as the platform defines
// them for a destination of `bpp` bits.
struct RefPen {
  int style = 0;  // 0 to 6; 5 draws nothing
  uint32_t colour = 0;
  int rop2 = 13;
  uint16_t bk_mode = 2;
  uint32_t bk = 0;
};
// Draws the lit pixels into img: a style bit 1 combines the pen colour, a 0 combines bkColor
// when the background is opaque and is skipped otherwise.
void RefDrawLine(RefImage& img, const std::vector<LitPixel>& px, const RefPen& pen);

// An Output call.
struct OutCall {
  uint16_t style = 18;
  std::vector<int16_t> words;  // the points (x, y pairs) or the span records
  int count = -1;              // wCount; -1: the number of points in words
  bool pen = true;
  sim::PenFields pen_fields;
  sim::FarPtr16 brush;
  uint16_t rop2 = 13, bk_mode = 2;
  uint32_t bk = 0, text = 0;
  bool clip = false;
  RefClip clip_rect;
};

std::vector<int16_t> Words(const std::vector<Pt>& pts);

class OutputBoard : public BlitBoard {
 public:
  using BlitBoard::BlitBoard;
  uint32_t output(const Surface& dest, const OutCall& c);
  // The drawing mode of the last call.
  uint16_t last_bk_mode();

 private:
  uint32_t last_dm_ = 0;
};

}  // namespace kz::gen1::test
