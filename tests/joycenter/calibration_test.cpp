#include <gtest/gtest.h>

#include <random>

#include "tools/joycenter/calibration.h"

using namespace kz::joycenter;

struct AxisCase {
  uint32_t position;
  AxisRange before, after;
};

TEST(RecentreAxis, Table) {
  const AxisCase cases[] = {
      {600, {0, 1000}, {200, 1000}},  // the upper side is shorter: the minimum moves up
      {300, {0, 1000}, {0, 600}},     // the lower side is shorter: the maximum moves down
      {500, {0, 1000}, {0, 1000}},    // already centred
      {0, {0, 1000}, {0, 0}},         // at the minimum the range closes on it
      {1000, {0, 1000}, {1000, 1000}},
      {1200, {0, 1000}, {0, 1000}},   // outside the range: left alone
      {5, {10, 1000}, {10, 1000}},
      {50, {1000, 10}, {1000, 10}},   // an inverted range holds no position
      // Beyond 31 bits 2p overflows a 32-bit computation.
      {0xFFFFFFF0u, {0x80000000u, 0xFFFFFFFFu}, {0xFFFFFFE1u, 0xFFFFFFFFu}},
      {0x80000010u, {0x80000000u, 0xFFFFFFFFu}, {0x80000000u, 0x80000020u}},
  };
  for (const AxisCase& c : cases) {
    AxisRange got = RecentreAxis(c.position, c.before);
    EXPECT_EQ(got.lo, c.after.lo) << c.position;
    EXPECT_EQ(got.hi, c.after.hi) << c.position;
  }
}

TEST(RecentreAxis, CentredOnTheStickAndNeverWider) {
  std::mt19937 rng(7);
  for (int i = 0; i < 20000; ++i) {
    uint32_t a = rng(), b = rng();
    if (i % 4 == 0) b = a + (rng() & 0xFFF);  // narrow ranges too
    AxisRange r{std::min(a, b), std::max(a, b)};
    uint32_t p = r.lo + uint32_t((uint64_t(rng()) * (uint64_t(r.hi) - r.lo + 1)) >> 32);
    AxisRange got = RecentreAxis(p, r);
    ASSERT_EQ(uint64_t(got.lo) + got.hi, 2 * uint64_t(p));
    ASSERT_TRUE(got.lo >= r.lo && got.hi <= r.hi);
    ASSERT_TRUE(got.lo == r.lo || got.hi == r.hi);  // only one side moves
  }
}

CalibrationRecord RandomRecord(unsigned seed) {
  std::mt19937 rng(seed);
  CalibrationRecord rec;
  for (auto& b : rec) b = uint8_t(rng());
  return rec;
}

void SetRange(CalibrationRecord& rec, size_t min_offset, uint32_t lo, uint32_t hi) {
  for (int i = 0; i < 4; ++i) {
    rec[min_offset + i] = uint8_t(lo >> (8 * i));
    rec[min_offset + 24 + i] = uint8_t(hi >> (8 * i));
  }
}

TEST(RecentreRecord, PatchesOnlyItsFieldsLittleEndian) {
  for (bool rudder : {false, true}) {
    CalibrationRecord before = RandomRecord(rudder ? 2 : 1);
    SetRange(before, 12, 0, 1000);        // X
    SetRange(before, 16, 0, 1000);        // Y
    SetRange(before, 24, 100, 0x10000);   // rudder
    SetRange(before, 20, 0, 1000);        // Z: never touched
    CalibrationRecord expected = before;
    SetRange(expected, 12, 200, 1000);
    SetRange(expected, 16, 0, 600);
    if (rudder) SetRange(expected, 24, 100, 0x1E9C);  // 2 * 0xF80 - 100

    CalibrationRecord rec = before;
    RecentreRecord(rec, 600, 300, rudder ? std::optional<uint32_t>(0xF80) : std::nullopt);
    for (size_t i = 0; i < rec.size(); ++i) EXPECT_EQ(rec[i], expected[i]) << "byte " << i;
  }
}

TEST(RecentreRecord, AxisOutsideItsRangeIsSkipped) {
  CalibrationRecord rec = RandomRecord(3);
  SetRange(rec, 12, 0, 1000);
  SetRange(rec, 16, 0, 1000);
  CalibrationRecord expected = rec;
  SetRange(expected, 16, 0, 600);
  RecentreRecord(rec, 4000, 300, std::nullopt);
  EXPECT_EQ(rec, expected);
}
