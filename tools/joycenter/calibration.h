// The joystick driver's calibration record (112 bytes) and the recentring of its ranges.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace kz::joycenter {

inline constexpr uint32_t kCalibrationRecordSize = 112;
using CalibrationRecord = std::array<uint8_t, kCalibrationRecordSize>;

// Byte offsets of the 32-bit fields the utility rewrites; every other byte stays as read.
inline constexpr size_t kMinXOffset = 12;
inline constexpr size_t kMinYOffset = 16;
inline constexpr size_t kMinROffset = 24;
inline constexpr size_t kMaxXOffset = 36;
inline constexpr size_t kMaxYOffset = 40;
inline constexpr size_t kMaxROffset = 48;

struct AxisRange {
  uint32_t lo = 0;
  uint32_t hi = 0;
  bool operator==(const AxisRange&) const = default;
};

// Shortens the longer side of the range so that the position lies midway. A position outside
// the range (or a range with lo above hi) leaves the range as it is.
AxisRange RecentreAxis(uint32_t position, AxisRange range);

// Recentres X, Y and, when a rudder position is given, the rudder, in place.
void RecentreRecord(CalibrationRecord& record, uint32_t x, uint32_t y,
                    std::optional<uint32_t> rudder);

uint32_t ReadField(const CalibrationRecord& record, size_t offset);
void WriteField(CalibrationRecord& record, size_t offset, uint32_t value);

}  // namespace kz::joycenter
