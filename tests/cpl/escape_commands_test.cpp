// Each escape command's exact input and output buffers, as the driver interface lays them down.
#include "cpl/driver/escape_commands.h"

#include <gtest/gtest.h>

#include <functional>

#include "scripted_driver.h"

namespace kz::cpl {
namespace {

using Bytes = std::vector<uint8_t>;

// One row of the table: a call that sends a single command, and the bytes the driver must find in
// both buffers at that moment.
struct BufferCase {
  const char* name;
  std::function<void(DriverChannel&)> send;
  Bytes in;
  Bytes outBefore;  // the output buffer as the driver receives it
};

TEST(EscapeCommands, BuffersOfEveryCommand) {
  // Numbers lie low byte first. For "SM value", 0x1234 becomes 34 12 and the 32-bit -2 becomes FE
  // FF FF FF; plain "SM" shows that the second argument defaults to 0. "QR" hands over eight
  // 16-bit slots preset to 255, the end mark. The "TC" characters run against intuition: '0'
  // switches the output on and '1' switches it off.
  const BufferCase cases[] = {
      {"IC", [](DriverChannel& d) { SendIdentityCheck(d); }, {'I', 'C', 0}, {}},
      {"SM", [](DriverChannel& d) { DriverSetMode(d, kSetModeAgain); },
       {'S', 'M', 8, 0, 0, 0, 0, 0}, {}},
      {"SM value", [](DriverChannel& d) { DriverSetMode(d, 0x1234, -2); },
       {'S', 'M', 0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF}, {}},
      {"SC", [](DriverChannel& d) { DriverCenteringCommand(d); }, {'S', 'C', 0}, {}},
      {"QR", [](DriverChannel& d) { DisplayMode m; QueryRefreshRates(d, m); },
       {'Q', 'R', 0, 0, 0, 0, 0, 0},
       {255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0}},
      {"MS", [](DriverChannel& d) { QueryMemorySize(d); }, {'M', 'S', 0}, {}},
      {"BV", [](DriverChannel& d) { QueryBiosVersion(d); }, {'B', 'V', 0}, {0, 0, 0, 0}},
      {"ID", [](DriverChannel& d) { QueryDeviceId(d); }, {'I', 'D', 0}, {0, 0, 0, 0}},
      {"VG", [](DriverChannel& d) { std::array<uint8_t, 12> r; QueryAddIn(d, r); },
       {'V', 'G', 0}, Bytes(12, 0)},
      {"TS", [](DriverChannel& d) { TvStatus s; QueryTvStatus(d, s); }, {'T', 'S', 0}, {}},
      {"TC on", [](DriverChannel& d) { SetTvOutput(d, TvSwitch::On); }, {'T', 'C', 0}, {'0'}},
      {"TC off", [](DriverChannel& d) { SetTvOutput(d, TvSwitch::Off); }, {'T', 'C', 0}, {'1'}},
      {"TW", [](DriverChannel& d) { WriteTvRegister(d, 0x0105, 0x3D); }, {'T', 'W', 0},
       {0x05, 0x01, 0x3D, 0}},
      {"TR", [](DriverChannel& d) { ReadTvRegister(d, 8); }, {'T', 'R', 0}, {8, 0, 0, 0}},
      {"QD", [](DriverChannel& d) { std::array<uint8_t, 2> r; QueryDriverData(d, r); },
       {'Q', 'D', 0}, {0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new driver for each row keeps its log to this one command. The assertion on the size also
    // guards the access to the first entry below.
    fake::ScriptedDriver driver;
    c.send(driver);
    ASSERT_EQ(driver.log().size(), 1u);
    EXPECT_EQ(driver.log()[0].in, c.in);
    EXPECT_EQ(driver.log()[0].outBefore, c.outBefore);
  }
}

TEST(EscapeCommands, RepliesAreDecoded) {
  fake::ScriptedDriver driver;
  // The low byte of 0x1230 is 0x30, and 0x30 times 0x10000 bytes is 0x300000; the 0x12 above it is
  // dropped.
  driver.Queue("MS", {0x1230, {}});
  EXPECT_EQ(QueryMemorySize(driver), 0x300000u);  // only the low byte counts, in 64 KB units
  driver.Queue("BV", {1, {1, 2, 3, 4}});
  EXPECT_EQ(QueryBiosVersion(driver), (std::array<uint8_t, 4>{1, 2, 3, 4}));
  // The identifier is the upper half of the four bytes: 5C 3B read low byte first is 0x3B5C, and
  // 34 12 is ignored.
  driver.Queue("ID", {1, {0x34, 0x12, 0x5C, 0x3B}});
  EXPECT_EQ(QueryDeviceId(driver), 0x3B5C);
  // The register number stays in the first two bytes and the value comes back in the third.
  driver.Queue("TR", {1, {9, 0, 0xA7, 0}});
  EXPECT_EQ(ReadTvRegister(driver, 9), 0xA7);
  std::array<uint8_t, 12> reply;
  // The driver's return value and its output bytes travel separately: 5 is the result of the call,
  // 1 lands in the caller's array.
  driver.Queue("VG", {5, {1}});
  EXPECT_EQ(QueryAddIn(driver, reply), 5);
  EXPECT_EQ(reply[0], 1);
}

TEST(EscapeCommands, RefreshRateList) {
  fake::ScriptedDriver driver;
  DisplayMode mode;
  // Eight rates and no 255: all eight count.
  driver.Queue("QR", {72, {60, 0, 70, 0, 72, 0, 75, 0, 85, 0, 90, 0, 100, 0, 120, 0}});
  // The current rate comes from the command's return value, the list from the output buffer, so
  // neither can be derived from the other.
  QueryRefreshRates(driver, mode);
  EXPECT_EQ(mode.refreshRate, 72);
  EXPECT_EQ(mode.rates.Count(), 8u);
  EXPECT_EQ(mode.rates.entries[7], 120);
  // Three rates, then the end mark.
  driver.Queue("QR", {43, {43, 0, 60, 0, 72, 0, 255, 0, 56, 0}});
  QueryRefreshRates(driver, mode);
  // A returned 43 stands for the interlaced mode. The list is counted up to the 255 in its fourth
  // slot, so the 56 behind it is not a rate.
  EXPECT_EQ(mode.refreshRate, DisplayMode::kInterlaced);
  EXPECT_EQ(mode.rates.Count(), 3u);
  // A driver that fills nothing leaves an empty list.
  QueryRefreshRates(driver, mode);
  // No reply is queued for this call, so the preset 255 in the first slot survives and ends the
  // list at once. The reused mode also shows that the three earlier rates are replaced.
  EXPECT_EQ(mode.rates.Count(), 0u);
  EXPECT_EQ(mode.refreshRate, 0);
}

TEST(EscapeCommands, TvStatusFlags) {
  // The five fields follow bits 0 to 4. 0x1A is binary 11010, which sets the second, fourth and
  // fifth; 0x05 sets the first and third; the three bits of 0xE0 lie above them and are ignored.
  EXPECT_EQ(DecodeTvStatus(0x1A), (TvStatus{0, 1, 0, 1, 1}));
  EXPECT_EQ(DecodeTvStatus(0x05), (TvStatus{1, 0, 1, 0, 0}));
  EXPECT_EQ(DecodeTvStatus(0xE0), (TvStatus{0, 0, 0, 0, 0}));
  // A driver error: nothing present, output off.
  EXPECT_EQ(DecodeTvStatus(-1), (TvStatus{0, 0, 0, 1, 0}));
  fake::ScriptedDriver driver;
  driver.Queue("TS", {0x1A, {}});
  TvStatus status;
  QueryTvStatus(driver, status);
  EXPECT_EQ(status, (TvStatus{0, 1, 0, 1, 1}));
}

}  // namespace
}  // namespace kz::cpl
