/*
 * Ties the life of the COM objects to the module's count and creates the extension object for the
 * shell. Each extension passes AddPages straight to the shared ExtensionModule. Page state
 * therefore lives in the module, not in the object.
 */
#include "cpl/frame/com_objects.h"

#include <new>

#include "cpl/frame/extension_module.h"

namespace kz::cpl {

template <class Derived, class Interface, const Guid& kInterfaceId>
ModuleObject<Derived, Interface, kInterfaceId>::ModuleObject(ExtensionModule& module)
    : module_(module) {
  module_.ObjectCreated();
}

template <class Derived, class Interface, const Guid& kInterfaceId>
ModuleObject<Derived, Interface, kInterfaceId>::~ModuleObject() {
  module_.ObjectDestroyed();
}

// The constructor and destructor are defined in this source file, so each base in use must be
// instantiated here or linking fails.
template class ModuleObject<ExtensionFactory, IClassFactory, IID_IClassFactory>;
template class ModuleObject<PropSheetExtension, IShellPropSheetExt, IID_IShellPropSheetExt>;

HRESULT ExtensionFactory::CreateInstance(IUnknown* outer, const Guid& iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  auto* extension = new (std::nothrow) PropSheetExtension(module_);
  if (!extension) return E_OUTOFMEMORY;
  // On success the reference count goes 0, 1, 2, 1; for a refused interface it goes 0, 1, 0 and
  // the object is deleted.
  return HandOut(extension, iid, out);
}

HRESULT ExtensionFactory::LockServer(BOOL) { return S_OK; }

HRESULT PropSheetExtension::AddPages(AddPageCallback add, LPARAM argument) {
  return module_.AddPages(add, argument);
}

HRESULT PropSheetExtension::ReplacePage(uint32_t, AddPageCallback, LPARAM) { return E_FAIL; }

}  // namespace kz::cpl
