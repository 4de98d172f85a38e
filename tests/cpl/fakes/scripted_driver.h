// A display driver that answers each escape command from a script and logs every buffer. Once
// `tv` holds an encoder, the TV commands ("TR", "TW", "TC", "TS") are answered by it instead.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cpl/platform/driver_channel.h"
#include "event_trace.h"

namespace kz::cpl::fake {

struct EscapeReply {
  int32_t result = 0;
  std::vector<uint8_t> out;  // written over the start of the output buffer
};

struct EscapeCall {
  std::vector<uint8_t> in;
  std::vector<uint8_t> outBefore;  // the output buffer as the caller filled it
  std::vector<uint8_t> outAfter;
  int32_t result = 0;
  std::string Command() const { return in.size() >= 2 ? std::string{char(in[0]), char(in[1])} : ""; }
};

// The TV encoder behind the driver: registers read with "TR" and written with "TW", the output
// switched with "TC", the status of "TS" (bit 3, output off, follows the switch), and the
// picture's position: register 5 takes a direction (13 up, 14 down, 7 left, 11 right) that the
// next 15 carries out; a write that changes register 0 re-centres the picture.
struct TvEncoder {
  std::map<uint16_t, uint8_t> registers;
  int32_t status = 0;
  bool outputOff = false;
  int32_t vertical = 0, horizontal = 0;
  uint8_t armed = 15;
  std::vector<std::pair<uint16_t, uint8_t>> writes;  // every "TW"

  int32_t Answer(const std::string& command, std::vector<uint8_t>& out);

 private:
  void Write(uint16_t reg, uint8_t value);
};

class ScriptedDriver final : public DriverChannel {
 public:
  // Queues a reply to the command with these two letters; a command without a queued reply
  // answers its standing reply (0 and nothing written unless set with Always).
  void Queue(const std::string& command, EscapeReply reply) { queued_[command].push_back(reply); }
  void Always(const std::string& command, EscapeReply reply) { standing_[command] = reply; }
  void SetLastError(uint32_t error) { lastError_ = error; }

  int32_t Escape(std::span<const uint8_t> in, std::span<uint8_t> out) override;
  uint32_t LastError() override { return lastError_; }

  const std::vector<EscapeCall>& log() const { return log_; }
  std::vector<std::string> Commands() const;
  void ClearLog() { log_.clear(); }

  std::optional<TvEncoder> tv;
  EventTrace* trace = nullptr;  // "escape " and the command ("SM" with its mode)

 private:
  std::map<std::string, std::deque<EscapeReply>> queued_;
  std::map<std::string, EscapeReply> standing_;
  std::vector<EscapeCall> log_;
  uint32_t lastError_ = 0;
};

}  // namespace kz::cpl::fake
