// RegistryApi on the platform's ANSI registry calls.
#pragma once

#include "tools/platform/registry.h"

namespace kz::tools {

class Win32Registry final : public RegistryApi {
 public:
  // On success the caller owns the key in result and must release it with close_key.
  int32_t open_key(RegKey parent, const char* subkey, uint32_t access, RegKey* result) override;
  int32_t create_key(RegKey parent, const char* subkey, uint32_t access, RegKey* result) override;
  // type and size must not be null; data may be, to ask only for the length. Stored strings may
  // lack a terminator.
  int32_t query_value(RegKey key, const char* name, uint32_t* type, uint8_t* data,
                      uint32_t* size) override;
  // For strings, size counts the terminator: "abc" needs 4.
  int32_t set_value(RegKey key, const char* name, uint32_t type, const uint8_t* data,
                    uint32_t size) override;
  int32_t close_key(RegKey key) override;
};

}  // namespace kz::tools
