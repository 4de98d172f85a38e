// qrax on this machine: the window is drawn as text and driven by typed commands, the joystick
// is given by options, the registry is a text file.
#include <cstdlib>
#include <iostream>
#include <string>

#include "tools/joycenter/calibration.h"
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
    "  --help              this text\n"
    "X, Y and R are 0 to 65535. Then type: center, cancel or esc.\n";

// X,Y or X,Y,R: decimal positions of the joystick services' range, 0 to 65535.
bool parse_position(const std::string& text, kz::joycenter::StandinJoystickSettings& s) {
  uint32_t v[3];
  int n = 0;
  size_t i = 0;
  while (n < 3) {
    const size_t start = i;
    uint32_t value = 0;
    // Takes five digits at most, so the largest value, 99999, fits in 32 bits and is then refused
    // for passing 0xFFFF. The sixth digit of 100000 is met below as a character that is not a
    // comma.
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - start < 5)
      value = value * 10 + uint32_t(text[i++] - '0');
    if (i == start || value > 0xFFFF) return false;
    v[n++] = value;
    if (i == text.size()) break;
    if (text[i++] != ',') return false;
  }
  // A lone 500 leaves the loop with n at 1 and is refused here.
  if (n < 2 || i != text.size()) return false;
  // Written only once the text has been accepted, so a refused one leaves the settings as they
  // were.
  s.x = v[0];
  s.y = v[1];
  if (n == 3) s.rudder = v[2];
  return true;
}

// What the stand-in says when "Center It! " wrote nothing and no box said why; empty otherwise.
std::string untold(const kz::joycenter::Centring& c) {
  using kz::joycenter::Centring;
  // A missing key and a registry error fall to the default, since the form has already shown a box
  // for them; so do a finished recentring and one not yet run.
  switch (c.kind) {
    case Centring::NoPosition: return "the stick's position could not be read: nothing was written";
    case Centring::NoRecord:
      return "the driver's key holds no CurrentJoystickSettings\\Joystick1Configuration: nothing was written";
    case Centring::ShortRecord:
      return "Joystick1Configuration holds " + std::to_string(c.bytes) + " bytes, not " +
             std::to_string(kz::joycenter::kCalibrationRecordSize) + ": nothing was written";
    default: return {};
  }
}

}  // namespace

// Reads the options, opens the registry store, then passes typed commands to the form until it
// closes or the input ends, and last saves the registry. Returns 2 for a bad command line, 1 when
// the store reports an error or cannot be saved, and 0 otherwise.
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
    } else if (arg == "--position" && has_value) {
      if (!parse_position(argv[++i], settings)) {
        std::cerr << "--position: '" << argv[i] << "' is not X,Y or X,Y,R with values 0 to 65535\n";
        return 2;
      }
    } else if (arg == "--unplugged") {
      settings.unplugged = true;
    } else if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return 0;
    } else {
      // These three get here only as the last argument, where has_value is false: a closing
      // --driver gives "needs a value: --driver".
      const bool takes_value = arg == "--registry" || arg == "--driver" || arg == "--position";
      std::cerr << (takes_value ? "needs a value: " : "unknown option ") << arg << '\n' << kUsage;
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
  // The form keeps references to the joystick, registry and message objects, so it is declared
  // after them and destroyed first.
  TForm1 form(joystick, registry, messages);

  std::cout << kForm1.caption << "  [ " << FindControl("BitBtn1")->caption << " ]  [ "
            << FindControl("BitBtn2")->caption << " ]\n";
  std::string line;
  // closed() is tested first, so no prompt follows the command that closed the form. The comma
  // expression yields the result of getline, which ends the loop at end of input.
  while (!form.closed() && (std::cout << "> " << std::flush, std::getline(std::cin, line))) {
    if (line == "center") {
      form.Click("BitBtn2");
      if (const std::string why = untold(form.last_centring()); !why.empty()) std::cout << "qrax: " << why << '\n';
    } else if (line == "cancel") {
      form.Click("BitBtn1");
    } else if (line == "esc") {
      form.KeyDown(FormKey::Escape);
    } else {
      std::cout << "type center, cancel or esc\n";
    }
  }
  // Reached both when the form closed and when the input ended, so changes made before either are
  // saved.
  if (!store.save()) {
    std::cerr << "cannot write the registry file\n";
    return 1;
  }
  return 0;
}
