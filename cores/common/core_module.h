// The exports of a core's shared library. The library wraps one core instance: the platform's
// loader hook KzvdImageLoad places that instance's image at a linear address of the simulated
// machine and answers the linear address of its export; KZVD_PM_API runs the export's body for a
// caller that holds the processor state itself.
#pragma once

#include <cstdint>
#include <memory>

#include "sim/machine/machine.h"

#define KZ_EXPORT extern "C" __attribute__((visibility("default")))

// Defines the two exported symbols for one core type (constructible from (Machine&, base), with
// load(), export_address() and glue()).
#define KZ_DEFINE_CORE_MODULE(CoreType)                                        \
  namespace {                                                                  \
  std::unique_ptr<CoreType>& module_instance() {                               \
    static std::unique_ptr<CoreType> instance;                                 \
    return instance;                                                           \
  }                                                                            \
  }                                                                            \
  KZ_EXPORT uint32_t KzvdImageLoad(kz::sim::Machine* m, uint32_t image_base) { \
    auto& inst = module_instance();                                            \
    inst.reset();                                                              \
    inst = std::make_unique<CoreType>(*m, image_base);                         \
    inst->load();                                                              \
    return inst->export_address();                                             \
  }                                                                            \
  KZ_EXPORT void KzvdImageUnload() { module_instance().reset(); }              \
  KZ_EXPORT void KZVD_PM_API(kz::sim::Regs* r) {                               \
    if (auto& inst = module_instance()) inst->glue().export_function(*r);      \
  }
