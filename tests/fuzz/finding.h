// What a fuzz target reports: a Finding is a broken rule (an invariant, a round trip, fast and
// general paths that disagree). Under libFuzzer it aborts the run with its message, so that the
// input is kept as a crash; in the replay test it fails the input's test.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace kz::fuzz {

class Finding : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

[[noreturn]] inline void Fail(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
inline void Fail(const char* fmt, ...) {
  char buf[512];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  throw Finding(buf);
}

#define KZ_FUZZ_CHECK(cond, ...) \
  do {                           \
    if (!(cond)) ::kz::fuzz::Fail(__VA_ARGS__); \
  } while (0)

}  // namespace kz::fuzz
