/*
 * Fills the mode, board and TV records from several sources, which the pages then read through the
 * accessors. Driver escapes give the live values, the registry the screen size and depth, and
 * version resources the file versions. Presence is asked of the driver first and of the video
 * chip's registers only when it gives no answer. A failed source leaves its fields at their
 * earlier or unset values instead of stopping the rest.
 */
#include "cpl/driver/display_driver.h"

#include <array>
#include <string>

#include "cpl/driver/debug_log.h"
#include "cpl/driver/driver_registry.h"
#include "cpl/driver/escape_commands.h"
#include "cpl/strings/string_ids.h"

namespace kz::cpl {
namespace {

constexpr uint8_t kIdentityRegister1 = 0x11, kIdentityByte1 = 0x9E;
constexpr uint8_t kIdentityRegister2 = 0x12, kIdentityByte2 = 0xB4;

std::string WithBackslash(std::string path) {
  if (path.empty() || path.back() != '\\') path += '\\';
  return path;
}

// Version numbers come packed two to a 32-bit word: 0x0004000A splits into 4 and 10.
uint16_t High(uint32_t v) { return static_cast<uint16_t>(v >> 16); }
uint16_t Low(uint32_t v) { return static_cast<uint16_t>(v); }

}  // namespace

uint32_t ResolutionIndex(int32_t width) {
  static constexpr std::array<int32_t, 6> kWidths = {640, 800, 1024, 1152, 1280, 1600};
  for (uint32_t i = 0; i < kWidths.size(); ++i)
    if (kWidths[i] == width) return i;
  return 6;
}

// The sequencer is reached through an index port and a data port, so reading a register means
// changing the index. The old index is put back on both outcomes, because other code using the
// ports may depend on it. The second register is read only after the first matched.
bool DisplayDriver::SequencerIdentityMatches() {
  VgaPorts& ports = platform_.ports;
  const uint8_t savedIndex = ports.In(kSequencerIndex);
  ports.Out(kSequencerIndex, kIdentityRegister1);
  bool match = false;
  if (ports.In(kSequencerData) == kIdentityByte1) {
    ports.Out(kSequencerIndex, kIdentityRegister2);
    match = ports.In(kSequencerData) == kIdentityByte2;
  }
  ports.Out(kSequencerIndex, savedIndex);
  return match;
}

int32_t DisplayDriver::DriverIsPresent() {
  const int32_t answer = SendIdentityCheck(platform_.driver);
  // Any nonzero answer, negative ones included, is passed on unchanged.
  if (answer != 0) return answer;
  return SequencerIdentityMatches() ? 1 : 0;
}

void DisplayDriver::RefreshDisplayMode() {
  QueryRefreshRates(platform_.driver, mode_);
  const bool ok = ReadDisplaySettings(platform_.registry, mode_);
  // Must follow the settings read, which sets the width. After a failed size read the width is -1
  // and the index becomes 6.
  mode_.resolutionIndex = ResolutionIndex(mode_.width);
  if (ok) {
    refreshErrorShown_ = false;
    return;
  }
  if (refreshErrorShown_) return;
  refreshErrorShown_ = true;  // before the box: its message loop may refresh again
  const std::string text = platform_.strings.Load(str::kDesktopInfoProblem, 256);
  platform_.ui.MessageBox(nullptr, text, kProductCaption, MB_OK | MB_ICONERROR);
}

void DisplayDriver::CollectBoardInfo() {
  const std::string system = WithBackslash(platform_.files.SystemDirectory());

  DriverChannel& driver = platform_.driver;
  board_.memorySize = QueryMemorySize(driver);
  board_.biosVersion = QueryBiosVersion(driver);
  board_.deviceId = QueryDeviceId(driver);
  if (auto v = platform_.files.ProductVersion(system + std::string(kDriverFile)))
    board_.driverVersion = {High(v->ms), Low(v->ms), Low(v->ls)};
  // Not initialised, so it may be read only in the branch where the query gave a positive result.
  std::array<uint8_t, 12> reply;
  const int32_t result = QueryAddIn(driver, reply);
  if (result == 0) {
    DebugLog(platform_.debug, "ExtEscape not implemented.");
  } else if (result < 0) {
    DebugLog(platform_.debug, "Error in ExtEscape.");
    DebugLog(platform_.debug, "Error number = %x ", driver.LastError());
  } else {
    board_.addInPresent = reply[0];
  }

  if (auto v = platform_.files.ProductVersion(system + std::string(kExtensionFile)))
    board_.extensionVersion = {High(v->ms), Low(v->ms), Low(v->ls)};
  // The third number is the high half of ls here, but the low half for the driver and the
  // extension: an ls of 0x00020007 gives 2 here and 7 there.
  if (auto v = platform_.files.ProductVersion(system + std::string(kLibraryFile)))
    board_.libraryVersion = {High(v->ms), Low(v->ms), High(v->ls)};
}

// The qualification picks the free function; unqualified, the name would find this member instead.
void DisplayDriver::QueryTvStatus() { kz::cpl::QueryTvStatus(platform_.driver, tv_); }

}  // namespace kz::cpl
