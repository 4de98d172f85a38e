/*
 * Turns script text into Line records, one source line at a time. split_words first cuts the raw
 * line into words, and parse_line then takes the first as the call's name and the rest as
 * positional or key=value tokens. Errors are collected in the caller's list, so one bad line does
 * not hide the next.
 */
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
  // Needs at least one character after the prefix; a bare "0x" is read as decimal and refused at
  // the 'x'.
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
    // Tested after each digit, so v cannot overflow before it is refused. The limit is on the
    // magnitude, so -4294967295 to 4294967295 is accepted.
    if (v > 0xFFFFFFFFll) return std::nullopt;
  }
  return neg ? -v : v;
}

namespace {

struct Word {
  std::string text;
  // An offset into the text with its quotes already removed, so parse_line can cut there directly.
  size_t eq = std::string::npos;  // the first '=' outside quotes
};

// Splits a line into words: blanks separate them, "double quotes" keep blanks, '#' and '='
// inside a word, '#' outside quotes starts a comment. False for a quote left open.
bool split_words(const std::string& raw, std::vector<Word>& words) {
  Word w;
  bool in_word = false, quoted = false;
  for (char c : raw) {
    if (quoted) {
      if (c == '"') quoted = false;
      else w.text += c;
    } else if (c == '"') {
      // Opening a quote starts a word even if nothing follows, so "" yields an empty word instead
      // of vanishing.
      quoted = in_word = true;
    } else if (c == '#') {
      break;
    } else if (std::isspace(static_cast<unsigned char>(c))) {
      if (in_word) words.push_back(w);
      w = Word{};
      in_word = false;
    } else {
      // Just the first '=' splits: a=b=c gives key a and value b=c. A quoted '=' never gets here,
      // so "a=b" stays one positional value.
      if (c == '=' && w.eq == std::string::npos) w.eq = w.text.size();
      w.text += c;
      in_word = true;
    }
  }
  if (quoted) return false;
  if (in_word) words.push_back(w);
  return true;
}

}  // namespace

std::optional<Line> parse_line(std::string raw, int n, std::vector<std::string>& errors) {
  if (!raw.empty() && raw.back() == '\r') raw.pop_back();
  const std::string where = "line " + std::to_string(n) + ": ";
  std::vector<Word> words;
  if (!split_words(raw, words)) {
    errors.push_back(where + "a quote is not closed");
    return std::nullopt;
  }
  Line line;
  line.number = n;
  line.text = raw;
  for (size_t i = 0; i < words.size(); ++i) {
    // The quotes were lost in splitting, so words that need them get them back and the code still
    // shows where each word ends.
    const bool blank = words[i].text.find_first_of(" \t#\"") != std::string::npos || words[i].text.empty();
    line.code += (i ? " " : "") + (blank ? "\"" + words[i].text + "\"" : words[i].text);
  }
  std::set<std::string> keys;
  bool bad = false;
  for (const Word& word : words) {
    const std::string& w = word.text;
    if (line.name.empty()) {
      line.name = w;
      continue;
    }
    Token t;
    if (word.eq == std::string::npos) {
      t.value = w;
    } else {
      t.key = w.substr(0, word.eq);
      t.value = w.substr(word.eq + 1);
      if (t.key.empty() || t.value.empty()) {
        errors.push_back(where + "'" + w + "' is not key=value");
        // The loop goes on after a bad token, so all of a line's bad tokens are reported together;
        // the line is dropped at the end.
        bad = true;
      } else if (!keys.insert(t.key).second) {
        errors.push_back(where + t.key + " is given twice");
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
  // The number goes up for dropped lines too, so it matches the line's place in the script.
  while (std::getline(in, raw))
    if (std::optional<Line> l = parse_line(raw, ++n, errors)) out.push_back(std::move(*l));
  return out;
}

}  // namespace kz::runner
