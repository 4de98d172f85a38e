// The host of the library in a build without Windows. The module is made, and told of the
// process attach, the first time an export needs it; it lives until the process ends.
#include "cpl/dll/module_host.h"
#include "cpl/native/native_platform.h"

namespace kz::cpl {
namespace {

struct Host {
  NativePlatform backends;
  ExtensionModule module{backends.platform()};
  Host() {
    module.OnLibraryNotification(DLL_PROCESS_ATTACH, reinterpret_cast<ModuleHandle>(this));
  }
};

}  // namespace

ExtensionModule& HostModule() {
  static Host host;
  return host.module;
}

}  // namespace kz::cpl
