#include "tools/discstart/launcher.h"

#include <algorithm>
#include <vector>

#include "tools/discstart/launch_paths.h"
#include "tools/discstart/launcher_texts.h"
#include "tools/platform/bounded_text.h"

namespace kz::discstart {

using namespace kz::tools;

namespace {

// Keys opened one below the other from a root; all are closed, last first, when it goes.
class KeyChain {
 public:
  KeyChain(RegistryApi& api, RegKey root) : api_(api), last_(root) {}
  ~KeyChain() {
    for (auto it = keys_.rbegin(); it != keys_.rend(); ++it) api_.close_key(*it);
  }
  KeyChain(const KeyChain&) = delete;
  KeyChain& operator=(const KeyChain&) = delete;

  bool open(const char* name, uint32_t access) { return step(name, access, false); }
  bool open_or_create(const char* name, uint32_t access) {
    return step(name, access, false) || step(name, access, true);
  }
  RegKey last() const { return last_; }

 private:
  bool step(const char* name, uint32_t access, bool create) {
    RegKey next = 0;
    int32_t r = create ? api_.create_key(last_, name, access, &next)
                       : api_.open_key(last_, name, access, &next);
    if (r != kErrorSuccess) return false;
    keys_.push_back(next);
    last_ = next;
    return true;
  }

  RegistryApi& api_;
  RegKey last_;
  std::vector<RegKey> keys_;
};

}  // namespace

int Launcher::WinMain() {
  // A name that is missing, cut short or not a full path gives no folder to start from.
  char name[kModuleNameBufferSize];
  uint32_t length = platform_.module_file_name(name, sizeof name);
  if (length == 0 || length >= sizeof name) return 0;
  own_name_ = BoundedText(name, length);
  std::optional<std::string> folder = FolderOf(own_name_);
  if (!folder) return 0;
  folder_ = *folder;
  platform_.set_current_directory(folder_.c_str());

  if (!CheckDCOM()) return 0;

  if (std::optional<std::string> path = InstallationPath()) {
    if (Ask(kGameInstalledQuestion)) {
      std::string game_folder = *path + kGameFolderSuffix;
      platform_.set_current_directory(game_folder.c_str());
      Start(game_folder, kGameProgram, "");
    }
  } else if (Ask(kGameNotInstalledQuestion)) {
    Start(folder_, kSetupProgram, "");
  }
  return 0;
}

int Launcher::CheckDCOM() {
  if (OleHasCoInitializeEx()) return 1;
  if (!Ask(kDcomMissingQuestion)) return 1;
  WriteRunOnce();
  Start(folder_, kDcomInstaller, kDcomInstallerArguments);
  return 0;
}

// The OLE library, taken from the system folder only.
bool Launcher::OleHasCoInitializeEx() {
  char system[1024];
  uint32_t length = platform_.system_directory(system, sizeof system);
  if (length == 0 || length >= sizeof system) return false;
  std::string path = JoinPath(BoundedText(system, length), kOleLibrary);
  LibraryHandle library = platform_.load_library(path.c_str());
  if (!library) return false;
  bool found = platform_.has_export(library, kOleProbe);
  platform_.free_library(library);
  return found;
}

// Runs the launcher again, by its quoted full file name, at the next start of Windows.
void Launcher::WriteRunOnce() {
  KeyChain keys(registry_, kHkeyCurrentUser);
  for (const char* name : kCurrentVersionPath)
    if (!keys.open(name, kKeyWrite)) return;
  if (!keys.open_or_create(kRunOnceKey, kKeyWrite)) return;
  std::string command = QuotedCommandLine(own_name_, "");
  registry_.set_value(keys.last(), kRunOnceValue, kRegSz,
                      reinterpret_cast<const uint8_t*>(command.c_str()),
                      uint32_t(command.size() + 1));
}

// The game's folder when it is installed: "Installation Path" read as text of at most the
// buffer's size, up to its first NUL. Only a full path counts: an empty or relative one would
// start a program relative to whatever drive and folder are current.
std::optional<std::string> Launcher::InstallationPath() {
  KeyChain keys(registry_, kHkeyLocalMachine);
  for (const char* name : kGameKeyPath)
    if (!keys.open(name, kKeyRead)) return std::nullopt;
  char buffer[kInstallationPathBufferSize];
  uint32_t type = 0, size = sizeof buffer;
  if (registry_.query_value(keys.last(), kInstallationPathValue, &type,
                            reinterpret_cast<uint8_t*>(buffer), &size) != kErrorSuccess ||
      type != kRegSz)
    return std::nullopt;
  std::string path = BoundedText(buffer, std::min<uint32_t>(size, sizeof buffer));
  if (!IsFullPath(path)) return std::nullopt;
  return path;
}

bool Launcher::Ask(const char* question) {
  return messages_.message_box(question, kCaption, kMbYesNo) == kIdYes;
}

// By full file name, with a quoted command line and the program's folder as working folder, so
// that no program of the same name elsewhere on the search path runs in its place.
void Launcher::Start(const std::string& folder, const char* program, const char* arguments) {
  std::string application = JoinPath(folder, program);
  platform_.create_process(application.c_str(), QuotedCommandLine(application, arguments).c_str(),
                           folder.c_str());
}

}  // namespace kz::discstart
