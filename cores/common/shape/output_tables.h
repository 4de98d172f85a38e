// The Output dispatch tables, in one order in both generations: OutputStyleMap (100 rows indexed
// by style + style offset, each a row of OutputHandlerTable or -1) and OutputHandlerTable (24
// rows naming the routine of each row).
#pragma once

#include <array>
#include <cstdint>

namespace kz::core::shape {

// The routines a handler row can name.
enum class ShapeRoutine : uint8_t {
  HwPolyline,
  OutputScanlines,
  OutputBeginScan,
  OutputEndScan,
  OutputRectangle,
  OutputPolygon,
  OutputEllipse,
  OutputArcPieChord,
  OutputRoundRect,
  SwPolyline,
  OutputScanlineList,
  Empty,    // a row without a routine
  EndMark,  // the table's end mark 0xFFFFFFFF
};

using StyleMap = std::array<int16_t, 100>;
using HandlerTable = std::array<ShapeRoutine, 24>;

extern const StyleMap kGen1OutputStyleMap;
extern const HandlerTable kGen1OutputHandlerTable;
extern const StyleMap kGen2OutputStyleMap;
extern const HandlerTable kGen2OutputHandlerTable;

// The row of style + offset, -1 when the map does not serve it (also past the map's end).
inline int16_t StyleRow(const StyleMap& map, uint32_t index) {
  return index < map.size() ? map[index] : int16_t(-1);
}

}  // namespace kz::core::shape
