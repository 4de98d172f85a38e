/*
 * Packs each request into a small byte buffer, passes it through DriverChannel::Escape and takes
 * the answer from the result or the output buffer. Most requests go through Send; the mode and
 * refresh-rate requests build an eight-byte input themselves. Put16 and Get16 fix 16-bit fields as
 * low byte first, whatever the host's order. Nothing is kept between calls.
 */
#include "cpl/driver/escape_commands.h"

#include <span>

namespace kz::cpl {
namespace {

// The two letters and the terminating zero.
std::array<uint8_t, 3> Command(char a, char b) {
  return {static_cast<uint8_t>(a), static_cast<uint8_t>(b), 0};
}

int32_t Send(DriverChannel& driver, char a, char b, std::span<uint8_t> out = {}) {
  auto in = Command(a, b);
  return driver.Escape(in, out);
}

void Put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

}  // namespace

int32_t SendIdentityCheck(DriverChannel& driver) { return Send(driver, 'I', 'C'); }

void DriverSetMode(DriverChannel& driver, uint16_t mode, int32_t value) {
  std::array<uint8_t, 8> in{'S', 'M'};
  Put16(&in[2], mode);
  // Going through unsigned keeps the bit pattern for the two halves: -2 becomes 0xFFFFFFFE and is
  // sent as FE FF FF FF.
  const auto v = static_cast<uint32_t>(value);
  Put16(&in[4], static_cast<uint16_t>(v));
  Put16(&in[6], static_cast<uint16_t>(v >> 16));
  driver.Escape(in, {});
}

void DriverCenteringCommand(DriverChannel& driver) { Send(driver, 'S', 'C'); }

void QueryRefreshRates(DriverChannel& driver, DisplayMode& mode) {
  std::array<uint8_t, 8> in{'Q', 'R'};
  std::array<uint8_t, 16> out;
  // Entries the driver does not write keep the end marker, so a shorter list still ends.
  for (size_t i = 0; i < 8; ++i) Put16(&out[2 * i], RateList::kEnd);
  mode.refreshRate = driver.Escape(in, out);
  for (size_t i = 0; i < 8; ++i) mode.rates.entries[i] = Get16(&out[2 * i]);
}

uint32_t QueryMemorySize(DriverChannel& driver) {
  // Only the low byte counts: a result of 0x140 gives 0x40 * 65536, which is 4 MB.
  return (static_cast<uint32_t>(Send(driver, 'M', 'S')) & 0xFF) * 65536u;
}

std::array<uint8_t, 4> QueryBiosVersion(DriverChannel& driver) {
  std::array<uint8_t, 4> out{};
  Send(driver, 'B', 'V', out);
  return out;
}

uint16_t QueryDeviceId(DriverChannel& driver) {
  std::array<uint8_t, 4> out{};
  Send(driver, 'I', 'D', out);
  return Get16(&out[2]);
}

int32_t QueryAddIn(DriverChannel& driver, std::array<uint8_t, 12>& reply) {
  reply.fill(0);
  return Send(driver, 'V', 'G', reply);
}

TvStatus DecodeTvStatus(int32_t result) {
  // Tested first because the bits of a negative number would read as flags: -1 would set all five.
  if (result < 0) return TvStatus{.tvOff = 1};
  auto bit = [result](int n) { return (result >> n) & 1; };
  return TvStatus{bit(0), bit(1), bit(2), bit(3), bit(4)};
}

void QueryTvStatus(DriverChannel& driver, TvStatus& status) {
  status = DecodeTvStatus(Send(driver, 'T', 'S'));
}

void SetTvOutput(DriverChannel& driver, TvSwitch state) {
  std::array<uint8_t, 1> out{static_cast<uint8_t>(state)};
  Send(driver, 'T', 'C', out);
}

void WriteTvRegister(DriverChannel& driver, uint16_t reg, uint8_t value) {
  std::array<uint8_t, 4> out{};
  Put16(&out[0], reg);
  out[2] = value;
  Send(driver, 'T', 'W', out);
}

uint8_t ReadTvRegister(DriverChannel& driver, uint16_t reg) {
  std::array<uint8_t, 4> out{};
  // The same buffer carries the register in and the value back; byte 2 starts at zero, so 0 is
  // returned when the driver writes nothing there.
  Put16(&out[0], reg);
  Send(driver, 'T', 'R', out);
  return out[2];
}

int32_t QueryDriverData(DriverChannel& driver, std::array<uint8_t, 2>& reply) {
  reply.fill(0);
  return Send(driver, 'Q', 'D', reply);
}

}  // namespace kz::cpl
