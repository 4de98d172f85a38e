#include "sim/runner/runner.h"

#include <exception>
#include <ostream>

#include "sim/runner/command.h"
#include "sim/runner/plan.h"

namespace kz::runner {

namespace {

struct Bound {
  const Line* line;
  const Command* cmd;
  Args args;
};

// The checks of the whole script, line by line against the plan; the options' files too.
std::vector<std::string> check_script(const Registry& reg, std::vector<Bound>& calls, const RunOptions& opts,
                                      Plan& plan) {
  std::vector<std::string> errors;
  for (auto& c : calls) {
    plan.line = c.line->number;
    if (auto e = reg.check(*c.cmd, c.args, plan)) errors.push_back("line " + std::to_string(c.line->number) + ": " + *e);
  }
  plan.line = 0;
  const ValueKind* out_file = reg.kind("out-file");
  for (const auto& [option, file] : {std::pair{"--out", opts.png}, std::pair{"--log", opts.log}}) {
    if (file.empty()) continue;
    if (auto e = out_file->names(plan, file)) errors.push_back(std::string(option) + ": " + *e);
  }
  if (!opts.log.empty()) plan.wants_log = true;
  if (!opts.png.empty() || !opts.log.empty()) {
    try {
      plan.load();
    } catch (const CheckFailure& f) {
      errors.push_back(f.what());
    }
  }
  return errors;
}

}  // namespace

int run_script(const std::string& text, const RunOptions& opts, std::ostream& out, std::ostream& err) {
  const Registry reg;
  std::vector<std::string> errors;
  const std::vector<Line> lines = parse_script(text, errors);
  std::vector<Bound> calls;
  for (const auto& l : lines) {
    Bound b{&l, nullptr, {}};
    if (auto e = reg.bind(l, b.cmd, b.args)) errors.push_back("line " + std::to_string(l.number) + ": " + *e);
    else calls.push_back(std::move(b));
  }
  if (!find_core(opts.session.core)) {
    err << "unknown core '" << opts.session.core << "' (kzrun --list-cores)\n";
    return 2;
  }
  try {
    Plan plan(opts.session);
    if (errors.empty()) errors = check_script(reg, calls, opts, plan);
    if (!errors.empty()) {
      for (const auto& e : errors) err << e << "\n";
      err << "nothing was run\n";
      return 2;
    }
    for (const auto& n : plan.notes) out << n << "\n";

    Session s(opts.session, out);
    s.keep_log(plan.wants_log);
    for (const auto& c : calls) {
      try {
        s.begin_line(c.line->number, c.line->code);
        c.cmd->run(s, c.args);
      } catch (const std::exception& e) {
        err << "line " << c.line->number << ": " << e.what() << "\n";
        out << s.summary() << "; stopped at line " << c.line->number << "\n";
        return 1;
      }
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
