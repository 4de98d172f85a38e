// The span list that Output hands to slot 6 for a chip destination, read whole before anything
// is sent: the chip gets the spans as the list holds them and cuts them to the list's clip
// itself. The list must lie in the host scratch buffer, where Output builds it, and end there.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "cores/gen1/blit/blit_env.h"

namespace kz::gen1 {

struct HwSpan {
  int32_t x0 = 0, x1 = 0, y = 0;  // [x0, x1) on line y
};

struct HwSpanList {
  int32_t left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
  std::vector<HwSpan> spans;
};

// Null for a list outside the scratch buffer or one that runs past its end.
std::optional<HwSpanList> ReadHwSpanList(BlitEnv& env, uint32_t address);

}  // namespace kz::gen1
