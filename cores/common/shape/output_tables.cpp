/*
 * Holds the data that turns an Output style into a routine in two steps: style plus offset picks a
 * row number, and the row number picks the routine by its position. The maps are written as short
 * lists of pairs that MakeMap spreads over the 100 entries.
 */
#include "cores/common/shape/output_tables.h"

#include <cstddef>

namespace kz::core::shape {

namespace {

struct Row {
  uint8_t index;
  int16_t row;
};

template <std::size_t N>
constexpr StyleMap MakeMap(const Row (&rows)[N]) {
  StyleMap m{};
  // Zero is a valid row (HwPolyline), so entries not listed must be set to -1 before the pairs are
  // placed.
  for (int16_t& v : m) v = -1;
  for (const Row& r : rows) m[r.index] = r.row;
  return m;
}

// The rows that are not -1.
constexpr Row kGen1Rows[] = {
    {3, 7},   {4, 1},   {5, 22},  {6, 4},   {7, 6},   {13, 18}, {14, 12}, {15, 22}, {16, 15},
    {17, 17}, {18, 0},  {20, 5},  {22, 5},  {23, 8},  {28, 11}, {30, 16}, {32, 16}, {33, 19},
    {39, 9},  {49, 20}, {55, 6},  {65, 17}, {72, 10}, {80, 2},  {81, 3},  {82, 21}, {90, 13},
    {91, 14},
};

// No style is listed at its memory offset: 7 + 10 = 17 gives -1 here, but row 17 in the first
// generation's map.
constexpr Row kGen2Rows[] = {
    {3, 7},  {4, 1},  {5, 22}, {6, 4},  {7, 6},  {18, 0}, {20, 5},
    {22, 5}, {23, 8}, {39, 9}, {55, 6}, {72, 10}, {80, 2}, {81, 3},
};

using R = ShapeRoutine;

}  // namespace

const StyleMap kGen1OutputStyleMap = MakeMap(kGen1Rows);
const StyleMap kGen2OutputStyleMap = MakeMap(kGen2Rows);

// Rows 12 to 21 name the same routines as rows 1 to 10; the polyline rows differ, 0 for the chip
// and 11 for the processor.
const HandlerTable kGen1OutputHandlerTable = {
    R::HwPolyline,        R::OutputScanlines,   R::OutputBeginScan,   R::OutputEndScan,
    R::OutputRectangle,   R::OutputPolygon,     R::OutputEllipse,     R::OutputArcPieChord,
    R::OutputArcPieChord, R::OutputArcPieChord, R::OutputRoundRect,   R::SwPolyline,
    R::OutputScanlines,   R::OutputBeginScan,   R::OutputEndScan,     R::OutputRectangle,
    R::OutputPolygon,     R::OutputEllipse,     R::OutputArcPieChord, R::OutputArcPieChord,
    R::OutputArcPieChord, R::OutputRoundRect,   R::OutputScanlineList, R::EndMark,
};

const HandlerTable kGen2OutputHandlerTable = {
    R::HwPolyline,        R::OutputScanlines,   R::OutputBeginScan,   R::OutputEndScan,
    R::OutputRectangle,   R::OutputPolygon,     R::OutputEllipse,     R::OutputArcPieChord,
    R::OutputArcPieChord, R::OutputArcPieChord, R::OutputRoundRect,   R::Empty,
    R::OutputScanlines,   R::OutputBeginScan,   R::OutputEndScan,     R::OutputRectangle,
    R::OutputPolygon,     R::OutputEllipse,     R::OutputArcPieChord, R::OutputArcPieChord,
    R::OutputArcPieChord, R::OutputRoundRect,   R::OutputScanlineList, R::Empty,
};

}  // namespace kz::core::shape
