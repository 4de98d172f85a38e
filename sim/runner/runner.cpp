#include "sim/runner/runner.h"

#include <exception>
#include <optional>
#include <ostream>

#include "sim/runner/command.h"

namespace kz::runner {

namespace {

// Calls use(line, command, args) for every line of the script that parses and binds, and collects
// the errors of the others; stops when use answers false.
template <class Use>
bool each_line(const Registry& reg, const std::string& text, std::vector<std::string>& errors, Use&& use) {
  int n = 0;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::optional<Line> l = parse_line(text.substr(at, end - at), ++n, errors);
    at = end + 1;
    if (!l) continue;
    Args args;
    const Command* cmd = nullptr;
    if (auto e = reg.bind(*l, cmd, args)) errors.push_back("line " + std::to_string(l->number) + ": " + *e);
    else if (!use(*l, *cmd, args)) return false;
  }
  return true;
}

// Every line is read and bound once to check it, and again right before it runs, so that what a
// run holds besides the script's text does not grow with the script.
bool check_lines(const Registry& reg, const std::string& text, std::ostream& err) {
  std::vector<std::string> errors;
  each_line(reg, text, errors, [](const Line&, const Command&, const Args&) { return true; });
  for (const auto& e : errors) err << e << "\n";
  if (!errors.empty()) err << "nothing was run\n";
  return errors.empty();
}

int run_checked(const Registry& reg, Session& s, const std::string& text, std::ostream& err) {
  std::vector<std::string> errors;
  const bool done = each_line(reg, text, errors, [&](const Line& l, const Command& cmd, const Args& args) {
    try {
      cmd.run(s, args);
      s.spool_log();
      return true;
    } catch (const std::exception& e) {
      err << "line " << l.number << ": " << e.what() << "\n";
      return false;
    }
  });
  return done ? 0 : 1;
}

}  // namespace

int run_lines(Session& s, const std::string& text, std::ostream& err) {
  const Registry reg;
  if (!check_lines(reg, text, err)) return 2;
  return run_checked(reg, s, text, err);
}

int run_script(const std::string& text, const RunOptions& opts, std::ostream& out, std::ostream& err) {
  const Registry reg;
  // Nothing runs, and no core is loaded, for a script with a bad line.
  if (!check_lines(reg, text, err)) return 2;
  try {
    Session s(opts.session, out);
    if (const int rc = run_checked(reg, s, text, err)) return rc;
    if (!opts.png.empty()) s.write_screen_png(opts.png);
    if (!opts.log.empty()) s.write_log(opts.log);
  } catch (const std::exception& e) {
    err << e.what() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace kz::runner
