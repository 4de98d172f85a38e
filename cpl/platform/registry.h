// The registry as the extension uses it: two roots, keys opened or created with an access right,
// values queried, set and deleted. Status codes are the platform's error numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace kz::cpl {

enum class RegRoot { LocalMachine, CurrentConfig };
enum class RegAccess { Read, Write, All };

using RegStatus = int32_t;
inline constexpr RegStatus ERROR_SUCCESS = 0;
inline constexpr RegStatus ERROR_FILE_NOT_FOUND = 2;
inline constexpr RegStatus ERROR_ACCESS_DENIED = 5;
inline constexpr RegStatus ERROR_MORE_DATA = 234;

inline constexpr uint32_t REG_SZ = 1;
inline constexpr uint32_t REG_BINARY = 3;

using RegKey = uintptr_t;  // an open key; 0 is none

class Registry {
 public:
  virtual ~Registry() = default;
  // Opens an existing key (RegOpenKeyEx).
  virtual RegStatus Open(RegRoot root, std::string_view path, RegAccess access, RegKey& key) = 0;
  // Opens a key, creating it and its parents when missing, non-volatile (RegCreateKeyEx).
  virtual RegStatus Create(RegRoot root, std::string_view path, RegAccess access,
                           RegKey& key) = 0;
  // Reads a value (RegQueryValueEx): on entry `size` is the buffer's size; on return the data's
  // size. A buffer too small gives ERROR_MORE_DATA with the needed size.
  virtual RegStatus Query(RegKey key, std::string_view name, uint32_t& type,
                          std::span<uint8_t> buffer, size_t& size) = 0;
  virtual RegStatus Set(RegKey key, std::string_view name, uint32_t type,
                        std::span<const uint8_t> data) = 0;
  virtual RegStatus DeleteValue(RegKey key, std::string_view name) = 0;
  virtual void Close(RegKey key) = 0;
};

}  // namespace kz::cpl
