// The component-object types the extension speaks to the shell with: GUIDs, result codes and the
// method tables of IUnknown, IClassFactory and IShellPropSheetExt. They are declared here rather
// than taken from a system header so that the logic builds anywhere; each interface is a class of
// pure virtual methods in the shell's table order, so a pointer to one is a real method table
// that any caller, the shell or a test, calls through in that order.
#pragma once

#include <cstdint>

#if defined(_WIN32) && !defined(_WIN64)
#define KZ_STDCALL __stdcall
#else
#define KZ_STDCALL
#endif

namespace kz::cpl {

using HRESULT = int32_t;
using ULONG = uint32_t;
using BOOL = int32_t;
using LPARAM = intptr_t;

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
inline constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = static_cast<HRESULT>(0x80040111u);

struct Guid {
  uint32_t data1;
  uint16_t data2;
  uint16_t data3;
  uint8_t data4[8];

  friend constexpr bool operator==(const Guid& a, const Guid& b) {
    if (a.data1 != b.data1 || a.data2 != b.data2 || a.data3 != b.data3) return false;
    for (int i = 0; i < 8; ++i)
      if (a.data4[i] != b.data4[i]) return false;
    return true;
  }
};
static_assert(sizeof(Guid) == 16);

inline constexpr Guid IID_IUnknown = {0x00000000, 0x0000, 0x0000,
                                      {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr Guid IID_IClassFactory = {0x00000001, 0x0000, 0x0000,
                                           {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr Guid IID_IShellPropSheetExt = {0x000214E9, 0x0000, 0x0000,
                                                {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// A property-sheet page as the sheet knows it (HPROPSHEETPAGE): opaque.
struct PropSheetPageTag;
using PageHandle = PropSheetPageTag*;
// The sheet's add-page callback (LPFNADDPROPSHEETPAGE): nonzero accepts the page.
using AddPageCallback = BOOL(KZ_STDCALL*)(PageHandle page, LPARAM argument);

// The interfaces have no virtual destructor: that would add a slot to the method table. Objects
// are destroyed by their own Release.
class IUnknown {
 public:
  virtual HRESULT KZ_STDCALL QueryInterface(const Guid& iid, void** out) = 0;
  virtual ULONG KZ_STDCALL AddRef() = 0;
  virtual ULONG KZ_STDCALL Release() = 0;

 protected:
  ~IUnknown() = default;
};

class IClassFactory : public IUnknown {
 public:
  virtual HRESULT KZ_STDCALL CreateInstance(IUnknown* outer, const Guid& iid, void** out) = 0;
  virtual HRESULT KZ_STDCALL LockServer(BOOL lock) = 0;

 protected:
  ~IClassFactory() = default;
};

class IShellPropSheetExt : public IUnknown {
 public:
  virtual HRESULT KZ_STDCALL AddPages(AddPageCallback add, LPARAM argument) = 0;
  virtual HRESULT KZ_STDCALL ReplacePage(uint32_t pageId, AddPageCallback replaceWith,
                                         LPARAM argument) = 0;

 protected:
  ~IShellPropSheetExt() = default;
};

}  // namespace kz::cpl
