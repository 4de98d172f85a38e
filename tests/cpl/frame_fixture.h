// A module on fake platform services, attached as the library is at load, and a sheet's
// add-page callback that takes or refuses pages.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "cpl/frame/extension_module.h"
#include "fake_platform.h"

namespace kz::cpl::test {

// What the add-page callback saw: the pages offered, and the offer (0-based) it refuses.
struct SheetSide {
  std::vector<PageHandle> offered;
  std::vector<PageHandle> accepted;
  size_t refuseAt = SIZE_MAX;

  static BOOL KZ_STDCALL Add(PageHandle page, LPARAM argument) {
    auto* self = reinterpret_cast<SheetSide*>(argument);
    self->offered.push_back(page);
    if (self->offered.size() - 1 == self->refuseAt) return 0;
    self->accepted.push_back(page);
    return 1;
  }
  LPARAM Argument() { return reinterpret_cast<LPARAM>(this); }
};

class FrameTest : public ::testing::Test {
 protected:
  FrameTest() {
    f.SetDisplaySettings("1024,768", "16");
    module = std::make_unique<ExtensionModule>(f.platform());
    module->OnLibraryNotification(DLL_PROCESS_ATTACH, kInstance);
  }

  // A driver that answers "IC" and reports this product version.
  void DriverWithVersion(uint16_t major, uint16_t minor, uint16_t build) {
    f.driver.Always("IC", {1, {}});
    f.files.SetVersion("C:\\WINDOWS\\SYSTEM\\VELRAN.DRV",
                       {uint32_t(major) << 16 | minor, build});
  }

  // An extension object from the module's class object, through the method tables.
  IShellPropSheetExt* NewExtension() {
    void* out = nullptr;
    EXPECT_EQ(module->GetClassObject(kExtensionClassId, IID_IClassFactory, &out), S_OK);
    auto* factory = static_cast<IClassFactory*>(out);
    void* extension = nullptr;
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IShellPropSheetExt, &extension), S_OK);
    factory->Release();
    return static_cast<IShellPropSheetExt*>(extension);
  }

  static inline const ModuleHandle kInstance = reinterpret_cast<ModuleHandle>(0x10000000);
  fake::FakePlatform f;
  std::unique_ptr<ExtensionModule> module;
};

}  // namespace kz::cpl::test
