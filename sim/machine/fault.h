// A fault of the simulated platform: an access outside every mapped region, a selector that
// does not cover an access, a far return to the wrong place, a wait that would spin forever.
// The real processor would stop the program; here the fault propagates as an exception so
// that the test or the runner that caused it fails loudly.
#pragma once

#include <stdexcept>
#include <string>

namespace kz::sim {

class Fault : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

[[noreturn]] void fault(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

}  // namespace kz::sim
