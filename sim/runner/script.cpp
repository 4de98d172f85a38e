#include "sim/runner/script.h"

#include <cctype>
#include <set>
#include <sstream>

namespace kz::runner {

std::optional<int64_t> parse_number(const std::string& s) {
  if (s.empty()) return std::nullopt;
  size_t i = 0;
  bool neg = false;
  if (s[0] == '-' || s[0] == '+') {
    neg = s[0] == '-';
    i = 1;
  }
  int base = 10;
  if (s.size() > i + 2 && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i >= s.size() || s.size() - i > 16) return std::nullopt;
  int64_t v = 0;
  for (; i < s.size(); ++i) {
    const char c = char(std::tolower(static_cast<unsigned char>(s[i])));
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else return std::nullopt;
    v = v * base + d;
    if (v > 0xFFFFFFFFll) return std::nullopt;
  }
  return neg ? -v : v;
}

std::optional<Line> parse_line(const std::string& raw, int n, std::vector<std::string>& errors) {
  std::string s = raw.substr(0, raw.find('#'));
  std::istringstream words(s);
  std::string w;
  Line line;
  line.number = n;
  line.text = raw;
  std::set<std::string> keys;
  bool bad = false;
  while (words >> w) {
    if (line.name.empty()) {
      line.name = w;
      continue;
    }
    Token t;
    const size_t eq = w.find('=');
    if (eq == std::string::npos) {
      t.value = w;
    } else {
      t.key = w.substr(0, eq);
      t.value = w.substr(eq + 1);
      if (t.key.empty() || t.value.empty()) {
        errors.push_back("line " + std::to_string(n) + ": '" + w + "' is not key=value");
        bad = true;
      } else if (!keys.insert(t.key).second) {
        errors.push_back("line " + std::to_string(n) + ": " + t.key + " is given twice");
        bad = true;
      }
    }
    line.args.push_back(t);
  }
  if (line.name.empty() || bad) return std::nullopt;
  return line;
}

std::vector<Line> parse_script(const std::string& text, std::vector<std::string>& errors) {
  std::vector<Line> out;
  std::istringstream in(text);
  std::string raw;
  int n = 0;
  while (std::getline(in, raw))
    if (std::optional<Line> l = parse_line(raw, ++n, errors)) out.push_back(std::move(*l));
  return out;
}

}  // namespace kz::runner
