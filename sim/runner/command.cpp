/*
 * Keeps the script language's calls and value kinds in two lists and takes each line through two
 * stages. bind matches the line's arguments to a call's parameters and parses them; check then
 * tests the bound values against the plan and may replace some. Both return an error message, or
 * nullopt on success, and check relies on bind having succeeded for the same Args.
 */
#include "sim/runner/command.h"

#include <sstream>

#include "sim/runner/plan.h"

namespace kz::runner {

int64_t Args::num(const std::string& name, int64_t fallback) const {
  auto it = values_.find(name);
  return it == values_.end() ? fallback : it->second;
}

std::string Args::text(const std::string& name, const std::string& fallback) const {
  auto it = texts_.find(name);
  return it == texts_.end() ? fallback : it->second;
}

Registry::Registry() {
  // List order matters: find and kind return the first match, and reference prints in this order.
  // Their results point into these vectors, which no method changes after construction.
  for (auto&& list : {protocol_commands(), engine_commands(), offscreen_commands(), blit_commands(),
                       output_commands(), text_commands(), colour_commands(), dib_commands(),
                       stretch_commands()})
    for (auto& c : list) commands_.push_back(c);
  for (auto&& list : {value_kinds()})
    for (auto& k : list) kinds_.push_back(k);
}

const Command* Registry::find(const std::string& name) const {
  for (const auto& c : commands_)
    if (name == c.name) return &c;
  return nullptr;
}

const ValueKind* Registry::kind(const std::string& name) const {
  for (const auto& k : kinds_)
    if (name == k.name) return &k;
  return nullptr;
}

std::optional<std::string> Registry::bind(const Line& line, const Command*& cmd, Args& args) const {
  cmd = find(line.name);
  if (!cmd) return "unknown call '" + line.name + "' (kzrun --reference lists them)";
  // Clears what an earlier line left, since has() would otherwise report its parameters as already
  // given.
  args = Args{};
  size_t pos = 0;
  auto set = [&](const std::string& key, const std::string& kind_name,
                 const std::string& value) -> std::optional<std::string> {
    const ValueKind* k = kind(kind_name);
    if (!k) return "internal: unknown kind " + kind_name;
    args.texts_[key] = value;
    if (k->parse) {
      auto v = k->parse(value);
      if (!v) {
        if (k->why)
          if (auto w = k->why(value)) return key + ": " + *w;
        return key + ": '" + value + "' is not " + k->help;
      }
      args.values_[key] = *v;
    } else {
      // has() looks only at values_, so a text argument needs an entry there too. Without it, a
      // required text parameter would be reported missing.
      args.values_[key] = 0;
    }
    return std::nullopt;
  };
  for (const auto& t : line.args) {
    // A positional argument takes the first parameter not yet bound, by name or position. With
    // parameters a and b, "a=1 2" puts 2 in b.
    if (t.key.empty()) {
      while (pos < cmd->params.size() && args.has(cmd->params[pos].name)) ++pos;
      // In a call that takes a list, the list follows the required parameters; the optional
      // ones are named.
      if (pos < cmd->params.size() && (!cmd->rest_kind || cmd->params[pos].required)) {
        if (auto e = set(cmd->params[pos].name, cmd->params[pos].kind, t.value)) return e;
        ++pos;
        continue;
      }
      if (!cmd->rest_kind) return "too many arguments ('" + t.value + "')";
      const ValueKind* k = kind(cmd->rest_kind);
      // The parsed number is dropped: this only validates, and the call gets the text through
      // rest().
      if (k && k->parse && !k->parse(t.value)) return "'" + t.value + "' is not " + k->help;
      args.rest_.push_back(t.value);
      continue;
    }
    const Param* p = nullptr;
    for (const auto& q : cmd->params)
      if (t.key == q.name) p = &q;
    if (!p) return "'" + line.name + "' takes no parameter '" + t.key + "'";
    // This also catches a parameter filled by position and then named; the reverse order cannot
    // clash, as positional arguments skip bound parameters.
    if (args.has(t.key)) return t.key + " is given twice";
    if (auto e = set(t.key, p->kind, t.value)) return e;
  }
  // Tested after the whole line is read, because a named argument may supply a required parameter
  // at any point.
  for (const auto& p : cmd->params)
    if (p.required && !args.has(p.name)) return "'" + line.name + "' needs " + p.name;
  return std::nullopt;
}

std::optional<std::string> Registry::check(const Command& cmd, Args& args, Plan& plan) const {
  try {
    if (cmd.needs_core) plan.load();
    for (const auto& p : cmd.params) {
      // An omitted optional parameter is skipped, so the fallback that num() later returns is not
      // range-checked.
      if (!args.has(p.name)) continue;
      // bind refuses an unknown kind, so k is not null for an argument it bound.
      const ValueKind* k = kind(p.kind);
      const std::string text = args.text(p.name);
      if (k->names)
        if (auto e = k->names(plan, text)) return std::string(p.name) + ": " + *e;
      if (!p.range.empty()) {
        const int64_t v = args.num(p.name);
        if (v < p.range.lo || v > p.range.hi)
          return std::string(p.name) + ": " + text + " is out of range (" + std::to_string(p.range.lo) +
                 " to " + std::to_string(p.range.hi) + ")";
      }
      // The range test above sees the colour as written. From here on the call's own check and its
      // run get the converted value, while text() still returns the script's wording.
      if (std::string(p.kind) == "colour") args.set(p.name, plan.colour(p.name, args.num(p.name), plan.bits()));
    }
    if (cmd.check) cmd.check(plan, args);
    // The call is noted only once the checks have passed; a CheckFailure thrown earlier skips this
    // and becomes the returned message.
    if (cmd.makes_call) plan.note_call();
  } catch (const CheckFailure& f) {
    return f.what();
  }
  return std::nullopt;
}

std::string Registry::reference() const {
  std::ostringstream o;
  o << "Calls:\n";
  for (const auto& c : commands_) {
    o << "  " << c.name;
    // A required parameter prints as name=kind, an optional one as [name=kind].
    for (const auto& p : c.params) o << (p.required ? " " : " [") << p.name << "=" << p.kind << (p.required ? "" : "]");
    if (c.rest_kind) o << " [" << c.rest_kind << " ...]";
    o << "\n      " << c.help << "\n";
    for (const auto& p : c.params) {
      o << "      " << p.name << ": " << p.help;
      if (!p.range.empty()) o << " [" << p.range.lo << " to " << p.range.hi << "]";
      o << "\n";
    }
  }
  o << "Values:\n";
  for (const auto& k : kinds_) o << "  " << k.name << ": " << k.help << "\n";
  return o.str();
}

}  // namespace kz::runner
