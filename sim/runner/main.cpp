// kzrun: runs a script of display-driver calls against a core on the simulated board and writes
// the screen as a PNG and the chip's command log when asked.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "sim/runner/command.h"
#include "sim/runner/plan.h"
#include "sim/runner/runner.h"

namespace {

// KZ_DEFAULT_DELIVERY_DIR is joined to its neighbours by the compiler, so it must be defined as a
// string literal.
const char kUsage[] =
    "usage: kzrun [--core NAME] [--out PNG] [--log FILE] [--deliver DIR] SCRIPT\n"
    "       kzrun --reference     every call and value of the script language\n"
    "       kzrun --list-cores    the cores and whether they are built\n"
    "       kzrun --version\n"
    "  SCRIPT is a file of calls, one a line, or - for standard input.\n"
    "  --core NAME   the core to load (gen1/kz16 by default); wins over the script's core line\n"
    "  --out PNG     write the screen as a PNG at the end\n"
    "  --log FILE    write the chip's command log at the end\n"
    "  --deliver DIR where the cores' shared libraries are (" KZ_DEFAULT_DELIVERY_DIR ")\n";

}  // namespace

int main(int argc, char** argv) {
  kz::runner::RunOptions o;
  // Set before the arguments are read, so that --deliver can replace it.
  o.session.deliver_dir = KZ_DEFAULT_DELIVERY_DIR;
  std::string script_path;
  bool list_cores = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Captures i by reference, so taking a value also moves the loop past it. The next argument is
    // taken whatever it looks like, even with a leading dash; if there is none, the program ends
    // with status 2.
    auto value = [&](std::string& dst) {
      if (i + 1 >= argc) {
        std::cerr << a << " needs a value\n" << kUsage;
        std::exit(2);
      }
      dst = argv[++i];
    };
    if (a == "--core") {
      value(o.session.core);
      o.session.core_given = true;
      // The name is tested at once, so a wrong core stops the run before any script is read.
      if (!kz::runner::find_core(o.session.core)) {
        std::cerr << "unknown core '" << o.session.core << "' (kzrun --list-cores)\n";
        return 2;
      }
    } else if (a == "--out") value(o.png);
    else if (a == "--log") value(o.log);
    else if (a == "--deliver") value(o.session.deliver_dir);
    else if (a == "--reference") {
      std::cout << kz::runner::Registry().reference();
      return 0;
    } else if (a == "--list-cores") {
      // Just a flag, so the list is printed after the loop and a --deliver later on the line still
      // counts.
      list_cores = true;
    } else if (a == "--version") {
      std::cout << "kzrun " KZ_VERSION "\n";
      return 0;
    } else if (a == "--help" || a == "-h") {
      std::cout << kUsage;
      // A lone "-" is not an option: it falls through to become the script path, meaning standard
      // input.
      return 0;
    } else if (a.size() > 1 && a[0] == '-' && a != "-") {
      std::cerr << "unknown option " << a << "\n" << kUsage;
      return 2;
    } else if (script_path.empty()) script_path = a;
    else {
      std::cerr << "one script at a time ('" << script_path << "' and '" << a << "')\n" << kUsage;
      return 2;
    }
  }
  if (list_cores) {
    for (const auto& c : kz::runner::cores()) {
      // A core's name may hold a folder: gen1/kz16 is looked for as gen1/kz16.so under the
      // delivery folder.
      const std::string path = o.session.deliver_dir + "/" + c.name + ".so";
      std::cout << c.name << "  generation " << c.generation << ", " << c.bits << " bits per pixel ("
                << c.pixels << ")  " << path << (std::filesystem::is_regular_file(path) ? "" : " (not built)")
                << "\n";
    }
    return 0;
  }
  if (script_path.empty()) {
    std::cerr << kUsage;
    return 2;
  }
  std::stringstream text;
  if (script_path == "-") {
    text << std::cin.rdbuf();
  } else {
    // Tested before opening, because on some systems a folder opens as a stream and fails only
    // when read.
    if (std::filesystem::is_directory(script_path)) {
      std::cerr << script_path << " is a folder; give a script file\n";
      return 2;
    }
    std::ifstream f(script_path);
    if (!f) {
      std::cerr << "cannot read " << script_path << "\n";
      return 2;
    }
    // An empty file sets the fail bit on text and not on f, so it still runs, as an empty script.
    text << f.rdbuf();
    if (f.bad()) {
      std::cerr << "cannot read " << script_path << "\n";
      return 2;
    }
  }
  // The result of the run becomes the exit status of the program.
  return kz::runner::run_script(text.str(), o, std::cout, std::cerr);
}
