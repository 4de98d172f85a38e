/*
 * Hands registry calls to the ANSI functions and returns their status codes directly, so zero
 * means success. A key from open_key or create_key serves the other calls until close_key.
 */
#include "tools/platform/win32/win32_registry.h"

#include <windows.h>

namespace kz::tools {

namespace {
HKEY H(RegKey key) { return reinterpret_cast<HKEY>(key); }
}  // namespace

int32_t Win32Registry::open_key(RegKey parent, const char* subkey, uint32_t access,
                                RegKey* result) {
  // Starts null so that a failed open stores a null key in *result.
  HKEY key = nullptr;
  LONG r = RegOpenKeyExA(H(parent), subkey, 0, access, &key);
  *result = reinterpret_cast<RegKey>(key);
  return r;
}

int32_t Win32Registry::create_key(RegKey parent, const char* subkey, uint32_t access,
                                  RegKey* result) {
  HKEY key = nullptr;
  // Opens the key if it already exists; the null disposition argument means callers cannot tell
  // which happened.
  LONG r = RegCreateKeyExA(H(parent), subkey, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr,
                           &key, nullptr);
  *result = reinterpret_cast<RegKey>(key);
  return r;
}

int32_t Win32Registry::query_value(RegKey key, const char* name, uint32_t* type, uint8_t* data,
                                   uint32_t* size) {
  // n carries the buffer capacity in and the value's length out: 4 bytes offered for a 10-byte
  // value gives ERROR_MORE_DATA and *size 10.
  DWORD t = 0, n = *size;
  LONG r = RegQueryValueExA(H(key), name, nullptr, &t, data, &n);
  *type = t;
  *size = n;
  return r;
}

int32_t Win32Registry::set_value(RegKey key, const char* name, uint32_t type, const uint8_t* data,
                                 uint32_t size) {
  return RegSetValueExA(H(key), name, 0, type, data, size);
}

int32_t Win32Registry::close_key(RegKey key) { return RegCloseKey(H(key)); }

}  // namespace kz::tools
