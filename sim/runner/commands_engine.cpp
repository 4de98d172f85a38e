// Engine set-up and reset: slots 1 and 2 as the host calls them (far, directly on its own stack),
// and, when asked for, the command log that the call wrote.
#include <string>

#include "sim/runner/command.h"
#include "sim/runner/plan.h"
#include "sim/runner/session.h"

namespace kz::runner {

namespace {

// Runs one engine slot and reports it. The caller passes the slot as a callable on the host
// driver, and gets the raw result back so that it can decide whether the session's engine state
// changes.
template <class Call>
uint32_t run_engine_slot(Session& s, const Args& a, const std::string& what, Call call) {
  // Taken before the call: it is the index of the first event this call will add, so the log
  // written below starts there and leaves out earlier commands.
  const size_t from = s.rig().log().events().size();
  const uint32_t result = call(s.rig().host);
  s.report(what, result);
  if (a.has("log")) s.write_line_log(a.text("log"), from);
  return result;
}

// Works at planning time: the plan must know that a log is wanted before any command runs.
void keep_log_if_written(Plan& p, Args& a) {
  if (a.has("log")) p.wants_log = true;
}

}  // namespace

std::vector<Command> engine_commands() {
  return {
      {"setup",
       {{"flags", "number", false,
         "bit 1: leave out the \"WND0:\" look-up; bit 0 (8-bit builds): upload the colour table (0)", kU16},
        {"log", "out-file-or-stdout", false, "writes the commands of this set-up to this file (- for standard output)"}},
       "Calls slot 1 (EngineSetup) with the screen's header and the flags, as the host does.",
       [](Session& s, const Args& a) {
         // Only a result of 1 marks the engine as set up. The offscreen commands read that mark to
         // choose how they report.
         if (run_engine_slot(s, a, "setup", [&](sim::HostDriver& h) { return h.setup(uint16_t(a.num("flags"))); }) == 1)
           s.set_engine_set_up(true);
       },
       nullptr, keep_log_if_written},
      {"reset",
       {{"log", "out-file-or-stdout", false, "writes the commands of this reset to this file (- for standard output)"}},
       "Calls slot 2 (EngineReset), as the host does before it gives the engine up.",
       [](Session& s, const Args& a) {
         // Any result but 1 leaves the mark as it was.
         if (run_engine_slot(s, a, "reset", [](sim::HostDriver& h) { return h.reset(); }) == 1)
           s.set_engine_set_up(false);
       },
       nullptr, keep_log_if_written},
  };
}

}  // namespace kz::runner
