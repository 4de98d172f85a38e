// The arguments of a display-driver call as the host pushes them: in declaration order, so the
// last declared argument lies at +6 of the HostFrame and the first declared one highest.
#pragma once

#include <cstdint>
#include <vector>

#include "sim/machine/far_ptr.h"

namespace kz::sim {

class FrameArgs {
 public:
  struct Arg {
    bool dword;
    uint32_t value;
  };
  FrameArgs& w(uint16_t v) { return add(false, v); }
  FrameArgs& sw(int16_t v) { return add(false, uint16_t(v)); }
  FrameArgs& d(uint32_t v) { return add(true, v); }
  FrameArgs& ptr(FarPtr16 p) { return add(true, p.dword()); }
  const std::vector<Arg>& args() const { return args_; }
  uint32_t bytes() const {
    uint32_t n = 0;
    for (const auto& a : args_) n += a.dword ? 4 : 2;
    return n;
  }

 private:
  FrameArgs& add(bool dw, uint32_t v) {
    args_.push_back({dw, v});
    return *this;
  }
  std::vector<Arg> args_;
};

}  // namespace kz::sim
