// One ordered record of what several fakes saw, so that a test can check the order of registry
// writes, escapes and message boxes across them.
#pragma once

#include <string>
#include <vector>

namespace kz::cpl::fake {

struct EventTrace {
  std::vector<std::string> events;
};

inline void Note(EventTrace* trace, std::string event) {
  if (trace) trace->events.push_back(std::move(event));
}

}  // namespace kz::cpl::fake
