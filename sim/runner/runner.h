// Running a whole script: every line is checked first, so a bad line is reported with its line
// number before any call runs; then the calls run in order, and the first failing call stops the
// run with its line number.
#pragma once

#include <iosfwd>
#include <string>

#include "sim/runner/session.h"

namespace kz::runner {

struct RunOptions {
  Options session;
  std::string png;  // write the screen here at the end (empty: not)
  std::string log;  // write the command log here at the end (empty: not)
};

// Returns the process exit code: 0 done, 1 a call failed, 2 the script is not valid.
int run_script(const std::string& text, const RunOptions& opts, std::ostream& out, std::ostream& err);
// Checks the lines, then runs them in a session that may have run others before; the same codes.
int run_lines(Session& s, const std::string& text, std::ostream& err);

}  // namespace kz::runner
