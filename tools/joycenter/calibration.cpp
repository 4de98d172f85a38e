/*
 * Moves the limits of a joystick axis so that the present stick position becomes its centre.
 * RecentreRecord takes an axis's pair of fields out of the record, narrows it with RecentreAxis
 * and writes it back in place.
 */
#include "tools/joycenter/calibration.h"

namespace kz::joycenter {

AxisRange RecentreAxis(uint32_t position, AxisRange range) {
  if (position < range.lo || position > range.hi) return range;
  // 64 bits, since 2 * p can pass the 32-bit limit.
  int64_t p = position, lo = range.lo, hi = range.hi;
  // Position 30000 in 0 to 65535 has 35535 above it and 30000 below, so hi becomes 2 * 30000 - 0 =
  // 60000.
  if (hi - p > p - lo)
    hi = 2 * p - lo;
  else
    lo = 2 * p - hi;
  return {uint32_t(lo), uint32_t(hi)};  // both lie within the old range
}

// Lowest byte first. The offset must be at most 108, as the index is not checked.
uint32_t ReadField(const CalibrationRecord& record, size_t offset) {
  return uint32_t(record[offset]) | uint32_t(record[offset + 1]) << 8 |
         uint32_t(record[offset + 2]) << 16 | uint32_t(record[offset + 3]) << 24;
}

void WriteField(CalibrationRecord& record, size_t offset, uint32_t value) {
  for (size_t i = 0; i < 4; ++i) record[offset + i] = uint8_t(value >> (8 * i));
}

namespace {
void RecentreField(CalibrationRecord& record, size_t min_offset, size_t max_offset,
                   uint32_t position) {
  AxisRange r = RecentreAxis(position, {ReadField(record, min_offset), ReadField(record, max_offset)});
  WriteField(record, min_offset, r.lo);
  WriteField(record, max_offset, r.hi);
}
}  // namespace

void RecentreRecord(CalibrationRecord& record, uint32_t x, uint32_t y,
                    std::optional<uint32_t> rudder) {
  RecentreField(record, kMinXOffset, kMaxXOffset, x);
  RecentreField(record, kMinYOffset, kMaxYOffset, y);
  if (rudder) RecentreField(record, kMinROffset, kMaxROffset, *rudder);
}

}  // namespace kz::joycenter
