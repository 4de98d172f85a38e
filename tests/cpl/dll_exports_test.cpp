// The delivered library: its two exports with C linkage, reached by name, and nothing else
// visible.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "cpl/platform/com_types.h"

namespace kz::cpl {
namespace {

using GetClassObjectFn = HRESULT(KZ_STDCALL*)(const Guid*, const Guid*, void**);
using CanUnloadNowFn = HRESULT(KZ_STDCALL*)();

constexpr Guid kClassId = {0x6B2E9A14, 0x3C7D, 0x4F81,
                           {0xA2, 0x5E, 0x90, 0xD4, 0xC7, 0x3B, 0x1F, 0x68}};

// Loads the library anew for each test. A failed assertion in SetUp skips the test body but
// TearDown still runs, which is why it checks the handle for null.
class ExportsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // RTLD_NOW resolves the library's function references at load, so a missing symbol fails here
    // with dlerror's text and not at a later call.
    library = dlopen(QVRXCPL_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    getClassObject = reinterpret_cast<GetClassObjectFn>(dlsym(library, "DllGetClassObject"));
    canUnloadNow = reinterpret_cast<CanUnloadNowFn>(dlsym(library, "DllCanUnloadNow"));
    ASSERT_NE(getClassObject, nullptr);
    ASSERT_NE(canUnloadNow, nullptr);
  }
  void TearDown() override {
    if (library) dlclose(library);
  }
  void* library = nullptr;
  GetClassObjectFn getClassObject = nullptr;
  CanUnloadNowFn canUnloadNow = nullptr;
};

TEST_F(ExportsTest, ClassObjectAndUnloading) {
  Guid foreign = kClassId;
  // One flipped bit turns 0x6B2E9A14 into 0x6B2E9A15, so a near match must be refused too.
  foreign.data1 ^= 1;
  // Starts as a non-null pointer, so the null below proves that the failing call cleared it.
  void* out = reinterpret_cast<void*>(0x1234);
  EXPECT_EQ(getClassObject(&foreign, &IID_IClassFactory, &out), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(out, nullptr);

  ASSERT_EQ(getClassObject(&kClassId, &IID_IClassFactory, &out), S_OK);
  auto* factory = static_cast<IClassFactory*>(out);
  void* extensionOut = nullptr;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IShellPropSheetExt, &extensionOut), S_OK);
  auto* extension = static_cast<IShellPropSheetExt*>(extensionOut);
  // The factory goes first, so the S_FALSE that follows is owed to the extension still alive.
  factory->Release();
  EXPECT_EQ(canUnloadNow(), S_FALSE);
  extension->Release();
  EXPECT_EQ(canUnloadNow(), S_OK);
}

TEST_F(ExportsTest, OnlyTheTwoExportsAreVisible) {
  // These are the mangled names of HostModule() and SendIdentityCheck(DriverChannel&) in kz::cpl.
  // They have to follow any change of name or parameters, since a name that does not exist gives
  // null as well.
  EXPECT_EQ(dlsym(library, "_ZN2kz3cpl10HostModuleEv"), nullptr);
  EXPECT_EQ(dlsym(library, "_ZN2kz3cpl17SendIdentityCheckERNS0_13DriverChannelE"), nullptr);
}

}  // namespace
}  // namespace kz::cpl
