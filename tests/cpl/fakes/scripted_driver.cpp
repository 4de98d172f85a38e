#include "scripted_driver.h"

#include <algorithm>

namespace kz::cpl::fake {

int32_t ScriptedDriver::Escape(std::span<const uint8_t> in, std::span<uint8_t> out) {
  EscapeCall call;
  call.in.assign(in.begin(), in.end());
  call.outBefore.assign(out.begin(), out.end());
  EscapeReply reply;
  const std::string command = call.Command();
  if (auto q = queued_.find(command); q != queued_.end() && !q->second.empty()) {
    reply = q->second.front();
    q->second.pop_front();
  } else if (auto s = standing_.find(command); s != standing_.end()) {
    reply = s->second;
  }
  std::copy_n(reply.out.begin(), std::min(reply.out.size(), out.size()), out.begin());
  call.outAfter.assign(out.begin(), out.end());
  call.result = reply.result;
  log_.push_back(call);
  return reply.result;
}

std::vector<std::string> ScriptedDriver::Commands() const {
  std::vector<std::string> commands;
  for (const auto& call : log_) commands.push_back(call.Command());
  return commands;
}

}  // namespace kz::cpl::fake
