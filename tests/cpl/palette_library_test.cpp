// The palette hardware library: the ramps against a reference written from their definitions,
// and the palettes programmed through the ports and read back from the stand-in of the
// controller: primary and secondary, the correction-mode register, a controller that never
// answers.
#include "cpl/palette/palette_library.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "fake_platform.h"
#include "ramp_reference.h"

namespace kz::cpl {
namespace {

using namespace test;

constexpr RampCurve kCurves[] = {RampCurve::Power, RampCurve::Linear, RampCurve::Parabola,
                                 RampCurve::Logarithm};

TEST(Ramps, ContrastLevel) {
  // A level scales the distance from the table's middle by (level + 100) / 100. Level 0 gives back
  // the index, -100 puts every index on 128, and 100 doubles the distance: index 0 gives -128 and
  // 255 gives 382. The results are not limited to the table.
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(ContrastLevel(0, i, 256), i);
    EXPECT_EQ(ContrastLevel(-100, i, 256), 128);
    EXPECT_EQ(ContrastLevel(100, i, 256), 128 + 2 * (i - 128));
    // These levels leave fractions, which are cut off toward the middle. Level -1 at index 127
    // gives 128 + trunc(-0.99) = 128, where rounding down would give 127.
    for (int level : {-64, -63, -1, 1, 17, 63, 64})
      EXPECT_EQ(ContrastLevel(level, i, 256), RefContrast(level, i, 256)) << level << " " << i;
  }
  // The smaller table turns about 16. Level 64 at index 31 gives 16 + trunc(24.6) = 40, which is
  // past its end.
  for (int i = 0; i < 32; ++i)
    for (int level : {-64, -1, 0, 1, 64})
      EXPECT_EQ(ContrastLevel(level, i, 32), RefContrast(level, i, 32)) << level << " " << i;
}

// Brightening takes the level as it is and darkening takes it negated, so one list of positive
// levels serves both. Level 0 is left out because the ramps apply neither function for it.
TEST(Ramps, BrightenAndDarkenAgainstTheDefinitions) {
  for (const int m : {63, 255})
    for (RampCurve curve : kCurves)
      for (int v = 0; v <= m; ++v)
        for (int level : {1, 2, 31, 63, 64}) {
          SCOPED_TRACE(testing::Message() << "curve " << int(curve) << " m " << m << " v " << v
                                          << " level " << level);
          EXPECT_EQ(BrightenLevel(curve, level, v, m), RefLevel(true, curve, level, v, m));
          EXPECT_EQ(DarkenLevel(curve, -level, v, m), RefLevel(false, curve, -level, v, m));
        }
  // The edges the definitions give: the power curve leaves black and the top alone.
  EXPECT_EQ(BrightenLevel(RampCurve::Power, 64, 0, 255), 0);
  // At the top v / m is 1, and any power of 1 is 1, so the level has no effect there.
  EXPECT_EQ(BrightenLevel(RampCurve::Power, 64, 255, 255), 255);
  EXPECT_EQ(DarkenLevel(RampCurve::Power, -64, 0, 255), 0);
  // The change here is ln 256 * 45 = 249.5, rounded to 250, so without the cap a 6-bit component
  // would leave its range.
  EXPECT_EQ(BrightenLevel(RampCurve::Logarithm, 64, 0, 63), 63);  // capped at m
}

// Fixture with a recognisable palette in each table of the fake ports. The library is built from
// ports and debug, so both must stay declared before it: members are constructed in the order of
// their declaration.
class PaletteTest : public ::testing::Test {
 protected:
  PaletteTest() {
    ports.WithPaletteHardware();
    ports.logAccesses = false;
    // The three components of an entry always differ from each other, so a swapped channel shows
    // as well as a shifted index. Entry 7 is 7, 248, 5Dh.
    for (size_t i = 0; i < 256; ++i)
      ports.primary[i] = {uint8_t(i), uint8_t(255 - i), uint8_t(i ^ 0x5A)};
    for (size_t i = 0; i < 32; ++i) ports.secondary[i] = {uint8_t(8 * i), 7, uint8_t(31 - i)};
  }
  fake::FakeVgaPorts ports;
  fake::RecordingDebug debug;
  PaletteLibrary library{ports, debug};
};

TEST_F(PaletteTest, ExtendedRegistersThroughTheirWindow) {
  // Some other sequencer register is selected beforehand, as if its user had been interrupted. An
  // extended access moves the index for its own use and must leave both this index and the
  // register's value as they were.
  ports.sequencerIndex = 0x07;
  ports.sequencer[0x07] = 0x42;
  library.Initialise(16, CorrectionSelector::Gamma);
  library.WriteExtReg(0xE6, 0x99);
  EXPECT_EQ(ports.ext[0xE6], 0x99);
  EXPECT_EQ(library.ReadExtReg(0xE6), 0x99);
  EXPECT_EQ(ports.sequencerIndex, 0x07);  // the index put back
  EXPECT_EQ(ports.sequencer[0x07], 0x42);
  // The window register receives the number without its two low bits: E6h >> 2 = 39h.
  EXPECT_EQ(ports.sequencer[0x1D], 0xE6 >> 2);

  library.WriteE0(0x01);
  EXPECT_EQ(ports.ext[0xE0], 0x11);  // bit 4 in every write above 8 bits
  // The colour depth comes from the latest Initialise, so the same write now goes out without bit
  // 4.
  library.Initialise(8, CorrectionSelector::Gamma);
  library.WriteE0(0x01);
  EXPECT_EQ(ports.ext[0xE0], 0x01);

  // C7h has every bit set but 3 to 5, the three that each byte contributes, so the gathered value
  // must be 0 whatever surrounds them. Three bytes of three bits hold nine, hence 1FFh as the
  // largest value below.
  std::array<uint8_t, 3> spread = {0xC7, 0xC7, 0xC7};
  EXPECT_EQ(GatherValue(spread), 0u);
  for (uint32_t v : {0u, 1u, 0x155u, 0x1FFu}) {
    library.WriteSpreadValue(v);
    EXPECT_EQ(library.ReadSpreadValue(), v);
  }
  // The bits around the field start out set and must survive the write: C7h with bits 3-5 filled
  // is FFh.
  ports.ext[0xE5] = 0xC7;
  library.WriteSpreadValue(0x1FF);
  EXPECT_EQ(ports.ext[0xE5], 0xFF);  // bits 3-5 only
}

TEST_F(PaletteTest, PalettesReadAndWrittenThroughTheirRoute) {
  library.Initialise(32, CorrectionSelector::Gamma);
  // Reading the palettes may change E0 on the way, so it starts from a value that can be
  // recognised afterwards.
  ports.ext[0xE0] = 0x06;
  PrimaryTable primary;
  SecondaryTable secondary;
  ASSERT_TRUE(library.ReadPrimaryPalette(primary));
  ASSERT_TRUE(library.ReadSecondaryPalette(secondary));
  EXPECT_EQ(primary[7], (DacEntry{7, 248, 7 ^ 0x5A}));
  EXPECT_EQ(secondary[31], (DacEntry{248, 7, 0}));
  EXPECT_EQ(ports.ext[0xE0], 0x16);  // E0 put back (with bit 4)

  // Each table gets its own pattern and the secondary goes first. If the primary's write reached
  // the wrong table, secondary entry 0 would read 1, 2, 3.
  for (auto& e : primary) e = {1, 2, 3};
  for (auto& e : secondary) e = {4, 5, 6};
  ASSERT_TRUE(library.WriteSecondaryPalette(secondary));
  ASSERT_TRUE(library.WritePrimaryPalette(primary));
  EXPECT_EQ(ports.primary[255], (DacEntry{1, 2, 3}));
  EXPECT_EQ(ports.secondary[0], (DacEntry{4, 5, 6}));
  EXPECT_EQ(ports.dacFaults, 0);
  // 256 and 32 are the first indexes past the two tables. They are refused with false and do not
  // wrap round to entry 0.
  EXPECT_FALSE(library.WritePrimaryEntry(256, {0, 0, 0}));
  EXPECT_FALSE(library.WriteSecondaryEntry(32, {0, 0, 0}));
  // Index 31 exists in both tables, so the check of primary entry 31 below proves that the single
  // write went to the secondary alone.
  ASSERT_TRUE(library.WriteSecondaryEntry(31, {9, 9, 9}));
  DacEntry e{};
  ASSERT_TRUE(library.ReadSecondaryEntry(31, e));
  EXPECT_EQ(e, (DacEntry{9, 9, 9}));
  EXPECT_EQ(ports.primary[31], (DacEntry{1, 2, 3}));
}

TEST_F(PaletteTest, CorrectionModes) {
  library.Initialise(16, CorrectionSelector::Gamma);
  EXPECT_EQ(library.SetCorrectionMode(2), 2);
  EXPECT_EQ(ports.ext[0xE0] & 0x0F, 0x02);
  EXPECT_EQ(library.SetCorrectionMode(3), 0);  // 3 counts as 0
  EXPECT_EQ(library.SetCorrectionMode(5), 1);  // mode & 3
  // Changing the selector leaves E0 as it is. The last gamma call left 1 in the low bits, and
  // chroma mode 2 adds 2 << 2, which makes 9.
  library.Initialise(16, CorrectionSelector::Chroma);
  EXPECT_EQ(library.SetCorrectionMode(2), 2);
  EXPECT_EQ(ports.ext[0xE0] & 0x0F, 0x09);  // chroma in bits 2-3, gamma's 1 kept
  // At 8 bits the other table's mode is refused: gamma 2, chroma 1.
  library.Initialise(8, CorrectionSelector::Chroma);
  // Callers must go by the mode returned, not the one they asked for: here 1 comes back as 2, and
  // with gamma 2 comes back as 1. Mode 0 is accepted.
  EXPECT_EQ(library.SetCorrectionMode(1), 2);
  library.Initialise(8, CorrectionSelector::Gamma);
  EXPECT_EQ(library.SetCorrectionMode(2), 1);
  EXPECT_EQ(library.SetCorrectionMode(0), 0);
}

TEST_F(PaletteTest, LoadSavesOnceAndWritesTheWorkingTable) {
  const auto found = ports.primary;
  library.Initialise(8, CorrectionSelector::Gamma);
  ASSERT_TRUE(library.LoadPrimaryPalette());
  EXPECT_EQ(library.savedPrimary(), found);
  EXPECT_EQ(library.workPrimary(), found);  // at 8 bits the working table is the saved one
  EXPECT_EQ(ports.primary, found);

  library.Initialise(16, CorrectionSelector::Gamma);
  // Entry 3 was 3, 252, 59h when it was saved. A second save would pick up these zeros, and the
  // comparison with the first copy would fail.
  ports.primary[3] = {0, 0, 0};  // the hardware changes: the first save stays
  ASSERT_TRUE(library.LoadPrimaryPalette());
  EXPECT_EQ(library.savedPrimary(), found);
  // Above 8 bits the working table is a grey ramp and not the saved palette. With 256 entries each
  // component equals its index.
  for (int i = 0; i < 256; ++i) {
    const auto v = uint8_t(std::lround(i * 255.0 / 255.0));
    EXPECT_EQ(ports.primary[size_t(i)], (DacEntry{v, v, v}));
  }
  ASSERT_TRUE(library.LoadSecondaryPalette());
  // The 32 entries are stretched over the full 0 to 255 and rounded to nearest: entry 1 is 8.2, so
  // 8, and entry 16 is 131.6, so 132.
  for (int i = 0; i < 32; ++i) {
    const auto v = uint8_t(std::lround(i * 255.0 / 31.0));
    EXPECT_EQ(ports.secondary[size_t(i)], (DacEntry{v, v, v}));
  }
  EXPECT_EQ(ports.secondary[31], (DacEntry{255, 255, 255}));
}

TEST_F(PaletteTest, RampsProgrammedPerChannel) {
  // Every level at the edges and samples between, a different one per channel, both palettes.
  library.Initialise(32, CorrectionSelector::Gamma);
  ASSERT_TRUE(library.LoadPrimaryPalette());
  ASSERT_TRUE(library.LoadSecondaryPalette());
  // Copies taken before the first ramp. Every combination starts from them, so the expected tables
  // do not depend on the ramps applied earlier in the loops.
  const PrimaryTable basePrimary = library.workPrimary();
  const SecondaryTable baseSecondary = library.workSecondary();
  const int levels[] = {-64, -63, -32, -1, 0, 1, 20, 63, 64};
  for (RampCurve curve : kCurves)
    for (int b : levels)
      for (int c : {-64, 0, 64, 13}) {
        SCOPED_TRACE(testing::Message() << "curve " << int(curve) << " b " << b << " c " << c);
        // The second channel gets the opposite levels, so one call brightens and darkens at once.
        // The third gets half the brightness, cut toward zero: b = 1 gives 0, which leaves that
        // channel's brightness alone.
        const std::array<int32_t, 3> bright = {b, -b, b / 2}, contrast = {c, -c, 0};
        ASSERT_TRUE(library.ApplyPrimaryRamp(curve, bright, contrast, basePrimary));
        EXPECT_EQ(ports.primary, RefRamp(curve, {b, -b, b / 2}, {c, -c, 0}, basePrimary, 255));
        ASSERT_TRUE(library.ApplySecondaryRamp(curve, bright, contrast, baseSecondary));
        // The secondary has fewer entries but components of the same range, so its maximum is 255
        // too.
        EXPECT_EQ(ports.secondary,
                  RefRamp(curve, {b, -b, b / 2}, {c, -c, 0}, baseSecondary, 255));
      }
  EXPECT_EQ(ports.dacFaults, 0);
}

TEST_F(PaletteTest, AControllerThatNeverAnswersIsNotWaitedOnForever) {
  library.Initialise(32, CorrectionSelector::Gamma);
  ports.dacAnswers = false;
  const auto before = ports.primary;
  // All zeros differs from the fixture's entry 0, which is 0, 255, 5Ah, so even one entry written
  // would show.
  PrimaryTable table{};
  EXPECT_FALSE(library.WritePrimaryPalette(table));
  EXPECT_EQ(ports.primary, before);  // untouched
  // The limit is spent once for the whole call: the first wait that runs out abandons the palette.
  // Waiting again for each of the 256 entries would multiply the reads.
  EXPECT_EQ(ports.statusReads, int(kDacWaitLimit));
  EXPECT_EQ(ports.dacFaults, 0);
  ASSERT_FALSE(debug.lines.empty());
  EXPECT_EQ(debug.lines.back(), "QVRX: Display controller does not answer: palette not written.\r\n");
  EXPECT_FALSE(library.LoadPrimaryPalette());
  EXPECT_FALSE(library.primarySaved());  // tried again next time
  EXPECT_EQ(ports.ext[0xE0], 0x10);      // E0 put back all the same
}

TEST(PaletteHelpers, TextAndPercent) {
  EXPECT_EQ(FormatInt(-64), "-64");
  EXPECT_EQ(FormatInt(0), "0");
  EXPECT_EQ(ParseInt("-12"), -12);
  // The whole text has to be a number; digits followed by anything else give no value.
  EXPECT_EQ(ParseInt("12a"), std::nullopt);
  EXPECT_EQ(ComponentPercent(255), 100);
  EXPECT_EQ(ComponentPercent(128), 50);
  EXPECT_EQ(ComponentPercent(1), 0);
}

}  // namespace
}  // namespace kz::cpl
