// discstart on this machine: message boxes on the terminal, the registry in a text file, the
// launcher's own name and the OLE library given by options, programs printed instead of run.
#include <iostream>
#include <string>

#include "tools/discstart/launcher.h"
#include "tools/discstart/standin_platform.h"
#include "tools/platform/console_message_box.h"
#include "tools/platform/registry_file.h"

namespace {
const char kUsage[] =
    "usage: discstart [--registry FILE] [--module NAME] [--system-dir DIR]\n"
    "                 [--ole with-dcom|without-dcom|missing]\n"
    "  --registry FILE   registry text file (default: $KZ_REGISTRY)\n"
    "  --module NAME     the launcher's own full file name (default D:\\discstart.exe)\n"
    "  --system-dir DIR  the system folder\n"
    "  --ole ...         the OLE library exports CoInitializeEx, lacks it, or is missing\n"
    "  --help            this text\n";
}  // namespace

int main(int argc, char** argv) {
  using namespace kz::discstart;
  StandinPlatformSettings settings;
  std::string registry_option;
  // Stepping by two means a value is never read as an option: "--module --help" names the module
  // "--help".
  for (int i = 1; i < argc; i += 2) {  // an option and its value
    std::string arg = argv[i];
    std::string value = i + 1 < argc ? argv[i + 1] : "";
    // Tells a missing value from an empty one, since both leave value empty.
    bool ok = i + 1 < argc;
    if (arg == "--registry" && ok)
      registry_option = value;
    else if (arg == "--module" && ok)
      settings.module_name = value;
    else if (arg == "--system-dir" && ok)
      settings.system_directory = value;
    else if (arg == "--ole" && value == "with-dcom")
      settings.ole = OleLibrary::WithDcom;
    else if (arg == "--ole" && value == "without-dcom")
      settings.ole = OleLibrary::WithoutDcom;
    else if (arg == "--ole" && value == "missing")
      settings.ole = OleLibrary::Missing;
    else if (arg == "--help" || arg == "-h") {
      // Help needs no value and ends the run before the registry is opened; a bad option ahead of
      // it has already ended with 2.
      std::cout << kUsage;
      return 0;
    } else {
      // A known option gets this far only without its value or, for --ole, with a word that is
      // none of the three. The missing value is tested first, so a bare "--ole" is not reported as
      // a wrong word.
      const bool known = arg == "--registry" || arg == "--module" || arg == "--system-dir" || arg == "--ole";
      if (!known) std::cerr << "unknown option " << arg << '\n';
      else if (!ok) std::cerr << "needs a value: " << arg << '\n';
      else std::cerr << arg << ": '" << value << "' is not with-dcom, without-dcom or missing\n";
      std::cerr << kUsage;
      return 2;
    }
  }

  // Must outlive the launcher, which works on the registry held inside it.
  kz::tools::StandinRegistry store(registry_option);
  if (!store.error().empty()) {
    std::cerr << store.error() << '\n';
    return 1;
  }
  kz::tools::MemoryRegistry& registry = store.registry();
  // Shares std::cout with the message boxes, so folder changes and starts appear among the
  // questions in the order the launcher makes them.
  StandinPlatform platform(settings, std::cout);
  kz::tools::ConsoleMessageBox messages(std::cin, std::cout);
  int result = Launcher(platform, registry, messages).WinMain();
  // Saved only after the run, so that a RunOnce value written by the launcher is included; a
  // failed save replaces the launcher's result with 1.
  if (!store.save()) {
    std::cerr << "cannot write the registry file\n";
    return 1;
  }
  return result;
}
