// The class object and the property-sheet extension object. Both count their references from 0;
// the QueryInterface that hands an object out raises the count to 1, and an object whose
// handing-out fails is destroyed at once. Each living object is counted by the module.
#pragma once

#include "cpl/platform/com_types.h"

namespace kz::cpl {

class ExtensionModule;

// What both objects share: the module's count of living objects, the reference count and the
// QueryInterface that offers IUnknown and the object's own interface.
template <class Derived, class Interface, const Guid& kInterfaceId>
class ModuleObject : public Interface {
 public:
  HRESULT KZ_STDCALL QueryInterface(const Guid& iid, void** out) override {
    if (!out) return E_POINTER;
    if (iid == IID_IUnknown || iid == kInterfaceId) {
      *out = static_cast<Interface*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG KZ_STDCALL AddRef() override { return ++references_; }
  ULONG KZ_STDCALL Release() override {
    if (--references_ != 0) return references_;
    delete static_cast<Derived*>(this);
    return 0;
  }

 protected:
  explicit ModuleObject(ExtensionModule& module);
  ~ModuleObject();
  ExtensionModule& module_;

 private:
  ULONG references_ = 0;
};

class ExtensionFactory final
    : public ModuleObject<ExtensionFactory, IClassFactory, IID_IClassFactory> {
 public:
  explicit ExtensionFactory(ExtensionModule& module) : ModuleObject(module) {}
  HRESULT KZ_STDCALL CreateInstance(IUnknown* outer, const Guid& iid, void** out) override;
  HRESULT KZ_STDCALL LockServer(BOOL lock) override;
};

class PropSheetExtension final
    : public ModuleObject<PropSheetExtension, IShellPropSheetExt, IID_IShellPropSheetExt> {
 public:
  explicit PropSheetExtension(ExtensionModule& module) : ModuleObject(module) {}
  HRESULT KZ_STDCALL AddPages(AddPageCallback add, LPARAM argument) override;
  HRESULT KZ_STDCALL ReplacePage(uint32_t pageId, AddPageCallback replaceWith,
                                 LPARAM argument) override;
};

// Hands a new object out through its QueryInterface; when that fails the object is destroyed.
template <class Object>
HRESULT HandOut(Object* object, const Guid& iid, void** out) {
  object->AddRef();
  const HRESULT result = object->QueryInterface(iid, out);
  object->Release();
  return result;
}

}  // namespace kz::cpl
