// Helpers that calls share with the value kinds.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kz::runner {

// A number within lo..hi.
std::optional<int64_t> ranged(const std::string& s, int64_t lo, int64_t hi);

// One argument of a raw slot frame: a dword or a word.
struct FrameArg {
  bool dword;
  uint32_t value;
};
std::optional<FrameArg> parse_frame_arg(const std::string& s);

}  // namespace kz::runner
