/*
 * Picks a table by block, then searches it by id. Both searches are binary, so the tables must
 * stay sorted.
 */
#include "cpl/strings/table_strings.h"

#include <algorithm>

namespace kz::cpl {

const StringEntry* FindString(std::span<const StringEntry> table, uint16_t id) {
  auto it = std::lower_bound(table.begin(), table.end(), id,
                             [](const StringEntry& e, uint16_t v) { return e.id < v; });
  return it != table.end() && it->id == id ? &*it : nullptr;
}

bool HasStringBlock(std::span<const StringEntry> table, uint16_t id) {
  // Clears the low four bits: 614 becomes 608.
  const uint16_t first = static_cast<uint16_t>(id & ~0xFu);
  auto it = std::lower_bound(table.begin(), table.end(), first,
                             [](const StringEntry& e, uint16_t v) { return e.id < v; });
  // The entry found may lie in a later block: for id 32 the Taiwan search lands on 510, and 31 is
  // not 2.
  return it != table.end() && (it->id >> 4) == (id >> 4);
}

TableStrings::TableStrings(uint16_t language)
    : local_(language == kLanguageChineseTaiwan ? TraditionalChineseStrings()
                                                : std::span<const StringEntry>()),
      english_(EnglishStrings()) {}

std::string TableStrings::Load(uint16_t id, size_t bufferSize) {
  const std::span<const StringEntry> table = HasStringBlock(local_, id) ? local_ : english_;
  const StringEntry* entry = FindString(table, id);
  if (!entry || bufferSize == 0) return {};
  // Leaves room for a terminator; the zero check above keeps the subtraction from wrapping.
  return std::string(entry->text.substr(0, bufferSize - 1));
}

}  // namespace kz::cpl
