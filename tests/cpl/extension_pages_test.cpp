// Creating and offering the pages: the driver gate, the version gate, the page descriptions, a
// sheet that refuses a page, the hidden window, and what keeps the library loaded.
#include <gtest/gtest.h>

#include "frame_fixture.h"

namespace kz::cpl {
namespace {

using PagesTest = test::FrameTest;

// Runs each version through a module and platform of its own, since the fixture's module would
// carry pages and a window from one case to the next.
TEST_F(PagesTest, VersionGate) {
  struct Case {
    uint16_t major, minor, build;
    bool pages;
  };
  // The minor number selects the rule: 2 needs a build above 95, 3 a build above 1100, and the
  // other minors listed pass with build 0. The major number does not help, as 9.2 build 0 is
  // refused while 0.1 build 0 passes.
  const Case cases[] = {{4, 2, 95, false},   {4, 3, 1100, false}, {4, 2, 96, true},
                        {4, 3, 1101, true},  {4, 4, 0, true},     {9, 2, 0, false},
                        {0, 1, 0, true},     {4, 3, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.major << "." << c.minor << " build " << c.build);
    fake::FakePlatform local;
    local.SetDisplaySettings("1024,768", "16");
    local.driver.Always("IC", {1, {}});
    // Major and minor share one 32-bit word, major in the upper half, so 4.3 is 0x00040003. The
    // build goes into the second word.
    local.files.SetVersion("C:\\WINDOWS\\SYSTEM\\VELRAN.DRV",
                           {uint32_t(c.major) << 16 | c.minor, c.build});
    ExtensionModule m(local.platform());
    m.OnLibraryNotification(DLL_PROCESS_ATTACH, kInstance);
    test::SheetSide sheet;
    EXPECT_EQ(m.AddPages(test::SheetSide::Add, sheet.Argument()), S_OK);
    EXPECT_EQ(sheet.offered.size(), c.pages ? 3u : 0u);
    // The odd start value proves that the count is written even when no pages are made. This
    // second creation on the same module must also give three again.
    uint32_t count = 99;
    EXPECT_EQ(m.CreateExtensionPages(count), c.pages);
    EXPECT_EQ(count, c.pages ? 3u : 0u);
  }
}

TEST_F(PagesTest, NoDriverNoPagesButTheHiddenWindow) {
  // The two answers fail for different reasons. After 0 the identity bytes may still vouch for the
  // hardware, so one of them is cleared below. After -1 they are left intact and must not rescue
  // the driver.
  for (int32_t answer : {0, -1}) {
    fake::FakePlatform local;
    local.SetDisplaySettings("1024,768", "16");
    local.ports.WithIdentity();
    local.driver.Always("IC", {answer, {}});
    if (answer == 0) local.ports.sequencer[0x12] = 0;  // and no identity either
    ExtensionModule m(local.platform());
    m.OnLibraryNotification(DLL_PROCESS_ATTACH, kInstance);
    test::SheetSide sheet;
    EXPECT_EQ(m.AddPages(test::SheetSide::Add, sheet.Argument()), S_OK);
    EXPECT_TRUE(sheet.offered.empty());
    EXPECT_TRUE(local.sheets.created.empty());
    // The window does not depend on the driver gate, so it exists although no page was created.
    EXPECT_NE(m.HiddenWindow(), nullptr);
    EXPECT_TRUE(local.ui.boxes.empty());  // nothing is said
  }
}

TEST_F(PagesTest, IdentityBytesStandInForTheEscape) {
  f.ports.WithIdentity();  // "IC" answers 0
  test::SheetSide sheet;
  EXPECT_EQ(module->AddPages(test::SheetSide::Add, sheet.Argument()), S_OK);
  EXPECT_EQ(sheet.accepted.size(), 3u);
}

TEST_F(PagesTest, ThreePagesFromTheirRows) {
  // Build 1101 is the lowest that passes for minor 3.
  DriverWithVersion(4, 3, 1101);
  // Only the gamma value is stored; chroma is left out to show that a missing value reads as 0 at
  // the end of the test.
  f.registry.SetText(RegRoot::LocalMachine, "Software\\Korvane Semiconductor\\Quillon 95",
                     "GAMMA_ON/OFF", "1");
  f.profile.Set(ProfileFile::WinIni, "intl", "sLanguage", "CHT");
  test::SheetSide sheet;
  ASSERT_EQ(module->AddPages(test::SheetSide::Add, sheet.Argument()), S_OK);
  ASSERT_EQ(f.sheets.created.size(), 3u);
  // The row is an index of its own and not the page's position: the third page comes from row 6.
  struct Expected {
    uint16_t dialog;
    const char* title;
    size_t row;
  };
  const Expected expected[] = {
      {101, "Zephron Dash + Solvek", 0}, {102, "Monitor Control", 1}, {204, "TV Features", 6}};
  for (size_t i = 0; i < 3; ++i) {
    const PageDescription& page = f.sheets.created[i];
    EXPECT_EQ(page.dialogId, expected[i].dialog);
    EXPECT_EQ(page.title, expected[i].title);
    EXPECT_EQ(page.row, expected[i].row);
    EXPECT_EQ(page.iconId, 171);
    EXPECT_EQ(page.instance, kInstance);
    EXPECT_EQ(page.lParam, 0);
    // Masked, so that further flags on the page do not fail the test.
    EXPECT_EQ(page.flags & (PSP_USEHICON | PSP_USETITLE), PSP_USEHICON | PSP_USETITLE);
    EXPECT_EQ(module->PageHandleAt(i), sheet.offered[i]);
  }
  // "TS" goes to the driver after the monitor page and before the TV page.
  const auto& log = f.driver.log();
  // Each entry of escapesAtCreation is the number of escapes logged when that page was created. If
  // the second page was made after 5 and the third after 6, log[5] is the one escape in between,
  // and it must be "TS".
  EXPECT_EQ(log[f.sheets.escapesAtCreation[2] - 1].Command(), "TS");
  EXPECT_EQ(f.sheets.escapesAtCreation[1], f.sheets.escapesAtCreation[2] - 1);
  EXPECT_EQ(module->GammaOn(), 1);
  EXPECT_EQ(module->ChromaOn(), 0);
  EXPECT_EQ(module->LanguageCode(), "CHT");
}

TEST_F(PagesTest, LanguageCodeKeepsThreeLetters) {
  DriverWithVersion(4, 4, 0);
  // The setting has four letters, so the code is cut to "tha"; its letter case is kept.
  f.profile.Set(ProfileFile::WinIni, "intl", "sLanguage", "thai");
  uint32_t count = 0;
  ASSERT_TRUE(module->CreateExtensionPages(count));
  EXPECT_EQ(module->LanguageCode(), "tha");
}

TEST_F(PagesTest, RefusedPageEndsTheOffer) {
  DriverWithVersion(4, 4, 0);
  test::SheetSide sheet;
  // The index counts from 0, so the sheet takes the first page and refuses the second. The third
  // is then never offered, which is why two offers are expected.
  sheet.refuseAt = 1;
  EXPECT_EQ(module->AddPages(test::SheetSide::Add, sheet.Argument()), E_FAIL);
  ASSERT_EQ(sheet.offered.size(), 2u);
  ASSERT_EQ(sheet.accepted.size(), 1u);
  // The refused page and the one never offered are destroyed; the accepted one stays.
  ASSERT_EQ(f.sheets.destroyed.size(), 2u);
  // The refused page is destroyed before the one that was never offered.
  EXPECT_EQ(f.sheets.destroyed[0], sheet.offered[1]);
  EXPECT_NE(f.sheets.destroyed[1], sheet.accepted[0]);
  EXPECT_EQ(module->PageHandleAt(0), sheet.accepted[0]);
  // The slots of destroyed pages are cleared, so the module keeps no handle to a page that is
  // gone.
  EXPECT_EQ(module->PageHandleAt(1), nullptr);
  EXPECT_EQ(module->PageHandleAt(2), nullptr);
}

TEST_F(PagesTest, HiddenWindowOncePerProcess) {
  DriverWithVersion(4, 4, 0);
  // Two sheets share one module. The second gets its own three pages, but neither the window nor
  // its class is created again.
  test::SheetSide first, second;
  module->AddPages(test::SheetSide::Add, first.Argument());
  module->AddPages(test::SheetSide::Add, second.Argument());
  EXPECT_EQ(second.accepted.size(), 3u);
  ASSERT_EQ(f.windows.created.size(), 1u);
  const WindowDesc& window = f.windows.created[0];
  EXPECT_EQ(window.className, "MyClass");
  EXPECT_EQ(window.title, "SortDemo Sample Application");
  EXPECT_EQ(window.style, WS_OVERLAPPEDWINDOW);
  EXPECT_EQ(window.x, CW_USEDEFAULT);
  EXPECT_EQ(window.width, CW_USEDEFAULT);
  ASSERT_EQ(f.windows.classes.size(), 1u);
  EXPECT_EQ(f.windows.classes[0].style, CS_HREDRAW | CS_VREDRAW);
  EXPECT_EQ(f.windows.classes[0].instance, kInstance);
}

TEST_F(PagesTest, WindowFailureIsShownAndPagesFollow) {
  DriverWithVersion(4, 4, 0);
  // The window is a side matter: its failure costs one message box, while the result stays S_OK
  // and the pages are still offered.
  f.windows.failCreate = true;
  test::SheetSide sheet;
  EXPECT_EQ(module->AddPages(test::SheetSide::Add, sheet.Argument()), S_OK);
  EXPECT_EQ(sheet.accepted.size(), 3u);
  ASSERT_EQ(f.ui.boxes.size(), 1u);
  EXPECT_EQ(f.ui.boxes[0].text, "window fail");
  EXPECT_EQ(f.ui.boxes[0].caption, std::nullopt);
  EXPECT_EQ(f.ui.boxes[0].style, MB_OK);
}

TEST_F(PagesTest, PagesAndTheHiddenWindowKeepTheLibraryLoaded) {
  DriverWithVersion(4, 4, 0);
  f.windows.failCreate = true;  // no hidden window: the pages alone hold the library
  IShellPropSheetExt* extension = NewExtension();
  test::SheetSide sheet;
  // Refusing the third page leaves two accepted ones, so the library has to stay even though the
  // call failed.
  sheet.refuseAt = 2;
  EXPECT_EQ(extension->AddPages(test::SheetSide::Add, sheet.Argument()), E_FAIL);
  EXPECT_EQ(extension->Release(), 0u);
  // Pages are not counted as live objects. With the extension released this count is 0, yet
  // unloading is refused until the sheet closes and its pages are destroyed.
  EXPECT_EQ(module->LiveObjectCount(), 0);
  EXPECT_EQ(module->CanUnloadNow(), S_FALSE);
  f.sheets.CloseSheet(sheet.accepted);
  EXPECT_EQ(module->CanUnloadNow(), S_OK);

  // The earlier failure is not remembered: the next creation of pages tries the window again and
  // now succeeds.
  f.windows.failCreate = false;
  uint32_t count = 0;
  module->CreateExtensionPages(count);  // pages never offered, and now the hidden window
  // With all three pages destroyed and no live object, the hidden window is the one thing left
  // that holds the library.
  for (size_t slot = 0; slot < 3; ++slot) f.sheets.DestroyPage(module->PageHandleAt(slot));
  EXPECT_NE(module->HiddenWindow(), nullptr);
  EXPECT_EQ(module->CanUnloadNow(), S_FALSE);
}

}  // namespace
}  // namespace kz::cpl
