// The display driver's private escape commands. Each is one escape with a two-letter command;
// the input is the two letters and a terminating zero unless a command says otherwise, and some
// commands carry their data in the output buffer, in both directions.
#pragma once

#include <array>
#include <cstdint>

#include "cpl/driver/display_records.h"
#include "cpl/platform/driver_channel.h"

namespace kz::cpl {

// "IC": above 0 the driver is present, 0 not answered, below 0 no driver.
int32_t SendIdentityCheck(DriverChannel& driver);

// "SM": +2 the mode (16 bits), +4 the value (32 bits). Mode 8 sets the current display mode
// again from the registry and carries no value (0 is sent).
inline constexpr uint16_t kSetModeAgain = 8;
void DriverSetMode(DriverChannel& driver, uint16_t mode, int32_t value = 0);

// "SC": the centring values of the current mode changed.
void DriverCenteringCommand(DriverChannel& driver);

// "QR": the selectable rates into the list (every entry 255 before the call) and the current
// rate as the result; both are stored in `mode`.
void QueryRefreshRates(DriverChannel& driver, DisplayMode& mode);

// "MS": the result's low byte times 64 KB is the video memory size.
uint32_t QueryMemorySize(DriverChannel& driver);
// "BV": four bytes major, minor, sub, build.
std::array<uint8_t, 4> QueryBiosVersion(DriverChannel& driver);
// "ID": two 16-bit words; the second is the device identifier.
uint16_t QueryDeviceId(DriverChannel& driver);
// "VG": twelve bytes, byte 0 is 1 when the 3D add-in is present. Returns the escape's result.
int32_t QueryAddIn(DriverChannel& driver, std::array<uint8_t, 12>& reply);

// "TS": bits 0 to 4 of the result are the TV status flags. A negative result (a driver error)
// reports nothing present and the output off.
TvStatus DecodeTvStatus(int32_t result);
void QueryTvStatus(DriverChannel& driver, TvStatus& status);

// "TC": one output byte, '0' turns the TV output on, '1' turns it off.
enum class TvSwitch : uint8_t { On = '0', Off = '1' };
void SetTvOutput(DriverChannel& driver, TvSwitch state);

// "TW": output +0 register (16 bits), +2 value, +3 unused.
void WriteTvRegister(DriverChannel& driver, uint16_t reg, uint8_t value);
// "TR": output +0 register (16 bits); the driver puts the value in +2.
uint8_t ReadTvRegister(DriverChannel& driver, uint16_t reg);

// "QD": two output bytes. The driver answers it; no page sends it.
int32_t QueryDriverData(DriverChannel& driver, std::array<uint8_t, 2>& reply);

}  // namespace kz::cpl
