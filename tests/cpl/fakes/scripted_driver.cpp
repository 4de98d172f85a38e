/*
 * Answers each escape from the TV encoder, a queued reply or a standing reply, in that order of
 * preference, and logs the buffers before and after. The encoder keeps its registers and picture
 * position between calls, so the order of register writes matters.
 */
#include "scripted_driver.h"

#include <algorithm>

namespace kz::cpl::fake {
namespace {

bool IsTvCommand(const std::string& command) {
  return command == "TR" || command == "TW" || command == "TC" || command == "TS";
}

uint16_t Register(const std::vector<uint8_t>& out) {
  // Low byte first: 05h, 01h gives register 0105h. A shorter buffer gives 0.
  return out.size() >= 2 ? static_cast<uint16_t>(out[0] | out[1] << 8) : 0;
}

}  // namespace

void TvEncoder::Write(uint16_t reg, uint8_t value) {
  writes.emplace_back(reg, value);
  // Must come before the store at the end, as it compares with the old value. A register never
  // written counts as 0.
  if (reg == 0 && registers[0] != value) vertical = horizontal = 0;
  if (reg == 5) {
    if (value != 15) {
      // Only the latest direction counts: 13, 14, 15 moves down once.
      armed = value;
    } else {
      if (armed == 13) ++vertical;
      if (armed == 14) --vertical;
      if (armed == 7) --horizontal;
      if (armed == 11) ++horizontal;
      // Disarmed after the step, so a second 15 moves nothing.
      armed = 15;
    }
  }
  registers[reg] = value;
}

int32_t TvEncoder::Answer(const std::string& command, std::vector<uint8_t>& out) {
  // With status 0Bh the answer is 0Bh while the output is off and 03h while it is on.
  if (command == "TS") return (status & ~0x08) | (outputOff ? 0x08 : 0);
  if (command == "TC") {
    if (!out.empty()) outputOff = out[0] == '1';
    return 1;
  }
  // Register reads and writes need two bytes of number and one of value.
  if (out.size() < 3) return -1;
  if (command == "TR") out[2] = registers[Register(out)];
  if (command == "TW") Write(Register(out), out[2]);
  return 1;
}

int32_t ScriptedDriver::Escape(std::span<const uint8_t> in, std::span<uint8_t> out) {
  EscapeCall call;
  call.in.assign(in.begin(), in.end());
  call.outBefore.assign(out.begin(), out.end());
  const std::string command = call.Command();
  Note(trace, "escape " + (command == "SM" && in.size() >= 3 ? "SM " + std::to_string(in[2])
                                                              : command));
  if (tv && IsTvCommand(command)) {
    std::vector<uint8_t> buffer(out.begin(), out.end());
    call.result = tv->Answer(command, buffer);
    // Fits because Answer changes bytes but not the buffer's length.
    std::copy(buffer.begin(), buffer.end(), out.begin());
  } else {
    EscapeReply reply;
    // Queued replies are used once each, oldest first; the standing reply returns when they run
    // out.
    if (auto q = queued_.find(command); q != queued_.end() && !q->second.empty()) {
      reply = q->second.front();
      q->second.pop_front();
    } else if (auto s = standing_.find(command); s != standing_.end()) {
      reply = s->second;
    }
    // A reply longer than the caller's buffer is cut; a shorter one leaves the rest as it was.
    std::copy_n(reply.out.begin(), std::min(reply.out.size(), out.size()), out.begin());
    call.result = reply.result;
  }
  call.outAfter.assign(out.begin(), out.end());
  log_.push_back(call);
  return call.result;
}

std::vector<std::string> ScriptedDriver::Commands() const {
  std::vector<std::string> commands;
  for (const auto& call : log_) commands.push_back(call.Command());
  return commands;
}

}  // namespace kz::cpl::fake
