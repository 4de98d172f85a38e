/*
 * Keeps keys in one map and open handles in another. Open and Create turn a path into a handle,
 * and Query, Set and DeleteValue go through that handle to the key's values after checking its
 * access right. The test methods reach the same keys by path, with no access check and no trace.
 * Both ways lower paths and names first, so they meet in the same entries.
 */
#include "memory_registry.h"

#include <algorithm>
#include <cctype>

namespace kz::cpl::fake {

std::string MemoryRegistry::Lower(std::string_view text) {
  std::string lower(text);
  // The unsigned cast is needed because std::tolower is undefined for negative values other than
  // EOF, which a plain char above 7Fh can be.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

const MemoryRegistry::Values* MemoryRegistry::Find(RegRoot root, std::string_view path) const {
  auto it = keys_.find({root, Lower(path)});
  return it == keys_.end() ? nullptr : &it->second;
}

MemoryRegistry::Handle* MemoryRegistry::Lookup(RegKey key) {
  auto it = handles_.find(key);
  return it == handles_.end() ? nullptr : &it->second;
}

RegStatus MemoryRegistry::Open(RegRoot root, std::string_view path, RegAccess access,
                               RegKey& key) {
  // A failed open leaves 0 in the caller's key; real handles count up from 0x100.
  key = 0;
  if (!Find(root, path)) return ERROR_FILE_NOT_FOUND;
  key = nextHandle_++;
  handles_[key] = {{root, Lower(path)}, access, std::string(path)};
  return ERROR_SUCCESS;
}

RegStatus MemoryRegistry::Create(RegRoot root, std::string_view path, RegAccess access,
                                 RegKey& key) {
  // Adding an existing key changes nothing, so Create also serves to open one and keeps its
  // values.
  AddKey(root, path);
  return Open(root, path, access, key);
}

RegStatus MemoryRegistry::Query(RegKey key, std::string_view name, uint32_t& type,
                                std::span<uint8_t> buffer, size_t& size) {
  Handle* h = Lookup(key);
  if (!h) return ERROR_FILE_NOT_FOUND;
  if (h->access == RegAccess::Write) return ERROR_ACCESS_DENIED;
  // Indexing adds no key here: a handle exists only for a key that was found, and keys are not
  // removed.
  const Values& values = keys_[h->key];
  auto it = values.find(Lower(name));
  if (it == values.end()) return ERROR_FILE_NOT_FOUND;
  type = it->second.type;
  // The smaller of the stated size and the real buffer limits the copy. `size` then becomes the
  // full length even on failure: "16" with its terminator takes 3 bytes, so a size of 2 gives
  // ERROR_MORE_DATA, sets `size` to 3 and leaves the buffer untouched.
  const size_t capacity = std::min(size, buffer.size());
  size = it->second.data.size();
  if (size > capacity) return ERROR_MORE_DATA;
  std::copy(it->second.data.begin(), it->second.data.end(), buffer.begin());
  return ERROR_SUCCESS;
}

RegStatus MemoryRegistry::Set(RegKey key, std::string_view name, uint32_t type,
                              std::span<const uint8_t> data) {
  Handle* h = Lookup(key);
  if (!h) return ERROR_FILE_NOT_FOUND;
  if (h->access == RegAccess::Read || refuseWrites) return ERROR_ACCESS_DENIED;
  // Replaces both type and data of an existing value.
  keys_[h->key][Lower(name)] = {type, std::vector<uint8_t>(data.begin(), data.end())};
  std::string text(data.begin(), data.end());
  // One closing zero is dropped so that the trace shows plain text. Data of other types goes in as
  // raw bytes.
  if (!text.empty() && text.back() == '\0') text.pop_back();
  Note(trace, "set " + h->path + "|" + std::string(name) + "=" + text);
  return ERROR_SUCCESS;
}

RegStatus MemoryRegistry::DeleteValue(RegKey key, std::string_view name) {
  Handle* h = Lookup(key);
  if (!h) return ERROR_FILE_NOT_FOUND;
  if (h->access == RegAccess::Read || refuseWrites) return ERROR_ACCESS_DENIED;
  // Deleting a missing value is an error and leaves no trace.
  if (!keys_[h->key].erase(Lower(name))) return ERROR_FILE_NOT_FOUND;
  Note(trace, "delete " + h->path + "|" + std::string(name));
  return ERROR_SUCCESS;
}

void MemoryRegistry::Close(RegKey key) { handles_.erase(key); }

void MemoryRegistry::AddKey(RegRoot root, std::string_view path) {
  const std::string lower = Lower(path);
  // Adds each parent in turn: "A\B\C" makes "a" and "a\b" here, and the full path after the loop.
  // try_emplace leaves the values of existing keys alone.
  for (size_t at = lower.find('\\'); at != std::string::npos; at = lower.find('\\', at + 1))
    keys_.try_emplace({root, lower.substr(0, at)});
  keys_.try_emplace({root, lower});
}

void MemoryRegistry::SetText(RegRoot root, std::string_view path, std::string_view name,
                             std::string_view text) {
  std::vector<uint8_t> data(text.begin(), text.end());
  data.push_back(0);
  SetRaw(root, path, name, REG_SZ, std::move(data));
}

void MemoryRegistry::SetRaw(RegRoot root, std::string_view path, std::string_view name,
                            uint32_t type, std::vector<uint8_t> data) {
  // Parents are made here, since indexing alone would add only the last key.
  AddKey(root, path);
  keys_[{root, Lower(path)}][Lower(name)] = {type, std::move(data)};
}

bool MemoryRegistry::HasKey(RegRoot root, std::string_view path) const {
  return Find(root, path) != nullptr;
}

std::optional<std::vector<uint8_t>> MemoryRegistry::Raw(RegRoot root, std::string_view path,
                                                        std::string_view name) const {
  const Values* values = Find(root, path);
  if (!values) return std::nullopt;
  auto it = values->find(Lower(name));
  if (it == values->end()) return std::nullopt;
  return it->second.data;
}

std::optional<std::string> MemoryRegistry::Text(RegRoot root, std::string_view path,
                                                std::string_view name) const {
  auto raw = Raw(root, path, name);
  if (!raw) return std::nullopt;
  std::string text(raw->begin(), raw->end());
  // Takes off a single closing zero, whatever the value's type; data without one comes back whole.
  if (!text.empty() && text.back() == '\0') text.pop_back();
  return text;
}

}  // namespace kz::cpl::fake
