#include "sim/runner/runner.h"

#include <exception>
#include <ostream>

#include "sim/runner/command.h"

namespace kz::runner {

int run_script(const std::string& text, const RunOptions& opts, std::ostream& out, std::ostream& err) {
  const Registry reg;
  std::vector<std::string> errors;
  const std::vector<Line> lines = parse_script(text, errors);
  struct Bound {
    const Line* line;
    const Command* cmd;
    Args args;
  };
  std::vector<Bound> calls;
  for (const auto& l : lines) {
    Bound b{&l, nullptr, {}};
    if (auto e = reg.bind(l, b.cmd, b.args)) errors.push_back("line " + std::to_string(l.number) + ": " + *e);
    else calls.push_back(std::move(b));
  }
  if (!errors.empty()) {
    for (const auto& e : errors) err << e << "\n";
    err << "nothing was run\n";
    return 2;
  }
  try {
    Session s(opts.session, out);
    for (const auto& c : calls) {
      try {
        c.cmd->run(s, c.args);
      } catch (const std::exception& e) {
        err << "line " << c.line->number << ": " << e.what() << "\n";
        return 1;
      }
    }
    if (!opts.png.empty()) s.write_screen_png(opts.png);
    if (!opts.log.empty()) s.write_log(opts.log);
  } catch (const std::exception& e) {
    err << e.what() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace kz::runner
