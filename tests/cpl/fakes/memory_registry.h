// A registry in memory. Key paths and value names compare without regard to case, as the
// platform's do; creating a key creates its parents; handles carry their access right. Writes
// and deletions through handles go to the trace as "set PATH|NAME=TEXT" and "delete PATH|NAME",
// with the path as it was opened.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cpl/platform/registry.h"
#include "event_trace.h"

namespace kz::cpl::fake {

class MemoryRegistry final : public Registry {
 public:
  RegStatus Open(RegRoot root, std::string_view path, RegAccess access, RegKey& key) override;
  RegStatus Create(RegRoot root, std::string_view path, RegAccess access, RegKey& key) override;
  RegStatus Query(RegKey key, std::string_view name, uint32_t& type, std::span<uint8_t> buffer,
                  size_t& size) override;
  RegStatus Set(RegKey key, std::string_view name, uint32_t type,
                std::span<const uint8_t> data) override;
  RegStatus DeleteValue(RegKey key, std::string_view name) override;
  void Close(RegKey key) override;

  // Test access, bypassing handles. SetText stores the text with its terminator.
  void AddKey(RegRoot root, std::string_view path);
  void SetText(RegRoot root, std::string_view path, std::string_view name, std::string_view text);
  void SetRaw(RegRoot root, std::string_view path, std::string_view name, uint32_t type,
              std::vector<uint8_t> data);
  bool HasKey(RegRoot root, std::string_view path) const;
  std::optional<std::vector<uint8_t>> Raw(RegRoot root, std::string_view path,
                                          std::string_view name) const;
  // The stored text without its terminator; none when missing.
  std::optional<std::string> Text(RegRoot root, std::string_view path,
                                  std::string_view name) const;
  size_t OpenHandles() const { return handles_.size(); }

  EventTrace* trace = nullptr;
  bool refuseWrites = false;  // sets and deletions through handles fail with access denied

 private:
  struct Value {
    uint32_t type;
    std::vector<uint8_t> data;
  };
  using Values = std::map<std::string, Value>;  // by lower-case name
  using KeyId = std::pair<RegRoot, std::string>;  // lower-case path
  struct Handle {
    KeyId key;
    RegAccess access;
    std::string path;  // as opened
  };

  static std::string Lower(std::string_view text);
  const Values* Find(RegRoot root, std::string_view path) const;
  Handle* Lookup(RegKey key);

  std::map<KeyId, Values> keys_;
  std::map<RegKey, Handle> handles_;
  RegKey nextHandle_ = 0x100;
};

}  // namespace kz::cpl::fake
