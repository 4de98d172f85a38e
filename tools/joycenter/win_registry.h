// TWinRegistry: a key opened once by path, from which binary values are read and written in a
// named subkey. The key is released when the object goes, on every path.
#pragma once

#include <cstdint>
#include <string>

#include "tools/platform/registry.h"

namespace kz::joycenter {

// What a section call did: the bytes read (0 when the subkey or the value is missing), or the
// registry error that stops the caller.
struct SectionResult {
  uint32_t bytes = 0;
  std::string error;
  bool failed() const { return !error.empty(); }
};

class TWinRegistry {
 public:
  // Opens root\path without creating it; KeyNotFound() tells when that failed.
  TWinRegistry(tools::RegistryApi& api, tools::RegKey root, std::string path);
  ~TWinRegistry();
  TWinRegistry(const TWinRegistry&) = delete;
  TWinRegistry& operator=(const TWinRegistry&) = delete;

  bool KeyNotFound() const { return key_not_found_; }
  const std::string& path() const { return path_; }

  // Reads a binary value of at most size bytes into buffer. A missing subkey or value returns
  // 0 bytes and leaves the buffer untouched; a value of another type or a larger one is an error.
  SectionResult ReadSectionBinary(const char* subkey, const char* name, uint32_t size,
                                  uint8_t* buffer);
  // Writes size bytes as a binary value, creating the subkey when it is missing.
  SectionResult WriteSectionBinary(const char* subkey, const char* name, uint32_t size,
                                   const uint8_t* buffer);

 private:
  tools::RegistryApi& api_;
  std::string path_;
  tools::RegKey key_ = 0;
  bool key_not_found_ = false;
};

}  // namespace kz::joycenter
