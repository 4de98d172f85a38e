// The entry libFuzzer calls, for the target named by KZ_FUZZ_TARGET: a Finding, a fault of the
// simulated platform or any other exception ends the run as a crash, with its message.
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "tests/fuzz/targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    kz::fuzz::KZ_FUZZ_TARGET(std::span<const uint8_t>(data, size));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "\n== finding: %s\n", e.what());
    std::fflush(stderr);
    std::abort();
  }
  return 0;
}
