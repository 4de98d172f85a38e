// Presence of the driver (escape, then the sequencer's identity bytes), the display-mode refresh
// and its error box, the board information and the debug lines.
#include "cpl/driver/display_driver.h"

#include <gtest/gtest.h>

#include "cpl/driver/debug_log.h"
#include "cpl/strings/string_table.h"
#include "fake_platform.h"

namespace kz::cpl {
namespace {

using fake::PortAccess;

// Any answer other than zero is handed back unchanged, negative ones included. The ports hold
// valid identity bytes that would give 1, so 7 and -1 can only come from the escape, and the empty
// log shows that the ports were not touched.
TEST(DriverIsPresent, TheEscapeAnswerDecidesWhenItIsNotZero) {
  for (int32_t answer : {1, 7, -1}) {
    fake::FakePlatform f;
    f.ports.WithIdentity();
    f.driver.Always("IC", {answer, {}});
    DisplayDriver driver(f.platform());
    EXPECT_EQ(driver.DriverIsPresent(), answer);
    EXPECT_TRUE(f.ports.log.empty());
  }
}

// With no "IC" answer set up, the check goes on to the ports.
TEST(DriverIsPresent, IdentityBytesThroughThePorts) {
  fake::FakePlatform f;
  f.ports.WithIdentity();
  // An index other than zero makes the final restore visible in the log.
  f.ports.sequencerIndex = 0x05;
  DisplayDriver driver(f.platform());
  EXPECT_EQ(driver.DriverIsPresent(), 1);
  // The current index is read first, because selecting registers 0x11 and 0x12 overwrites it. The
  // last write puts 0x05 back, so that other users of the sequencer find their register still
  // selected.
  const std::vector<PortAccess> expected = {
      {false, 0x3C4, 0x05}, {true, 0x3C4, 0x11}, {false, 0x3C5, 0x9E},
      {true, 0x3C4, 0x12},  {false, 0x3C5, 0xB4}, {true, 0x3C4, 0x05}};
  EXPECT_EQ(f.ports.log, expected);
}

TEST(DriverIsPresent, WrongIdentityBytes) {
  struct Case {
    uint8_t first, second;
  };
  // Both bytes have to match: the first two cases each get just one of them wrong.
  for (const Case c : {Case{0x9E, 0xB5}, Case{0x9F, 0xB4}, Case{0xFF, 0xFF}}) {
    fake::FakePlatform f;
    f.ports.sequencer[0x11] = c.first;
    f.ports.sequencer[0x12] = c.second;
    DisplayDriver driver(f.platform());
    EXPECT_EQ(driver.DriverIsPresent(), 0);
    EXPECT_EQ(f.ports.sequencerIndex, 0);  // restored
  }
  // Where the ports cannot be reached every read is 0xFF.
  fake::FakePlatform f;
  NullVgaPorts none;
  Platform platform = f.platform();
  // The list is positional, so it has to follow the order in which Platform takes its parts. Only
  // the fifth, the ports, is exchanged.
  Platform withoutPorts{platform.driver, platform.registry, platform.profile, platform.files,
                        none, platform.ui, platform.controls, platform.windows, platform.sheets,
                        platform.strings, platform.screen, platform.debug, platform.drawing};
  DisplayDriver driver(withoutPorts);
  EXPECT_EQ(driver.DriverIsPresent(), 0);
}

TEST(RefreshDisplayMode, ReadsRatesSettingsAndResolutionIndex) {
  fake::FakePlatform f;
  f.SetDisplaySettings("1152,864", "32");
  // The data reads as 16-bit values, low byte first: 60, 75 and 255. Count() is 2 because the
  // closing 255 is not a rate.
  f.driver.Always("QR", {75, {60, 0, 75, 0, 255, 0}});
  DisplayDriver driver(f.platform());
  driver.RefreshDisplayMode();
  EXPECT_EQ(driver.mode().width, 1152);
  EXPECT_EQ(driver.mode().height, 864);
  EXPECT_EQ(driver.mode().bitsPerPixel, 32);
  EXPECT_EQ(driver.mode().resolutionIndex, 3u);
  EXPECT_EQ(driver.mode().refreshRate, 75);
  EXPECT_EQ(driver.mode().rates.Count(), 2u);
  EXPECT_TRUE(f.ui.boxes.empty());
}

// The index depends on the width alone and only exact widths match: 720 is not rounded to a
// neighbour but gets 6, one past the last known entry, as does -1.
TEST(RefreshDisplayMode, ResolutionIndexOfEveryWidth) {
  const std::pair<int32_t, uint32_t> cases[] = {{640, 0},  {800, 1},  {1024, 2}, {1152, 3},
                                                {1280, 4}, {1600, 5}, {720, 6},  {-1, 6}};
  for (auto [width, index] : cases) EXPECT_EQ(ResolutionIndex(width), index) << width;
}

TEST(RefreshDisplayMode, ErrorBoxOncePerRunOfFailures) {
  fake::FakePlatform f;
  // Only the resolution is stored. One missing value is enough to make the refresh fail.
  f.registry.SetText(RegRoot::CurrentConfig, "Display\\Settings", "Resolution", "1024,768");
  DisplayDriver driver(f.platform());
  // While the box is up, the platform's message loop runs the refresh again.
  f.ui.whileShown = [&] { driver.RefreshDisplayMode(); };
  // Three refreshes fail here, counting the one run from inside the box, yet one box appears. The
  // failure therefore has to be noted before the box is shown; noted afterwards, the inner refresh
  // would open another box, and so on without end.
  driver.RefreshDisplayMode();
  driver.RefreshDisplayMode();
  ASSERT_EQ(f.ui.boxes.size(), 1u);
  EXPECT_EQ(f.ui.boxes[0].text,
            "I have encountered problems in getting Desktop information.  Please be aware that "
            "information shown maybe incorrect.");
  EXPECT_EQ(f.ui.boxes[0].caption, "Quillon 95");
  EXPECT_EQ(f.ui.boxes[0].style, MB_OK | MB_ICONERROR);
  EXPECT_EQ(f.ui.boxes[0].owner, nullptr);
  // A value that could not be read is reported as -1 instead of keeping an older one.
  EXPECT_EQ(driver.mode().bitsPerPixel, -1);

  f.SetDisplaySettings("1024,768", "8");
  // A refresh that succeeds ends the run of failures, which lets the next failure show the box
  // again.
  driver.RefreshDisplayMode();
  EXPECT_EQ(f.ui.boxes.size(), 1u);
  f.registry.SetText(RegRoot::CurrentConfig, "Display\\Settings", "BitsPerPixel", "");
  driver.RefreshDisplayMode();
  EXPECT_EQ(f.ui.boxes.size(), 2u);  // a new run of failures
}

TEST(CollectBoardInfo, EscapesAndVersions) {
  fake::FakePlatform f;
  f.driver.Always("MS", {0x40, {}});
  f.driver.Always("BV", {1, {1, 2, 3, 4}});
  f.driver.Always("ID", {1, {0, 0, 0x45, 0x3B}});
  f.driver.Always("VG", {1, {1}});
  f.files.SetVersion("C:\\WINDOWS\\SYSTEM\\VELRAN.DRV", {0x00040003, 0x00000451});
  // This file and the library share the low half 0x00070009, which shows that different words are
  // used: the extension takes the low word, 9, and the library the high word, 7.
  f.files.SetVersion("C:\\WINDOWS\\SYSTEM\\QVRXCPL.DLL", {0x00010002, 0x00070009});
  f.files.SetVersion("C:\\WINDOWS\\SYSTEM\\FERRIC2X.DLL", {0x00050006, 0x00070009});
  DisplayDriver driver(f.platform());
  driver.CollectBoardInfo();
  const BoardInfo& b = driver.board();
  // The escape answers in units of 64 KB: 0x40 * 0x10000 = 0x400000, which is 4 MB.
  EXPECT_EQ(b.memorySize, 0x400000u);
  EXPECT_EQ(b.biosVersion, (std::array<uint8_t, 4>{1, 2, 3, 4}));
  // Bytes 2 and 3 of the answer, low byte first: 0x45 and 0x3B give 0x3B45.
  EXPECT_EQ(b.deviceId, 0x3B45);
  EXPECT_EQ(b.addInPresent, 1);
  EXPECT_EQ(b.driverVersion, (ProductVersion3{4, 3, 0x451}));
  EXPECT_EQ(b.extensionVersion, (ProductVersion3{1, 2, 9}));
  EXPECT_EQ(b.libraryVersion, (ProductVersion3{5, 6, 7}));  // the high word of the low half
  EXPECT_EQ(f.driver.Commands(), (std::vector<std::string>{"MS", "BV", "ID", "VG"}));
  EXPECT_TRUE(f.debug.lines.empty());
}

// Each file is looked up on its own, so two without a version do not stop the third from being
// filled in.
TEST(CollectBoardInfo, FilesWithoutVersionsKeepTheirFields) {
  fake::FakePlatform f;
  f.files.SetVersion("C:\\WINDOWS\\SYSTEM\\QVRXCPL.DLL", {0x00010002, 0x00000003});
  DisplayDriver driver(f.platform());
  driver.CollectBoardInfo();
  EXPECT_EQ(driver.board().driverVersion, (ProductVersion3{0, 0, 0}));
  EXPECT_EQ(driver.board().libraryVersion, (ProductVersion3{0, 0, 0}));
  EXPECT_EQ(driver.board().extensionVersion, (ProductVersion3{1, 2, 3}));
  f.files.SetVersion("C:\\WINDOWS\\SYSTEM\\VELRAN.DRV", {0x00040003, 0x00000451});
  // Collecting again reads the files anew, so a version that has turned up since then is picked
  // up.
  driver.CollectBoardInfo();
  EXPECT_EQ(driver.board().driverVersion, (ProductVersion3{4, 3, 0x451}));
}

TEST(CollectBoardInfo, AddInEscapeFailuresGoToTheDebugger) {
  fake::FakePlatform f;
  DisplayDriver driver(f.platform());
  driver.CollectBoardInfo();  // "VG" not implemented
  EXPECT_EQ(f.debug.lines, (std::vector<std::string>{"QVRX: ExtEscape not implemented.\r\n"}));
  EXPECT_EQ(driver.board().addInPresent, 0);

  f.debug.lines.clear();
  // The data byte says 1, but a negative answer means failure, so the byte is ignored and
  // addInPresent stays 0. The error number is printed in hexadecimal, 0x1F as "1f".
  f.driver.Always("VG", {-1, {1}});
  f.driver.SetLastError(0x1F);
  driver.CollectBoardInfo();
  EXPECT_EQ(f.debug.lines, (std::vector<std::string>{"QVRX: Error in ExtEscape.\r\n",
                                                     "QVRX: Error number = 1f \r\n"}));
  EXPECT_EQ(driver.board().addInPresent, 0);
}

TEST(DebugLog, LinesAreCutToTheirLimit) {
  fake::RecordingDebug debug;
  const std::string longText(400, 'x');
  // The limit counts the prefix and the line end too. The text is cut early enough for "\r\n" to
  // fit, so even an overlong message still ends its line.
  DebugLog(debug, "%s", longText.c_str());
  ASSERT_EQ(debug.lines.size(), 1u);
  EXPECT_EQ(debug.lines[0].size(), kDebugLineLimit);
  EXPECT_EQ(debug.lines[0].substr(0, 7), "QVRX: x");
  EXPECT_EQ(debug.lines[0].substr(kDebugLineLimit - 3), "x\r\n");
}

}  // namespace
}  // namespace kz::cpl
