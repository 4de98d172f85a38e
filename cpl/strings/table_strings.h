// The string table served from the data tables, as the resource loader of a build without
// Windows resources does it: strings are kept in blocks of 16 ids (id / 16), and the loader takes
// the block of the user's language when that language has it, else the English block. An id that
// the chosen block lacks has no text, even when the English table has one.
#pragma once

#include "cpl/platform/string_resources.h"
#include "cpl/strings/string_table.h"

namespace kz::cpl {

class TableStrings final : public StringResources {
 public:
  explicit TableStrings(uint16_t language = kLanguageEnglishUs);
  // Over tables of one's own: `local` for the language, `english` the fall-back.
  TableStrings(std::span<const StringEntry> local, std::span<const StringEntry> english)
      : local_(local), english_(english) {}
  std::string Load(uint16_t id, size_t bufferSize) override;

 private:
  std::span<const StringEntry> local_;  // empty for English
  std::span<const StringEntry> english_;
};

}  // namespace kz::cpl
