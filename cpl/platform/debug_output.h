// The debugger's output (OutputDebugStringA).
#pragma once

#include <string_view>

namespace kz::cpl {

class DebugOutput {
 public:
  virtual ~DebugOutput() = default;
  virtual void Write(std::string_view line) = 0;
};

}  // namespace kz::cpl
