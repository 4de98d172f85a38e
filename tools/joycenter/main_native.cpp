// qrax on this machine: the window is drawn as text and driven by typed commands, the joystick
// is given by options, the registry is a text file.
#include <cstdlib>
#include <iostream>
#include <string>

#include "tools/joycenter/qrax_form.h"
#include "tools/joycenter/standin_joystick.h"
#include "tools/platform/console_message_box.h"
#include "tools/platform/registry_file.h"

namespace {

const char kUsage[] =
    "usage: qrax [--registry FILE] [--driver NAME] [--position X,Y[,R]] [--unplugged]\n"
    "  --registry FILE     registry text file (default: $KZ_REGISTRY)\n"
    "  --driver NAME       the joystick driver's registry key name\n"
    "  --position X,Y[,R]  the stick's raw position; R gives the stick a rudder\n"
    "  --unplugged         the position cannot be read\n"
    "Then type: center, cancel or esc.\n";

bool parse_position(const std::string& text, kz::joycenter::StandinJoystickSettings& s) {
  unsigned long v[3];
  int n = 0;
  const char* p = text.c_str();
  for (char* end; n < 3; p = end + 1) {
    v[n++] = std::strtoul(p, &end, 10);
    if (end == p) return false;
    if (*end == 0) break;
    if (*end != ',') return false;
  }
  if (n < 2) return false;
  s.x = uint32_t(v[0]);
  s.y = uint32_t(v[1]);
  if (n == 3) s.rudder = uint32_t(v[2]);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace kz::joycenter;
  StandinJoystickSettings settings;
  std::string registry_option;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    bool has_value = i + 1 < argc;
    if (arg == "--registry" && has_value) {
      registry_option = argv[++i];
    } else if (arg == "--driver" && has_value) {
      settings.driver_key = argv[++i];
    } else if (arg == "--position" && has_value && parse_position(argv[i + 1], settings)) {
      ++i;
    } else if (arg == "--unplugged") {
      settings.unplugged = true;
    } else {
      std::cerr << kUsage;
      return 2;
    }
  }

  kz::tools::StandinRegistry store(registry_option);
  if (!store.error().empty()) {
    std::cerr << store.error() << '\n';
    return 1;
  }
  kz::tools::MemoryRegistry& registry = store.registry();
  StandinJoystick joystick(settings, std::cout);
  kz::tools::ConsoleMessageBox messages(std::cin, std::cout);
  TForm1 form(joystick, registry, messages);

  std::cout << kForm1.caption << "  [ " << FindControl("BitBtn1")->caption << " ]  [ "
            << FindControl("BitBtn2")->caption << " ]\n";
  std::string line;
  while (!form.closed() && (std::cout << "> " << std::flush, std::getline(std::cin, line))) {
    if (line == "center")
      form.Click("BitBtn2");
    else if (line == "cancel")
      form.Click("BitBtn1");
    else if (line == "esc")
      form.KeyDown(FormKey::Escape);
    else
      std::cout << "type center, cancel or esc\n";
  }
  if (!store.save()) {
    std::cerr << "cannot write the registry file\n";
    return 1;
  }
  return 0;
}
