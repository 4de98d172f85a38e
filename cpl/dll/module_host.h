// The one module of the loaded library, kept by the build's host: the platform backends and the
// module that runs on them. The exports reach the module through here.
#pragma once

#include "cpl/frame/extension_module.h"

namespace kz::cpl {

ExtensionModule& HostModule();

}  // namespace kz::cpl
