// kzrun: runs a script of display-driver calls against a core on the simulated board and writes
// the screen as a PNG and, when asked, the chip's command log.
#include <fstream>
#include <iostream>
#include <sstream>

#include "sim/runner/command.h"
#include "sim/runner/runner.h"

namespace {

const char kUsage[] =
    "usage: kzrun [--core NAME] [--out PNG] [--log FILE] [--deliver DIR] SCRIPT\n"
    "       kzrun --reference     (every call of the script language)\n"
    "  SCRIPT is a file of calls, one a line, or - for standard input.\n";

}  // namespace

int main(int argc, char** argv) {
  kz::runner::RunOptions o;
  std::string script_path;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&](std::string& dst) {
      if (i + 1 >= argc) {
        std::cerr << a << " needs a value\n" << kUsage;
        std::exit(2);
      }
      dst = argv[++i];
    };
    if (a == "--core") value(o.session.core);
    else if (a == "--out") value(o.png);
    else if (a == "--log") value(o.log);
    else if (a == "--deliver") value(o.session.deliver_dir);
    else if (a == "--reference") {
      std::cout << kz::runner::Registry().reference();
      return 0;
    } else if (a == "--help" || a == "-h") {
      std::cout << kUsage;
      return 0;
    } else if (script_path.empty()) script_path = a;
    else {
      std::cerr << kUsage;
      return 2;
    }
  }
  if (script_path.empty()) {
    std::cerr << kUsage;
    return 2;
  }
  std::stringstream text;
  if (script_path == "-") {
    text << std::cin.rdbuf();
  } else {
    std::ifstream f(script_path);
    if (!f) {
      std::cerr << "cannot read " << script_path << "\n";
      return 2;
    }
    text << f.rdbuf();
  }
  if (o.session.deliver_dir.empty()) o.session.deliver_dir = KZ_DEFAULT_DELIVERY_DIR;
  return kz::runner::run_script(text.str(), o, std::cout, std::cerr);
}
