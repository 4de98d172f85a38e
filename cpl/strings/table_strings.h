// The string table served from the data tables, as the resource loader of a build without
// Windows resources: the table of one language, and the English table for the ids that exist in
// English only.
#pragma once

#include "cpl/platform/string_resources.h"
#include "cpl/strings/string_table.h"

namespace kz::cpl {

class TableStrings final : public StringResources {
 public:
  explicit TableStrings(uint16_t language = kLanguageEnglishUs) : language_(language) {}
  std::string Load(uint16_t id, size_t bufferSize) override;

 private:
  uint16_t language_;
};

}  // namespace kz::cpl
