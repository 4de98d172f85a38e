// Calls of the runner's script language. Each area of the system contributes a table of calls in
// a file of its own (commands_<area>.cpp); the registry below lists the tables. A call declares
// its parameters (kind, range) and may add a check of its own against what the earlier lines
// make (plan.h), so that a whole script is checked before anything runs. docs/runner.md tells
// how to add one.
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
class Plan;

// How a parameter's text becomes a value. Numeric kinds give a number (names such as SRCCOPY
// included), within the kind's own range; "text" and the name kinds keep the text.
struct ValueKind {
  const char* name;
  const char* help;
  std::function<std::optional<int64_t>(const std::string&)> parse;  // null for text
  // For the kinds that name something the script made (a bitmap, a brush): checks the name
  // against the plan; an error message when it names nothing of that kind.
  std::function<std::optional<std::string>(const Plan&, const std::string&)> names = nullptr;
  // Why a text that `parse` refuses is not a value of the kind, when there is more to say than
  // the help.
  std::function<std::optional<std::string>(const std::string&)> why = nullptr;
};

// The values a numeric parameter takes, both ends included. An empty range (the default) leaves
// the kind's own range.
struct Range {
  int64_t lo = 0, hi = -1;
  bool empty() const { return hi < lo; }
};

inline constexpr Range kU8{0, 0xFF};
inline constexpr Range kU16{0, 0xFFFF};
inline constexpr Range kS16{-0x8000, 0x7FFF};
inline constexpr Range kU32{0, 0xFFFFFFFFll};
inline constexpr Range kAny32{-0x80000000ll, 0xFFFFFFFFll};  // signed or unsigned 32 bits

struct Param {
  const char* name;
  const char* kind;  // a ValueKind name
  bool required;
  const char* help;
  Range range = {};
};

class Args {
 public:
  bool has(const std::string& name) const { return values_.count(name) != 0; }
  int64_t num(const std::string& name, int64_t fallback = 0) const;
  uint32_t u32(const std::string& name, uint32_t fallback = 0) const {
    return uint32_t(num(name, fallback));
  }
  std::string text(const std::string& name, const std::string& fallback = "") const;
  // Positional arguments past the declared parameters (variadic calls).
  const std::vector<std::string>& rest() const { return rest_; }
  // A check may replace a value (a colour converted for the depth it is drawn at).
  void set(const std::string& name, int64_t value) { values_[name] = value; }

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
  // Checks the line against what the earlier lines make, and records what this one makes
  // (Plan::fail reports a problem). Runs after the generic checks of the parameters.
  std::function<void(Plan&, Args&)> check = nullptr;
  bool needs_core = true;  // loads the core (only `core` and `screen` come before that)
  bool makes_call = true;  // calls the core and reports a result that `expect` can check
};

class Registry {
 public:
  Registry();
  const Command* find(const std::string& name) const;
  const ValueKind* kind(const std::string& name) const;
  // Binds a line to its call; an error message (without the line number) when it does not fit.
  std::optional<std::string> bind(const Line& line, const Command*& cmd, Args& args) const;
  // The checks of a bound line against the plan (ranges, names, colours, the call's own check);
  // the plan then holds what the line makes. An error message when the line does not fit.
  std::optional<std::string> check(const Command& cmd, Args& args, Plan& plan) const;
  const std::vector<Command>& commands() const { return commands_; }
  const std::vector<ValueKind>& kinds() const { return kinds_; }
  // The reference text of the language: every call and value kind.
  std::string reference() const;

 private:
  std::vector<Command> commands_;
  std::vector<ValueKind> kinds_;
};

// A bitmap by name: "screen", a memory bitmap or a device bitmap; its header's 16:16 pointer.
uint32_t header_of(Session& s, const std::string& name);

// The value kinds (value_kinds.cpp) and the tables of each area.
std::vector<ValueKind> value_kinds();
std::vector<Command> protocol_commands();
std::vector<Command> offscreen_commands();
std::vector<Command> engine_commands();
std::vector<Command> blit_commands();
std::vector<Command> dib_commands();
std::vector<Command> output_commands();
std::vector<Command> text_commands();
std::vector<Command> stretch_commands();
std::vector<Command> colour_commands();

}  // namespace kz::runner
