// The registry calls the two companion programs make, in the shape of the platform's ANSI calls
// (RegOpenKeyExA, RegCreateKeyExA, RegQueryValueExA, RegSetValueExA, RegCloseKey). Text is
// single bytes; results are the platform's error codes.
#pragma once

#include <cstdint>

namespace kz::tools {

// A key handle as the calls pass it; the predefined roots carry their usual values.
using RegKey = uintptr_t;
inline constexpr RegKey kHkeyClassesRoot = 0x80000000;
inline constexpr RegKey kHkeyCurrentUser = 0x80000001;
inline constexpr RegKey kHkeyLocalMachine = 0x80000002;
inline constexpr RegKey kHkeyUsers = 0x80000003;

inline constexpr int32_t kErrorSuccess = 0;
inline constexpr int32_t kErrorFileNotFound = 2;
inline constexpr int32_t kErrorAccessDenied = 5;
inline constexpr int32_t kErrorInvalidHandle = 6;
inline constexpr int32_t kErrorMoreData = 234;

inline constexpr uint32_t kRegSz = 1;
inline constexpr uint32_t kRegBinary = 3;

inline constexpr uint32_t kKeyRead = 0x20019;
inline constexpr uint32_t kKeyWrite = 0x20006;
inline constexpr uint32_t kKeyAllAccess = 0xF003F;

class RegistryApi {
 public:
  virtual ~RegistryApi() = default;
  // Opens an existing key below parent; subkey is a path of names separated by backslashes.
  virtual int32_t open_key(RegKey parent, const char* subkey, uint32_t access, RegKey* result) = 0;
  // Opens the key below parent, creating every missing key of the path.
  virtual int32_t create_key(RegKey parent, const char* subkey, uint32_t access, RegKey* result) = 0;
  // Reads a value. *size holds the buffer's size on entry and the value's size on return; with
  // data null only the type and size are returned. A buffer too small gives kErrorMoreData.
  virtual int32_t query_value(RegKey key, const char* name, uint32_t* type, uint8_t* data,
                              uint32_t* size) = 0;
  virtual int32_t set_value(RegKey key, const char* name, uint32_t type, const uint8_t* data,
                            uint32_t size) = 0;
  virtual int32_t close_key(RegKey key) = 0;
};

}  // namespace kz::tools
