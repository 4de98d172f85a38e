// A display driver that answers each escape command from a script and logs every buffer.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "cpl/platform/driver_channel.h"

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

 private:
  std::map<std::string, std::deque<EscapeReply>> queued_;
  std::map<std::string, EscapeReply> standing_;
  std::vector<EscapeCall> log_;
  uint32_t lastError_ = 0;
};

}  // namespace kz::cpl::fake
