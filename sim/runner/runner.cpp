#include "sim/runner/runner.h"

#include <exception>
#include <ostream>
#include <sstream>

#include "sim/runner/command.h"
#include "sim/runner/plan.h"

namespace kz::runner {

namespace {

// Calls use(line, command, args) for every line of the script that parses and binds, and reports
// the others through `error`; stops when use answers false. Lines are read one at a time, so that
// what a run holds besides the script's text does not grow with the script.
template <class Use, class Error>
void each_line(const Registry& reg, const std::string& text, Error&& error, Use&& use) {
  std::istringstream in(text);
  std::string raw;
  std::vector<std::string> errors;
  for (int n = 1; std::getline(in, raw); ++n) {
    errors.clear();
    const std::optional<Line> l = parse_line(raw, n, errors);
    for (const auto& e : errors) error(e);
    if (!l) continue;
    const Command* cmd = nullptr;
    Args args;
    if (auto e = reg.bind(*l, cmd, args)) error("line " + std::to_string(n) + ": " + *e);
    else if (!use(*l, *cmd, args)) return;
  }
}

// The checks of the whole script, line by line against the plan, and of the options' files.
bool check_script(const Registry& reg, const std::string& text, const RunOptions& opts, Plan& plan,
                  std::ostream& err) {
  bool ok = true;
  auto error = [&](const std::string& e) {
    err << e << "\n";
    ok = false;
  };
  each_line(reg, text, error, [&](const Line& l, const Command& cmd, Args& args) {
    plan.line = l.number;
    if (auto e = reg.check(cmd, args, plan)) error("line " + std::to_string(l.number) + ": " + *e);
    return true;
  });
  plan.line = 0;
  const ValueKind* out_file = reg.kind("out-file");
  for (const auto& [option, file] : {std::pair{"--out", opts.png}, std::pair{"--log", opts.log}})
    if (!file.empty())
      if (auto e = out_file->names(plan, file)) error(std::string(option) + ": " + *e);
  if (!opts.log.empty()) plan.wants_log = true;
  if (!opts.png.empty() || !opts.log.empty()) {
    try {
      plan.load();
    } catch (const CheckFailure& f) {
      error(f.what());
    }
  }
  if (!ok) err << "nothing was run\n";
  return ok;
}

}  // namespace

int run_script(const std::string& text, const RunOptions& opts, std::ostream& out, std::ostream& err) {
  if (!find_core(opts.session.core)) {
    err << "unknown core '" << opts.session.core << "' (kzrun --list-cores)\n";
    return 2;
  }
  const Registry reg;
  try {
    Plan plan(opts.session);
    if (!check_script(reg, text, opts, plan, err)) return 2;
    for (const auto& n : plan.notes) out << n << "\n";

    Session s(opts.session, out);
    s.keep_log(plan.wants_log);
    // Each line is checked again right before it runs, against a plan that the lines before it
    // have brought to the same state: that gives the line the values its checks worked out.
    Plan replay(opts.session);
    int stopped = 0;
    auto error = [&](const std::string& e) { err << "internal: " << e << "\n"; };
    each_line(reg, text, error, [&](const Line& l, const Command& cmd, Args& args) {
      replay.line = l.number;
      try {
        if (auto e = reg.check(cmd, args, replay)) throw std::runtime_error("internal: " + *e);
        s.begin_line(l.number, l.code);
        cmd.run(s, args);
        s.end_line();
      } catch (const std::exception& e) {
        err << "line " << l.number << ": " << e.what() << "\n";
        stopped = l.number;
        return false;
      }
      return true;
    });
    if (stopped) {
      out << s.summary() << "; stopped at line " << stopped << "\n";
      return 1;
    }
    s.begin_line(0, "");
    if (!opts.png.empty()) s.write_screen_png(opts.png);
    if (!opts.log.empty()) s.write_log(opts.log);
    out << s.summary() << "\n";
  } catch (const std::exception& e) {
    err << e.what() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace kz::runner
