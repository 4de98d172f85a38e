// The class object and the extension object as the shell reaches them: through their method
// tables, with the module's count of living objects deciding whether the library may go.
#include <gtest/gtest.h>

#include "frame_fixture.h"

namespace kz::cpl {
namespace {

// Walks the path a COM client takes: the module hands out a class factory, the factory creates the
// extension object, and each is destroyed when its last reference is released. The module's count
// of living objects decides whether CanUnloadNow says yes. Refused requests must set the out
// pointer to null, so those tests fill it with a dummy address first.
constexpr Guid kForeignClass = {0x6B2E9A14, 0x3C7D, 0x4F81,
                                {0xA2, 0x5E, 0x90, 0xD4, 0xC7, 0x3B, 0x1F, 0x69}};

using ClassObjectTest = test::FrameTest;

TEST_F(ClassObjectTest, ForeignClassIsNotAvailable) {
  void* out = reinterpret_cast<void*>(0x1234);
  // The interface is one the factory does offer, which leaves the class id as the only ground for
  // refusal.
  EXPECT_EQ(module->GetClassObject(kForeignClass, IID_IClassFactory, &out),
            CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(module->LiveObjectCount(), 0);
}

TEST_F(ClassObjectTest, UnloadOnlyWhenNoObjectLives) {
  EXPECT_EQ(module->CanUnloadNow(), S_OK);
  void* out = nullptr;
  ASSERT_EQ(module->GetClassObject(kExtensionClassId, IID_IUnknown, &out), S_OK);
  auto* unknown = static_cast<IUnknown*>(out);
  void* again = nullptr;
  ASSERT_EQ(unknown->QueryInterface(IID_IClassFactory, &again), S_OK);
  EXPECT_EQ(again, out);
  auto* factory = static_cast<IClassFactory*>(again);
  EXPECT_EQ(module->CanUnloadNow(), S_FALSE);
  // GetClassObject and QueryInterface each gave a reference, so AddRef makes the third and two are
  // left to release later.
  EXPECT_EQ(factory->AddRef(), 3u);
  EXPECT_EQ(factory->Release(), 2u);
  EXPECT_EQ(factory->LockServer(1), S_OK);
  // Objects are counted here, not references or locks, so the count stays at 1.
  EXPECT_EQ(module->LiveObjectCount(), 1);

  void* extensionOut = nullptr;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IShellPropSheetExt, &extensionOut), S_OK);
  auto* extension = static_cast<IShellPropSheetExt*>(extensionOut);
  EXPECT_EQ(factory->Release(), 1u);
  EXPECT_EQ(factory->Release(), 0u);  // the factory is gone, the extension object lives
  EXPECT_EQ(module->LiveObjectCount(), 1);
  EXPECT_EQ(module->CanUnloadNow(), S_FALSE);
  EXPECT_EQ(extension->ReplacePage(0, nullptr, 0), E_FAIL);
  EXPECT_EQ(extension->Release(), 0u);
  EXPECT_EQ(module->LiveObjectCount(), 0);
  EXPECT_EQ(module->CanUnloadNow(), S_OK);
}

// An object that lacks the requested interface must not stay behind, or the count would keep the
// library loaded.
TEST_F(ClassObjectTest, UnofferedInterfacesDestroyTheNewObject) {
  void* out = reinterpret_cast<void*>(0x1234);
  EXPECT_EQ(module->GetClassObject(kExtensionClassId, IID_IShellPropSheetExt, &out),
            E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(module->LiveObjectCount(), 0);

  ASSERT_EQ(module->GetClassObject(kExtensionClassId, IID_IClassFactory, &out), S_OK);
  auto* factory = static_cast<IClassFactory*>(out);
  void* extension = reinterpret_cast<void*>(0x1234);
  EXPECT_EQ(factory->CreateInstance(nullptr, IID_IClassFactory, &extension), E_NOINTERFACE);
  EXPECT_EQ(extension, nullptr);
  EXPECT_EQ(module->LiveObjectCount(), 1);  // the factory alone

  void* self = reinterpret_cast<void*>(0x1234);
  EXPECT_EQ(factory->QueryInterface(IID_IShellPropSheetExt, &self), E_NOINTERFACE);
  EXPECT_EQ(self, nullptr);
  // One Release is enough, which shows that the failed QueryInterface took no reference.
  factory->Release();
  EXPECT_EQ(module->CanUnloadNow(), S_OK);
}

TEST_F(ClassObjectTest, AggregationIsRefused) {
  void* out = nullptr;
  ASSERT_EQ(module->GetClassObject(kExtensionClassId, IID_IClassFactory, &out), S_OK);
  auto* factory = static_cast<IClassFactory*>(out);
  void* extension = reinterpret_cast<void*>(0x1234);
  // Any outer object that isn't null is refused, even for an interface that plain creation offers;
  // the factory merely stands in as one.
  EXPECT_EQ(factory->CreateInstance(factory, IID_IShellPropSheetExt, &extension),
            CLASS_E_NOAGGREGATION);
  EXPECT_EQ(extension, nullptr);
  factory->Release();
  EXPECT_EQ(module->LiveObjectCount(), 0);
}

}  // namespace
}  // namespace kz::cpl
