// The chip models' record of what the cores did to them, for exact command-stream tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kz::sim {

struct ChipEvent {
  enum Kind : uint8_t {
    Write,      // a method write: subchannel, method, value, handle bound at the time
    FreeRead,   // a read of the free-space register: value reported
    Fence,      // a locked exchange by the processor (CommandFence)
    Notified,   // a notifier record completed by the chip (the command ring: record `subch`)
    // The command ring's (ChannelRing):
    Put,        // a store to the put offset: value
    GetRead,    // a read of the get offset: value reported
    Jump,       // a WrapJump read from the ring at offset value
    Port,       // a byte written to the put port: value
  };
  Kind kind;
  uint8_t subch = 0;
  uint16_t method = 0;
  uint32_t value = 0;
  uint32_t handle = 0;

  friend bool operator==(const ChipEvent&, const ChipEvent&) = default;
};

std::string to_string(const ChipEvent& e);

class ChipLog {
 public:
  void add(const ChipEvent& e) {
    if (enabled) events_.push_back(e);
  }
  const std::vector<ChipEvent>& events() const { return events_; }
  std::vector<ChipEvent> writes() const;  // method writes only
  void clear() { events_.clear(); }
  bool enabled = true;

 private:
  std::vector<ChipEvent> events_;
};

}  // namespace kz::sim
