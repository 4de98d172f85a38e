#include "cpl/strings/table_strings.h"

#include <algorithm>

namespace kz::cpl {

const StringEntry* FindString(std::span<const StringEntry> table, uint16_t id) {
  auto it = std::lower_bound(table.begin(), table.end(), id,
                             [](const StringEntry& e, uint16_t v) { return e.id < v; });
  return it != table.end() && it->id == id ? &*it : nullptr;
}

std::string TableStrings::Load(uint16_t id, size_t bufferSize) {
  const StringEntry* entry = nullptr;
  if (language_ == kLanguageChineseTaiwan) entry = FindString(TraditionalChineseStrings(), id);
  if (!entry) entry = FindString(EnglishStrings(), id);
  if (!entry || bufferSize == 0) return {};
  return std::string(entry->text.substr(0, bufferSize - 1));
}

}  // namespace kz::cpl
