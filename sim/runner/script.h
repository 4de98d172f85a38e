// The runner's script language: one display-driver call a line, `name arg arg key=value ...`,
// `#` starts a comment, "double quotes" keep blanks (file names with spaces). Values are decimal
// or 0x-hex numbers, or names that the call knows (ROP codes, styles, bitmap names).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kz::runner {

struct Token {
  std::string key;    // empty for a positional argument
  std::string value;
};

struct Line {
  int number = 0;
  std::string name;
  std::vector<Token> args;
  std::string text;  // the line as written
  std::string code;  // the call without its comment
};

// Splits a script into lines; empty and comment-only lines are dropped. A line with a bad token
// (an '=' without a key, a key given twice, a quote left open) is reported in `errors` as
// "line N: ...".
std::vector<Line> parse_script(const std::string& text, std::vector<std::string>& errors);
// One line of a script, its number `n`; nothing for an empty, comment-only or bad line.
std::optional<Line> parse_line(std::string raw, int n, std::vector<std::string>& errors);

std::optional<int64_t> parse_number(const std::string& s);

}  // namespace kz::runner
