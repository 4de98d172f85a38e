// The system folder and the version resources of files in them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kz::cpl {

// The product version of a file's fixed version information: the most and least significant
// halves as the platform gives them.
struct FileVersion {
  uint32_t ms = 0;
  uint32_t ls = 0;
};

class SystemFiles {
 public:
  virtual ~SystemFiles() = default;
  virtual std::string SystemDirectory() = 0;   // at most 127 characters
  // The product version of the file at `path`; none when it does not exist or has no version
  // resource (GetFileVersionInfoSizeA, GetFileVersionInfoA on at most 512 bytes, VerQueryValueA).
  virtual std::optional<FileVersion> ProductVersion(std::string_view path) = 0;
  // Writes `text` as the whole content of the file at `path` (CreateFileA, WriteFile).
  virtual bool WriteTextFile(std::string_view path, std::string_view text) = 0;
};

}  // namespace kz::cpl
