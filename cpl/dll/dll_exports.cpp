// The library's exports, with C linkage and the platform's calling convention. Nothing else of
// the library is visible from outside.
#include "cpl/platform/com_types.h"
#include "cpl/dll/module_host.h"

using kz::cpl::Guid;
using kz::cpl::HRESULT;

#if defined(_WIN32)
#define KZ_EXPORT extern "C"  // exported by name through win32/qvrxcpl.def
#else
#define KZ_EXPORT extern "C" __attribute__((visibility("default")))
#endif

KZ_EXPORT HRESULT KZ_STDCALL DllGetClassObject(const Guid* classId, const Guid* iid, void** out) {
  if (!classId || !iid) {
    if (out) *out = nullptr;
    return kz::cpl::E_POINTER;
  }
  return kz::cpl::HostModule().GetClassObject(*classId, *iid, out);
}

KZ_EXPORT HRESULT KZ_STDCALL DllCanUnloadNow() { return kz::cpl::HostModule().CanUnloadNow(); }
