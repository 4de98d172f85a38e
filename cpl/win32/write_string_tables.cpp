// Writes the resource script of the string tables from the tables the logic serves, so that the
// Windows build's STRINGTABLE resources hold the same bytes (built and run on the build machine):
//   write_string_tables STRINGS.rc TEXTS.h
// STRINGS.rc: the English table under LANG_ENGLISH/SUBLANG_ENGLISH_US in code page 1252 and the
// Traditional Chinese one under LANG_CHINESE/SUBLANG_CHINESE_TRADITIONAL in code page 950.
// TEXTS.h: QVRX_STR_<id> for every English text, for the dialog templates' initial texts.
// Every byte outside printable ASCII, and the quote and the backslash, is written as an octal
// escape: several Chinese characters have a backslash as their second byte.
#include <cstdio>
#include <span>
#include <string>

#include "cpl/strings/string_table.h"

namespace {

std::string Quoted(std::string_view text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      out += char(c);
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\%03o", c);
      out += escape;
    }
  }
  return out + "\"";
}

void Table(FILE* f, std::span<const kz::cpl::StringEntry> table, const char* language,
           int codePage) {
  std::fprintf(f, "#pragma code_page(%d)\nLANGUAGE %s\nSTRINGTABLE\nBEGIN\n", codePage, language);
  for (const auto& e : table) std::fprintf(f, "  %u, %s\n", e.id, Quoted(e.text).c_str());
  std::fprintf(f, "END\n\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  FILE* rc = std::fopen(argv[1], "w");
  FILE* texts = std::fopen(argv[2], "w");
  if (!rc || !texts) return 1;
  std::fprintf(rc, "/* Written by write_string_tables from the extension's string tables. */\n\n");
  Table(rc, kz::cpl::EnglishStrings(), "LANG_ENGLISH, SUBLANG_ENGLISH_US", 1252);
  Table(rc, kz::cpl::TraditionalChineseStrings(), "LANG_CHINESE, SUBLANG_CHINESE_TRADITIONAL",
        kz::cpl::kCodePageChineseTaiwan);
  std::fprintf(rc, "#pragma code_page(1252)\n");
  std::fprintf(texts, "/* Written by write_string_tables: the English string table. */\n");
  for (const auto& e : kz::cpl::EnglishStrings())
    std::fprintf(texts, "#define QVRX_STR_%u %s\n", e.id, Quoted(e.text).c_str());
  bool ok = std::fclose(rc) == 0;
  return std::fclose(texts) == 0 && ok ? 0 : 1;
}
