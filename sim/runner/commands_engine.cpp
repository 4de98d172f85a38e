// Engine set-up and reset: slots 1 and 2 as the host calls them (far, directly on its own stack),
// and, when asked for, the command log that the call wrote.
#include <string>

#include "sim/runner/command.h"
#include "sim/runner/session.h"

namespace kz::runner {

namespace {

template <class Call>
void run_engine_slot(Session& s, const Args& a, const std::string& what, Call call) {
  s.rig();
  const size_t from = s.log_mark();
  s.report(what, call(s.rig().host));
  if (a.has("log")) s.write_log(a.text("log"), from);
}

}  // namespace

std::vector<Command> engine_commands() {
  return {
      {"setup",
       {{"flags", "number", false,
         "bit 1: leave out the \"WND0:\" look-up; bit 0 (8-bit builds): upload the colour table (0)"},
        {"log", "text", false, "writes the commands of this set-up to this file (- for standard output)"}},
       "Calls slot 1 (EngineSetup) with the screen's header and the flags, as the host does.",
       [](Session& s, const Args& a) {
         run_engine_slot(s, a, "setup",
                         [&](sim::HostDriver& h) { return h.setup(uint16_t(a.num("flags"))); });
       }},
      {"reset",
       {{"log", "text", false, "writes the commands of this reset to this file (- for standard output)"}},
       "Calls slot 2 (EngineReset), as the host does before it gives the engine up.",
       [](Session& s, const Args& a) {
         run_engine_slot(s, a, "reset", [](sim::HostDriver& h) { return h.reset(); });
       }},
  };
}

}  // namespace kz::runner
