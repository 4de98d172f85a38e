// A registry held in memory: the tests' fake and the store behind the native stand-in. Names
// compare without regard to ASCII case, as the platform's do. Every call can be written to a
// trace, one line per call, with keys shown by their full path ("HKLM\Software\...").
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tools/platform/registry.h"

namespace kz::tools {

using CallTrace = std::vector<std::string>;

struct RegValue {
  std::string name;
  uint32_t type = 0;
  std::vector<uint8_t> data;
};

class MemoryRegistry final : public RegistryApi {
 public:
  MemoryRegistry();
  ~MemoryRegistry() override;
  MemoryRegistry(const MemoryRegistry&) = delete;
  MemoryRegistry& operator=(const MemoryRegistry&) = delete;

  int32_t open_key(RegKey parent, const char* subkey, uint32_t access, RegKey* result) override;
  int32_t create_key(RegKey parent, const char* subkey, uint32_t access, RegKey* result) override;
  int32_t query_value(RegKey key, const char* name, uint32_t* type, uint8_t* data,
                      uint32_t* size) override;
  int32_t set_value(RegKey key, const char* name, uint32_t type, const uint8_t* data,
                    uint32_t size) override;
  int32_t close_key(RegKey key) override;

  // Direct access by full path ("HKLM\Software\..."; roots HKCR, HKCU, HKLM, HKU). These do not
  // trace and do not count as changes.
  void put_key(std::string_view path);
  void put(std::string_view path, std::string_view name, uint32_t type,
           std::span<const uint8_t> data);
  void put_text(std::string_view path, std::string_view name, std::string_view text);  // REG_SZ
  bool has_key(std::string_view path) const;
  const RegValue* find(std::string_view path, std::string_view name) const;
  // Makes the key refuse new values and new subkeys (kErrorAccessDenied).
  void deny_writes(std::string_view path);

  // Every key in path order, each with its values in name order.
  struct KeyEntry {
    std::string path;
    std::vector<const RegValue*> values;
    size_t subkeys = 0;
  };
  std::vector<KeyEntry> entries() const;

  size_t open_handles() const { return handles_.size(); }
  bool modified() const { return modified_; }
  void set_trace(CallTrace* trace) { trace_ = trace; }

 private:
  struct Node;
  int32_t open(RegKey parent, const char* subkey, uint32_t access, RegKey* result, bool create);
  Node* root(RegKey key) const;
  Node* node_of(RegKey key) const;
  Node* walk(std::string_view path, bool create, int32_t* error);
  Node* at_path(std::string_view path) const;
  RegKey new_handle(Node* node);
  std::string key_name(RegKey key) const;
  void log(std::string line);

  std::unique_ptr<Node> roots_[4];
  std::map<RegKey, Node*> handles_;
  RegKey next_handle_ = 1;
  bool modified_ = false;
  CallTrace* trace_ = nullptr;
};

}  // namespace kz::tools
