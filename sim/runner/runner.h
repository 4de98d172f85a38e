// Running a whole script: every line is checked first (its parameters, and against what the
// lines before it make: names, depths, the screen on the board), so a bad line is reported with
// its line number before any call runs; then the calls run in order, each result labelled, and
// the first failing call stops the run with its line number. A one-line summary ends the run.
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

}  // namespace kz::runner
