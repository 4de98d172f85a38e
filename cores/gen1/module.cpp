// The shared library of one first-generation build; KZ_DEPTH selects the build.
#include "cores/common/core_module.h"
#include "cores/gen1/core.h"

using ModuleCore = kz::gen1::Core<KZ_DEPTH>;
KZ_DEFINE_CORE_MODULE(ModuleCore)
