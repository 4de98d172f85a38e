// Text from a fixed buffer that need not hold a NUL: the bytes up to the first NUL, at most n.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>

namespace kz::tools {

inline std::string BoundedText(const char* buffer, size_t n) {
  return std::string(buffer, std::find(buffer, buffer + n, '\0'));
}

}  // namespace kz::tools
