// Commands of the runner's script language. Each area of the system contributes a table of
// commands in a file of its own (commands_<area>.cpp); the registry below lists the tables. A
// command declares its parameters, so that a whole script is checked before anything runs.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "sim/runner/script.h"

namespace kz::runner {

class Session;

// How a parameter's text becomes a value. Numeric kinds give a number (names such as SRCCOPY
// included); "text" keeps the text.
struct ValueKind {
  const char* name;
  const char* help;
  std::function<std::optional<int64_t>(const std::string&)> parse;  // null for text
};

struct Param {
  const char* name;
  const char* kind;  // a ValueKind name
  bool required;
  const char* help;
};

class Args {
 public:
  bool has(const std::string& name) const { return values_.count(name) != 0; }
  int64_t num(const std::string& name, int64_t fallback = 0) const;
  uint32_t u32(const std::string& name, uint32_t fallback = 0) const {
    return uint32_t(num(name, fallback));
  }
  std::string text(const std::string& name, const std::string& fallback = "") const;
  // Positional arguments past the declared parameters (variadic commands).
  const std::vector<std::string>& rest() const { return rest_; }

 private:
  friend class Registry;
  std::map<std::string, std::string> texts_;
  std::map<std::string, int64_t> values_;
  std::vector<std::string> rest_;
};

struct Command {
  const char* name;
  std::vector<Param> params;
  const char* help;
  std::function<void(Session&, const Args&)> run;
  const char* rest_kind = nullptr;  // kind of extra positional arguments; null = none allowed
};

class Registry {
 public:
  Registry();
  const Command* find(const std::string& name) const;
  const ValueKind* kind(const std::string& name) const;
  // Binds a line to its command; an error message (without the line number) when it does not fit.
  std::optional<std::string> bind(const Line& line, const Command*& cmd, Args& args) const;
  const std::vector<Command>& commands() const { return commands_; }
  const std::vector<ValueKind>& kinds() const { return kinds_; }
  // The reference text of the language: every command and value kind.
  std::string reference() const;

 private:
  std::vector<Command> commands_;
  std::vector<ValueKind> kinds_;
};

// The tables of each area.
std::vector<Command> protocol_commands();
std::vector<ValueKind> protocol_kinds();
std::vector<Command> offscreen_commands();
std::vector<Command> engine_commands();
std::vector<Command> blit_commands();
std::vector<Command> dib_commands();

}  // namespace kz::runner
