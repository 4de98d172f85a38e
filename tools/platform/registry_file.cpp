/*
 * Turns a MemoryRegistry into lines of text and back, and ties one to a named file. Loading splits
 * a line into fields, decodes path and name if the line is marked with '=', and stores the result
 * through put_key() or put(). Those do not mark the registry as modified, and save() relies on
 * that to write only after later changes. Saving goes through entries() and picks the plain or the
 * hex form line by line. Loading stops at the first bad line and keeps what came before it.
 */
#include "tools/platform/registry_file.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <istream>
#include <ostream>
#include <vector>

namespace kz::tools {

namespace {

// Gives one field more than there are tabs and keeps empty ones, so the count of four holds for a
// value with an empty name or no data.
std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t tab = line.find('\t', start);
    out.push_back(line.substr(start, tab == std::string::npos ? tab : tab - start));
    if (tab == std::string::npos) return out;
    start = tab + 1;
  }
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool parse_hex(const std::string& text, std::vector<uint8_t>& out) {
  // Empty text passes and adds no bytes, which is how a value without data loads.
  if (text.size() % 2) return false;
  for (size_t i = 0; i < text.size(); i += 2) {
    int hi = hex_digit(text[i]), lo = hex_digit(text[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out.push_back(uint8_t(hi << 4 | lo));
  }
  return true;
}

bool parse_type(const std::string& text, uint32_t& type) {
  if (text.empty() || text.size() > 9) return false;
  type = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    type = type * 10 + uint32_t(c - '0');
  }
  return true;
}

// A REG_SZ value that reads back the same from one line of text.
bool plain_text(const RegValue& v) {
  // The closing NUL is left out of the file and added again on load, so a value without one, or
  // with another NUL inside, has to go out as hex.
  if (v.type != kRegSz || v.data.empty() || v.data.back() != 0) return false;
  for (size_t i = 0; i + 1 < v.data.size(); ++i)
    if (v.data[i] == 0 || v.data[i] == '\t' || v.data[i] == '\n' || v.data[i] == '\r') return false;
  return true;
}

// A key path or value name that one field of a line keeps as it is.
bool plain_name(const std::string& name) { return name.find_first_of("\t\n\r") == std::string::npos; }

bool all_of(const std::string& w, const char* chars) {
  return !w.empty() && w.find_first_not_of(chars) == std::string::npos;
}

// A line without tabs that reads as a value line written with blanks in place of the tabs:
// "<key path> <name...> sz <text...>" or "<key path> <name...> <type> <hex>".
bool reads_as_blank_separated_value(const std::string& line) {
  std::vector<std::string> words;
  size_t at = 0;
  while ((at = line.find_first_not_of(' ', at)) != std::string::npos) {
    const size_t end = line.find(' ', at);
    words.push_back(line.substr(at, end == std::string::npos ? end : end - at));
    at = end;
  }
  // k starts at 2 to leave a word each for path and name. "HKLM\My Key 2 ab" matches at k = 2:
  // digits, then an even number of hex digits as the last word. Such a key line is saved in hex
  // and refused when read plain.
  for (size_t k = 2; k + 1 < words.size(); ++k) {
    if (words[k] == "sz") return true;
    if (all_of(words[k], "0123456789") && k + 2 == words.size() && words[k + 1].size() % 2 == 0 &&
        all_of(words[k + 1], "0123456789abcdefABCDEF"))
      return true;
  }
  return false;
}

std::string hex_text(const std::string& text) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : text) out += {kHex[c >> 4], kHex[c & 15]};
  return out;
}

bool parse_hex_text(const std::string& text, std::string& out) {
  std::vector<uint8_t> bytes;
  if (!parse_hex(text, bytes)) return false;
  out.assign(bytes.begin(), bytes.end());
  return true;
}

}  // namespace

std::string LoadRegistryText(std::istream& in, MemoryRegistry& registry) {
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::string where = "line " + std::to_string(number) + ": ";
    // A plain line has to start with a root name, so '=' cannot be mistaken for part of a path.
    const bool encoded = line[0] == '=';
    std::vector<std::string> f = fields(encoded ? line.substr(1) : line);
    if (encoded) {
      if ((f.size() != 1 && f.size() != 4) || !parse_hex_text(f[0], f[0]) ||
          (f.size() == 4 && !parse_hex_text(f[1], f[1])))
        return where + "bad hex of a key path or value name";
    } else if (f.size() == 1 && reads_as_blank_separated_value(line)) {
      return where + "fields are separated by tabs, not blanks";
    }
    if (f.size() == 1) {
      registry.put_key(f[0]);
      // put_key() reports no error, so a path it rejected shows only by the key being absent.
      if (!registry.has_key(f[0])) return where + "not a key path";
      continue;
    }
    if (f.size() != 4) return where + "expected a key, or a key, a name, a type and data";
    std::vector<uint8_t> data;
    uint32_t type = kRegSz;
    if (f[2] == "sz") {
      data.assign(f[3].begin(), f[3].end());
      data.push_back(0);
    } else if (!parse_type(f[2], type) || !parse_hex(f[3], data)) {
      return where + "bad type or hex data";
    }
    registry.put(f[0], f[1], type, data);
    if (!registry.has_key(f[0])) return where + "not a key path";
  }
  return {};
}

void SaveRegistryText(std::ostream& out, const MemoryRegistry& registry) {
  static const char kHex[] = "0123456789abcdef";
  for (const auto& key : registry.entries()) {
    bool root = key.path.find('\\') == std::string::npos;
    const bool plain_path = plain_name(key.path);
    // A key with values or subkeys comes back through their lines, and the roots exist in a new
    // registry, so only empty keys below a root need a line.
    if (key.values.empty() && key.subkeys == 0 && !root) {
      if (plain_path && !reads_as_blank_separated_value(key.path)) out << key.path << '\n';
      else out << '=' << hex_text(key.path) << '\n';
    }
    for (const RegValue* v : key.values) {
      // One '=' covers both fields, so an awkward name puts the path in hex too.
      if (plain_path && plain_name(v->name)) out << key.path << '\t' << v->name << '\t';
      else out << '=' << hex_text(key.path) << '\t' << hex_text(v->name) << '\t';
      if (plain_text(*v)) {
        out << "sz\t" << std::string(v->data.begin(), v->data.end() - 1);
      } else {
        out << v->type << '\t';
        for (uint8_t b : v->data) out << kHex[b >> 4] << kHex[b & 15];
      }
      out << '\n';
    }
  }
}

std::string LoadRegistryFile(const std::string& file, MemoryRegistry& registry) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec))
    return file + ": no such registry file (an empty file is an empty registry)";
  if (std::filesystem::is_directory(file, ec)) return file + ": a folder, not a registry file";
  std::ifstream in(file, std::ios::binary);
  if (!in) return file + ": cannot read the registry file";
  std::string error = LoadRegistryText(in, registry);
  // A read error ends the getline loop just as the end of the file does; bad() tells them apart.
  if (error.empty() && in.bad()) error = "cannot read the registry file";
  return error.empty() ? error : file + ": " + error;
}

bool SaveRegistryFile(const std::string& file, const MemoryRegistry& registry) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  SaveRegistryText(out, registry);
  return bool(out);
}

StandinRegistry::StandinRegistry(const std::string& option) : file_(option) {
  if (const char* env = std::getenv("KZ_REGISTRY"); file_.empty() && env) file_ = env;
  if (!file_.empty()) error_ = LoadRegistryFile(file_, registry_);
}

bool StandinRegistry::save() const {
  // True also when there was nothing to write: no file named, or no change since loading.
  return file_.empty() || !registry_.modified() || SaveRegistryFile(file_, registry_);
}

}  // namespace kz::tools
