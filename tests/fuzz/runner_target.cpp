// The runner target: an input is a script. Every script is read and checked; one that passed
// its checks runs against the first-generation 16-bit core (its shared library, as kzrun loads
// it). Nothing may crash, hang, overflow or take memory beyond what the board holds, and the run
// answers one of its exit codes. Scripts that name files to write, or files to read outside
// fonts/, are checked and not run.
#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <sstream>
#include <string>

#include "sim/runner/command.h"
#include "sim/runner/runner.h"
#include "tests/fuzz/finding.h"
#include "tests/fuzz/targets.h"

#ifndef KZ_DELIVERY_DIR
#error "KZ_DELIVERY_DIR names the folder of the cores' shared libraries"
#endif

namespace kz::fuzz {

namespace {

// Whether a script names a file the target must not write or read.
bool TouchesFiles(const runner::Registry& reg, const std::string& text) {
  std::istringstream in(text);
  std::string raw;
  std::vector<std::string> errors;
  for (int n = 1; std::getline(in, raw); ++n) {
    const std::optional<runner::Line> l = runner::parse_line(raw, n, errors);
    if (!l) continue;
    const runner::Command* cmd = nullptr;
    runner::Args args;
    if (reg.bind(*l, cmd, args)) continue;
    for (const runner::Param& p : cmd->params) {
      if (!args.has(p.name) && args.text(p.name).empty()) continue;
      const std::string kind = p.kind;
      if (kind.find("out-file") == 0) return true;
      if ((kind == "in-file" || kind == "font-file") && args.text(p.name).find('/') != std::string::npos)
        return true;
      if (kind == "in-file") return true;  // read from the folder the target runs in
    }
  }
  return false;
}

// The cores' shared libraries stay loaded for the whole run: the runner loads and unloads its
// core with every script, and a library mapped anew each time would leave libFuzzer counting
// coverage in memory that is gone.
void KeepCoresLoaded() {
  namespace fs = std::filesystem;
  std::error_code ec;
  for (const auto& e : fs::recursive_directory_iterator(KZ_DELIVERY_DIR, ec))
    if (e.path().extension() == ".so") dlopen(e.path().c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
}

}  // namespace

void RunnerTarget(std::span<const uint8_t> input) {
  static const bool kept = (KeepCoresLoaded(), true);
  (void)kept;
  const std::string text(input.begin(), input.end());
  static const runner::Registry reg;
  std::vector<std::string> errors;
  runner::parse_script(text, errors);
  if (TouchesFiles(reg, text)) return;
  runner::RunOptions o;
  o.session.deliver_dir = KZ_DELIVERY_DIR;
  std::ostringstream out, err;
  const int code = runner::run_script(text, o, out, err);
  if (std::getenv("KZ_FUZZ_TRACE")) std::fprintf(stderr, "%s%s(exit %d)\n", out.str().c_str(), err.str().c_str(), code);
  KZ_FUZZ_CHECK(code == 0 || code == 1 || code == 2, "the run answered %d", code);
  KZ_FUZZ_CHECK(code == 0 || !err.str().empty(), "the run answered %d and said nothing", code);
}

}  // namespace kz::fuzz
