// The module's string table as data: every text under its id, once in English (United States)
// and once in Traditional Chinese (Taiwan), the latter as code-page-950 bytes. The resource
// loader takes a whole block of 16 ids from the user's language when that language has the
// block, so the Chinese table holds every id of each block it has; an id that has no
// translation holds the English text there. Both tables are sorted by id. The resource script of a
// Windows build is written from the same tables.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace kz::cpl {

struct StringEntry {
  uint16_t id;
  std::string_view text;
};

inline constexpr uint16_t kLanguageEnglishUs = 0x0409;
inline constexpr uint16_t kLanguageChineseTaiwan = 0x0404;
inline constexpr uint16_t kCodePageChineseTaiwan = 950;

std::span<const StringEntry> EnglishStrings();
std::span<const StringEntry> TraditionalChineseStrings();

// The entry of `id` in `table`; none when the table has no such id.
const StringEntry* FindString(std::span<const StringEntry> table, uint16_t id);
// Whether `table` has an entry in the block of `id` (the ids id / 16 * 16 to that + 15).
bool HasStringBlock(std::span<const StringEntry> table, uint16_t id);

}  // namespace kz::cpl
