// The shared library of one second-generation build; KZ_DEPTH selects the build.
#include "cores/common/core_module.h"
#include "cores/gen2/core.h"

using ModuleCore = kz::gen2::Core<KZ_DEPTH>;
KZ_DEFINE_CORE_MODULE(ModuleCore)
