// The module's string table, in the language the platform's resource loader picks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kz::cpl {

class StringResources {
 public:
  virtual ~StringResources() = default;
  // LoadStringA into a buffer of `bufferSize` characters: at most `bufferSize` - 1 bytes of the
  // text; "" when the id has no text.
  virtual std::string Load(uint16_t id, size_t bufferSize) = 0;
};

}  // namespace kz::cpl
