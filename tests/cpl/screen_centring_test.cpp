// Screen centring: the stored value of a mode and its strict reading, the pad's clicks, Apply,
// and the sheet's Cancel after the centre button or after Apply.
#include "cpl/centring/screen_centring.h"

#include <gtest/gtest.h>

#include <random>

#include "cpl/driver/driver_registry.h"
#include "fake_platform.h"

namespace kz::cpl {
namespace {

class CentringTest : public ::testing::Test {
 protected:
  CentringTest() {
    mode.width = 1024;
    mode.height = 768;
    mode.bitsPerPixel = 16;
    mode.refreshRate = 75;
    SetHardware(0x54, 0x80, 0x1F, 0xEA, 0x8C);
  }
  void SetHardware(uint8_t r04, uint8_t r05, uint8_t r07, uint8_t r10, uint8_t r11) {
    auto& c = f.ports.crtc;
    c[0x04] = r04, c[0x05] = r05, c[0x07] = r07, c[0x10] = r10, c[0x11] = r11;
  }
  CrtcShadow Hardware() const {
    const auto& c = f.ports.crtc;
    return {c[0x04], c[0x05], c[0x07], c[0x10], c[0x11]};
  }
  std::optional<std::string> Stored() const {
    return f.registry.Text(RegRoot::LocalMachine, DriverKeyPath(DriverKeyKind::ScreenCentering),
                           "1024x768x16x75");
  }
  void Store(std::string_view text) {
    f.registry.SetText(RegRoot::LocalMachine, DriverKeyPath(DriverKeyKind::ScreenCentering),
                       "1024x768x16x75", text);
  }

  fake::FakePlatform f;
  Platform p = f.platform();
  DisplayMode mode;
  ScreenCentring centring;
};

TEST_F(CentringTest, ValueNameAndFormat) {
  EXPECT_EQ(CentringValueName(mode), "1024x768x16x75");
  DisplayMode unknown;  // nothing could be read
  EXPECT_EQ(CentringValueName(unknown), "-1x-1x4294967295x0");
  EXPECT_EQ(FormatCentringValue({0x54, 0x80, 0x1F, 0xEA, 0x8C}), "54,80,1f,ea,8c");
  EXPECT_EQ(FormatCentringValue({0, 1, 2, 3, 4}), "00,01,02,03,04");
}

TEST_F(CentringTest, StrictReadingOfTheStoredValue) {
  EXPECT_EQ(ParseCentringValue("54,80,1f,ea,8c"), (CrtcShadow{0x54, 0x80, 0x1F, 0xEA, 0x8C}));
  // Only what "%02x" writes: two lower-case digits a byte.
  for (const char* bad : {"", "54,80,1f,ea", "54,80,1f,ea,8c,00", "54,80,1f,ea,18c",
                          "54,80,1f,ea,8c,", "54, 80,1f,ea,8c", "54;80;1f;ea;8c", "54,80,1f,ea,zz",
                          "-1,80,1f,ea,8c", "54,80,1F,EA,8C", "54,80,f,ea,8c", "54,80,01f,ea,8c"})
    EXPECT_EQ(ParseCentringValue(bad), std::nullopt) << bad;

  std::mt19937 random(3);
  std::uniform_int_distribution<uint32_t> byte(0, 0xFF);
  for (int i = 0; i < 200; ++i) {
    const CrtcShadow s{byte(random), byte(random), byte(random), byte(random), byte(random)};
    EXPECT_EQ(ParseCentringValue(FormatCentringValue(s)), s);
  }
}

TEST_F(CentringTest, LoadTakesTheStoredValueElseTheHardware) {
  Store("01,02,03,04,05");
  centring.LoadCentring(p, mode);
  EXPECT_EQ(centring.shadow(), (CrtcShadow{1, 2, 3, 4, 5}));
  EXPECT_EQ(Hardware(), (CrtcShadow{0x54, 0x80, 0x1F, 0xEA, 0x8C}));  // not written
  for (const char* unreadable : {"", "01,02,03"}) {
    Store(unreadable);
    centring.LoadCentring(p, mode);
    EXPECT_EQ(centring.shadow(), Hardware()) << unreadable;
  }
}

TEST_F(CentringTest, ApplyAfterANudgeStoresTheHardware) {
  centring.OnPageActive(p, mode);
  centring.StoreCentring(p, mode);  // centred: nothing
  EXPECT_EQ(Stored(), std::nullopt);
  centring.OnPadClick(p, mode, PadRegion::Left);
  EXPECT_FALSE(centring.centred());
  centring.StoreCentring(p, mode);
  EXPECT_EQ(Stored(), "55,81,1f,ea,0c");
  ScreenCentring reloaded;
  reloaded.LoadCentring(p, mode);
  EXPECT_EQ(reloaded.shadow(), Hardware());
}

TEST_F(CentringTest, CentreClearsAndTellsTheDriver) {
  Store("54,80,1f,ea,8c");
  centring.OnPageActive(p, mode);
  centring.OnPadClick(p, mode, PadRegion::Top);
  centring.OnPadClick(p, mode, PadRegion::Centre);
  EXPECT_EQ(Stored(), "");
  EXPECT_TRUE(centring.centred());
  EXPECT_FALSE(centring.kept());
  EXPECT_EQ(f.driver.Commands(), std::vector<std::string>{"SC"});
  centring.OnPadClick(p, mode, PadRegion::Centre);  // nothing stored any more
  EXPECT_TRUE(centring.kept());
}

TEST_F(CentringTest, CancelAfterCentreRestoresTheValueAndTheHardware) {
  Store("54,80,1f,ea,8c");
  centring.OnPageActive(p, mode);
  centring.OnPadClick(p, mode, PadRegion::Right);
  centring.OnPadClick(p, mode, PadRegion::Centre);
  SetHardware(0x60, 0x70, 0x00, 0xF0, 0x83);  // the driver's own centring, protected
  centring.OnCancel(p, mode);
  EXPECT_EQ(Stored(), "54,80,1f,ea,8c");
  // The retrace fields of the position at activation; the other bits as the mode has them.
  EXPECT_EQ(Hardware(), (CrtcShadow{0x54, 0x60, 0x04, 0xEA, 0x8C}));
  EXPECT_FALSE(centring.centred());
  EXPECT_TRUE(centring.kept());
}

TEST_F(CentringTest, CancelWithoutAMoveWritesNoPort) {
  // A stored value that differs from the hardware (07h = 0xFF would rewrite the overflow bits of
  // every vertical timing): activation and Cancel leave the controller alone.
  Store("00,00,ff,00,00");
  centring.OnPageActive(p, mode);
  f.ports.log.clear();
  centring.OnCancel(p, mode);
  for (const fake::PortAccess& a : f.ports.log) EXPECT_FALSE(a.write) << a.port;
  EXPECT_EQ(Hardware(), (CrtcShadow{0x54, 0x80, 0x1F, 0xEA, 0x8C}));
}

TEST_F(CentringTest, CancelReturnsToTheHardwareAtActivationNotToTheStoredValue) {
  Store("01,02,03,04,05");
  centring.OnPageActive(p, mode);
  centring.OnPadClick(p, mode, PadRegion::Top);
  centring.OnPadClick(p, mode, PadRegion::Left);
  centring.OnCancel(p, mode);
  EXPECT_EQ(Hardware(), (CrtcShadow{0x54, 0x80, 0x1F, 0xEA, 0x8C}));
  EXPECT_EQ(Stored(), "01,02,03,04,05");
}

TEST_F(CentringTest, CentreClearsAStoredTextThatDoesNotRead) {
  Store("junk");
  centring.OnPageActive(p, mode);
  centring.OnPadClick(p, mode, PadRegion::Centre);
  EXPECT_EQ(Stored(), "");
  EXPECT_FALSE(centring.kept());
  centring.OnCancel(p, mode);
  EXPECT_EQ(Stored(), "junk");  // Cancel puts back exactly what was there
}

TEST_F(CentringTest, CancelAfterApplyKeepsWhatApplyStored) {
  // Nudged and applied, nudged again, then Cancel: the applied position comes back.
  centring.OnPageActive(p, mode);
  centring.OnPadClick(p, mode, PadRegion::Top);
  centring.StoreCentring(p, mode);
  centring.SettleAfterApply(p);
  const CrtcShadow applied = Hardware();
  centring.OnPadClick(p, mode, PadRegion::Top);
  centring.OnCancel(p, mode);
  EXPECT_EQ(Hardware(), applied);
  EXPECT_EQ(Stored(), FormatCentringValue(applied));

  // Centre on a stored value and Apply: Cancel leaves the value cleared and the hardware alone.
  centring.OnPageActive(p, mode);
  centring.OnPadClick(p, mode, PadRegion::Centre);
  centring.StoreCentring(p, mode);
  SetHardware(0x60, 0x70, 0x00, 0xF0, 0x03);  // the driver's centring after "SC"
  centring.SettleAfterApply(p);
  centring.OnCancel(p, mode);
  EXPECT_EQ(Stored(), "");
  EXPECT_EQ(Hardware(), (CrtcShadow{0x60, 0x70, 0x00, 0xF0, 0x03}));
}

TEST_F(CentringTest, NoHardwareWriteOnCancelOnceTheModeChanged) {
  centring.OnPageActive(p, mode);
  centring.OnDisplayChange();
  f.ports.log.clear();
  centring.OnCancel(p, mode);
  EXPECT_TRUE(f.ports.log.empty());
}

}  // namespace
}  // namespace kz::cpl
