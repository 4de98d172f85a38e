// The object-graph streams as the chip should see them, written down in the notation of their
// tables ("3 <- 0x39: 0x300 = 0x1020 / 0x1022; 4 <- 0x43: ...") and read here into chip events:
// method writes with the handle bound at the time, and the completed notification of each wait
// for the notifier. Names and the notifier's busy marks are host memory, not chip events.
#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "sim/chip/chip_log.h"

namespace kz::sim {
inline void PrintTo(const ChipEvent& e, std::ostream* os) {
  *os << to_string(e);
  if (e.kind == ChipEvent::Write) *os << " (object 0x" << std::hex << e.handle << std::dec << ")";
}
}  // namespace kz::sim

namespace kz::test {

struct StepText {
  int step;
  uint32_t room;
  std::string text;
};

// The symbolic values of the streams.
struct Symbols {
  uint32_t pitch = 0, visible_size = 0, vram_base = 0, host_1c = 0, host_34 = 0;
};

struct ExpectedStep {
  int step;
  uint32_t room;
  std::vector<sim::ChipEvent> events;
  uint32_t bytes() const;  // 4 for each method write
};

// Reads the steps in order (the subchannel bindings carry over from step to step).
std::vector<ExpectedStep> ReadSteps(const std::vector<StepText>& steps, const Symbols& symbols);

// The steps without those numbered in `left_out`.
std::vector<ExpectedStep> Without(std::vector<ExpectedStep> steps, std::vector<int> left_out);

// All events of the steps, in order.
std::vector<sim::ChipEvent> Events(const std::vector<ExpectedStep>& steps);

// Checks that `actual` is the events of `steps` and names the step of the first difference.
void ExpectEvents(const std::vector<sim::ChipEvent>& actual, const std::vector<ExpectedStep>& steps);

// The tables.
extern const std::vector<StepText> kSetup16Text;
extern const std::vector<StepText> kSetup8Text;
extern const std::vector<StepText> kReset16Text;
extern const std::vector<StepText> kReset8Text;

}  // namespace kz::test
