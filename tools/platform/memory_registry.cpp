/*
 * Keeps a tree of nodes under four fixed roots and answers registry calls from it. Calls on a
 * handle find its node through root() or handles_; opening a subkey then joins that node's full
 * path with the given names and walks again from the root. Calls by path go straight to walk(),
 * the one place where keys below the roots are found and created. Nodes are never removed, so the
 * pointers in handles_ stay good as long as the registry lives.
 */
#include "tools/platform/memory_registry.h"

#include <cstdio>
#include <cstring>

namespace kz::tools {

namespace {

constexpr const char* kRootNames[4] = {"HKCR", "HKCU", "HKLM", "HKU"};

// Only A-Z is folded; other bytes, including those above 0x7F, compare exactly. The result serves
// as a map key, while the spelling given is kept apart for display.
std::string folded(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

// Splits a key path into its names; an empty name anywhere makes the path invalid.
bool split(std::string_view path, std::vector<std::string_view>& names) {
  names.clear();
  if (path.empty()) return true;
  size_t start = 0;
  for (;;) {
    size_t end = path.find('\\', start);
    std::string_view name = path.substr(start, end == std::string_view::npos ? end : end - start);
    // A leading, doubled or trailing backslash ends up here: "HKLM\A\" leaves start at the end of
    // the path and so an empty last name.
    if (name.empty()) return false;
    names.push_back(name);
    if (end == std::string_view::npos) return true;
    start = end + 1;
  }
}

std::string access_name(uint32_t access) {
  switch (access) {
    case kKeyRead: return "KEY_READ";
    case kKeyWrite: return "KEY_WRITE";
    case kKeyAllAccess: return "KEY_ALL_ACCESS";
  }
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%X", access);
  return buf;
}

std::string type_name(uint32_t type) {
  switch (type) {
    case kRegSz: return "REG_SZ";
    case kRegBinary: return "REG_BINARY";
  }
  return std::to_string(type);
}

std::string quoted(const char* s) { return s ? '"' + std::string(s) + '"' : "null"; }

}  // namespace

struct MemoryRegistry::Node {
  std::string path;
  bool deny_writes = false;
  std::map<std::string, std::unique_ptr<Node>> subkeys;  // by folded name
  std::map<std::string, RegValue> values;                // by folded name
};

MemoryRegistry::MemoryRegistry() {
  for (int i = 0; i < 4; ++i) {
    roots_[i] = std::make_unique<Node>();
    roots_[i]->path = kRootNames[i];
  }
}

MemoryRegistry::~MemoryRegistry() = default;

// The four predefined values are consecutive and in the order of kRootNames, so the difference is
// the index: 0x80000002 - 0x80000000 = 2, HKLM.
MemoryRegistry::Node* MemoryRegistry::root(RegKey key) const {
  if (key >= kHkeyClassesRoot && key <= kHkeyUsers) return roots_[key - kHkeyClassesRoot].get();
  return nullptr;
}

MemoryRegistry::Node* MemoryRegistry::node_of(RegKey key) const {
  if (Node* r = root(key)) return r;
  auto it = handles_.find(key);
  return it == handles_.end() ? nullptr : it->second;
}

std::string MemoryRegistry::key_name(RegKey key) const {
  if (Node* n = node_of(key)) return n->path;
  return "#" + std::to_string(key);
}

void MemoryRegistry::log(std::string line) {
  if (trace_) trace_->push_back(std::move(line));
}

RegKey MemoryRegistry::new_handle(Node* node) {
  // Numbers only count up, so a closed handle is not given out again and its later use finds no
  // node.
  RegKey h = next_handle_++;
  handles_[h] = node;
  return h;
}

// Walks from the root named by the path's first name.
MemoryRegistry::Node* MemoryRegistry::walk(std::string_view path, bool create, int32_t* error) {
  std::vector<std::string_view> names;
  *error = kErrorFileNotFound;
  if (!split(path, names) || names.empty()) return nullptr;
  Node* node = nullptr;
  for (int i = 0; i < 4; ++i)
    if (folded(names[0]) == folded(kRootNames[i])) node = roots_[i].get();
  if (!node) return nullptr;
  for (size_t i = 1; i < names.size(); ++i) {
    std::string key = folded(names[i]);
    auto it = node->subkeys.find(key);
    if (it != node->subkeys.end()) {
      node = it->second.get();
      continue;
    }
    if (!create) return nullptr;
    // Only the node that would get the new child is asked. Existing subkeys below a denied key can
    // still be walked through, and a new child does not inherit the flag.
    if (node->deny_writes) {
      *error = kErrorAccessDenied;
      return nullptr;
    }
    auto child = std::make_unique<Node>();
    // The path keeps the spelling of the first creation: after "hklm\Software" is created, a walk
    // to "HKLM\SOFTWARE" finds the same node, still named HKLM\Software.
    child->path = node->path + '\\' + std::string(names[i]);
    node = node->subkeys.emplace(key, std::move(child)).first->second.get();
  }
  *error = kErrorSuccess;
  return node;
}

MemoryRegistry::Node* MemoryRegistry::at_path(std::string_view path) const {
  int32_t error;
  return const_cast<MemoryRegistry*>(this)->walk(path, false, &error);
}

int32_t MemoryRegistry::open_key(RegKey parent, const char* subkey, uint32_t access,
                                 RegKey* result) {
  return open(parent, subkey, access, result, false);
}

int32_t MemoryRegistry::create_key(RegKey parent, const char* subkey, uint32_t access,
                                   RegKey* result) {
  return open(parent, subkey, access, result, true);
}

int32_t MemoryRegistry::open(RegKey parent, const char* subkey, uint32_t access, RegKey* result,
                             bool create) {
  Node* base = node_of(parent);
  int32_t r = kErrorInvalidHandle;
  Node* node = nullptr;
  if (base) {
    std::string path = base->path;
    // A null or empty subkey gives another handle to the parent itself, which needs its own
    // close_key().
    if (subkey && *subkey) path += '\\' + std::string(subkey);
    node = walk(path, create, &r);
  }
  if (node) {
    *result = new_handle(node);
    // A create that succeeds counts as a change even if the key was there already; an open never
    // does.
    modified_ |= create;
  }
  log(std::string(create ? "RegCreateKeyEx(" : "RegOpenKeyEx(") + key_name(parent) + ", " +
      quoted(subkey) + ", " + access_name(access) + ") = " + std::to_string(r));
  return r;
}

int32_t MemoryRegistry::query_value(RegKey key, const char* name, uint32_t* type, uint8_t* data,
                                    uint32_t* size) {
  // Taken before *size is overwritten below, so the trace shows the buffer size the caller passed.
  std::string what = data ? std::to_string(*size) + " bytes" : "size only";
  int32_t r = kErrorInvalidHandle;
  if (Node* node = node_of(key)) {
    auto it = node->values.find(folded(name ? name : ""));
    if (it == node->values.end()) {
      r = kErrorFileNotFound;
    } else {
      const RegValue& v = it->second;
      uint32_t n = uint32_t(v.data.size());
      if (type) *type = v.type;
      r = kErrorSuccess;
      if (data) {
        // A short buffer gets no bytes at all, but *size still reports the full length: a 4-byte
        // buffer for a 6-byte value gives kErrorMoreData and 6.
        if (*size < n)
          r = kErrorMoreData;
        else if (n)
          std::memcpy(data, v.data.data(), n);
      }
      *size = n;
    }
  }
  log("RegQueryValueEx(" + key_name(key) + ", " + quoted(name) + ", " + what + ") = " +
      std::to_string(r));
  return r;
}

int32_t MemoryRegistry::set_value(RegKey key, const char* name, uint32_t type, const uint8_t* data,
                                  uint32_t size) {
  int32_t r = kErrorInvalidHandle;
  if (Node* node = node_of(key)) {
    if (node->deny_writes) {
      r = kErrorAccessDenied;
    } else {
      RegValue& v = node->values[folded(name ? name : "")];
      v.name = name ? name : "";
      v.type = type;
      v.data.assign(data, data + size);
      modified_ = true;
      r = kErrorSuccess;
    }
  }
  log("RegSetValueEx(" + key_name(key) + ", " + quoted(name) + ", " + type_name(type) + ", " +
      std::to_string(size) + " bytes) = " + std::to_string(r));
  return r;
}

int32_t MemoryRegistry::close_key(RegKey key) {
  // The name must be looked up first; once the handle is erased, the trace could show only its
  // number.
  std::string name = key_name(key);
  int32_t r = root(key) || handles_.erase(key) ? kErrorSuccess : kErrorInvalidHandle;
  log("RegCloseKey(" + name + ") = " + std::to_string(r));
  return r;
}

void MemoryRegistry::put_key(std::string_view path) {
  int32_t error;
  // A malformed path or unknown root is dropped silently; callers find out with has_key().
  walk(path, true, &error);
}

void MemoryRegistry::put(std::string_view path, std::string_view name, uint32_t type,
                         std::span<const uint8_t> data) {
  int32_t error;
  if (Node* node = walk(path, true, &error)) {
    RegValue& v = node->values[folded(name)];
    v.name = std::string(name);
    v.type = type;
    v.data.assign(data.begin(), data.end());
  }
}

void MemoryRegistry::put_text(std::string_view path, std::string_view name, std::string_view text) {
  std::vector<uint8_t> bytes(text.begin(), text.end());
  bytes.push_back(0);
  put(path, name, kRegSz, bytes);
}

bool MemoryRegistry::has_key(std::string_view path) const { return at_path(path) != nullptr; }

const RegValue* MemoryRegistry::find(std::string_view path, std::string_view name) const {
  const Node* node = at_path(path);
  if (!node) return nullptr;
  auto it = node->values.find(folded(name));
  return it == node->values.end() ? nullptr : &it->second;
}

void MemoryRegistry::deny_writes(std::string_view path) {
  int32_t error;
  // Creates the key if needed. set_value() obeys the flag, while put() can still store values in
  // the key itself.
  if (Node* node = walk(path, true, &error)) node->deny_writes = true;
}

std::vector<MemoryRegistry::KeyEntry> MemoryRegistry::entries() const {
  std::vector<KeyEntry> out;
  // The lambda takes itself as a parameter in order to recurse. A parent is listed before its
  // children, and the value pointers lead into the registry, so they must not outlive it.
  auto visit = [&out](auto& self, const Node& node) -> void {
    KeyEntry e{node.path, {}, node.subkeys.size()};
    for (const auto& [folded_name, value] : node.values) e.values.push_back(&value);
    out.push_back(std::move(e));
    for (const auto& [folded_name, child] : node.subkeys) self(self, *child);
  };
  for (const auto& r : roots_) visit(visit, *r);
  return out;
}

}  // namespace kz::tools
