// The hidden window: every message refreshes the display mode; a display change goes to the
// active page; the two announcements of other software reload the gamma or chroma settings.
#include <gtest/gtest.h>

#include "cpl/correction/correction_settings.h"
#include "frame_fixture.h"

namespace kz::cpl {
namespace {

// Creating the extension pages in the constructor is what registers the single window class these
// tests rely on; the hidden window is fetched only after that. No page has a window or is active
// yet, so each test sets up the pages it needs.
class HiddenWindowTest : public test::FrameTest {
 protected:
  HiddenWindowTest() {
    DriverWithVersion(4, 4, 0);
    uint32_t count = 0;
    module->CreateExtensionPages(count);
    EXPECT_EQ(f.windows.classes.size(), 1u);
    window = module->HiddenWindow();
  }
  // Calls the procedure stored with the registered class directly, so no message queue is involved
  // and the result is the procedure's own answer. The index 0 is valid because the constructor
  // expects exactly one class.
  intptr_t Send(uint32_t message) {
    return f.windows.classes[0].procedure->HandleMessage(window, message, 0, 0);
  }
  // The number is looked up by the name the module registered; at() throws for an unknown name, so
  // a misspelt one cannot turn into message 0.
  uint32_t Registered(const char* name) { return f.windows.messages.at(name); }
  // Writes one value of the product's registry key. It has to be called before the announcement is
  // sent, since the settings are read when that message arrives.
  void SetProduct(const char* name, const char* text) {
    f.registry.SetText(RegRoot::LocalMachine, "Software\\Korvane Semiconductor\\Quillon 95",
                       name, text);
  }
  WindowHandle window = nullptr;
};

// The handles are arbitrary non-null numbers that the fakes only record and compare; no real
// window stands behind them.
const WindowHandle kMonitorPage = reinterpret_cast<WindowHandle>(0x7001);
const WindowHandle kCardPage = reinterpret_cast<WindowHandle>(0x7000);

TEST_F(HiddenWindowTest, DisplayChangeGoesToTheActivePage) {
  Send(WM_DISPLAYCHANGE);  // no page was active
  EXPECT_TRUE(f.windows.sent.empty());

  module->SetPageWindow(PageKind::CardInformation, kCardPage);
  module->SetPageWindow(PageKind::MonitorControl, kMonitorPage);
  module->SetActivePage(PageKind::MonitorControl);
  Send(WM_DISPLAYCHANGE);
  module->SetActivePage(PageKind::TvOutput);  // the TV page has no window here
  Send(WM_DISPLAYCHANGE);
  // Three display changes give one message. The first finds no active page and the third an active
  // page without a window, while the card page has a window but is not active, so it gets nothing.
  EXPECT_EQ(f.windows.sent,
            (std::vector<fake::SentMessage>{{kMonitorPage, WM_DISPLAYCHANGE, 0, 0}}));
}

TEST_F(HiddenWindowTest, NothingGoesToThePagesOfAClosedSheet) {
  // The card and monitor pages start and the monitor page becomes active; the sheet then closes
  // and destroys them. A later display change must not reach their (stale) handles.
  DialogMessage init, active, destroy;
  init.message = WM_INITDIALOG;
  active.message = WM_NOTIFY;
  active.notifyCode = PSN_SETACTIVE;
  destroy.message = WM_DESTROY;
  module->DispatchPage(kCardPageRow, kCardPage, init);
  module->DispatchPage(kMonitorPageRow, kMonitorPage, init);
  module->DispatchPage(kMonitorPageRow, kMonitorPage, active);
  ASSERT_EQ(module->ActivePage(), PageKind::MonitorControl);
  module->DispatchPage(kCardPageRow, kCardPage, destroy);
  module->DispatchPage(kMonitorPageRow, kMonitorPage, destroy);
  EXPECT_EQ(module->PageWindow(PageKind::CardInformation), nullptr);
  EXPECT_EQ(module->PageWindow(PageKind::MonitorControl), nullptr);
  EXPECT_EQ(module->ActivePage(), PageKind::None);
  // Drops whatever the page messages above sent, so that the last check sees the display change
  // alone.
  f.windows.sent.clear();
  Send(WM_DISPLAYCHANGE);
  EXPECT_TRUE(f.windows.sent.empty());
}

TEST_F(HiddenWindowTest, EveryMessageRefreshesAndGoesOnToTheDefault) {
  // Setting up the module may already have queried the driver; those entries must go before the
  // exact command list is compared.
  f.driver.ClearLog();
  f.driver.Always("QR", {85, {}});
  EXPECT_EQ(Send(0x0400), fake::FakeWindows::kDefaultResult);
  EXPECT_EQ(Send(WM_DISPLAYCHANGE), fake::FakeWindows::kDefaultResult);
  EXPECT_EQ(f.driver.Commands(), (std::vector<std::string>{"QR", "QR"}));
  // The first number of the scripted QR answer becomes the refresh rate of the shared mode.
  EXPECT_EQ(module->driver().mode().refreshRate, 85);
  EXPECT_EQ(f.windows.defaultCalls, 2);
}

TEST_F(HiddenWindowTest, GammaAnnouncementReloadsTheGammaSettings) {
  SetProduct("GAMMA_ON/OFF", "1");
  SetProduct("GAMMA_CorrectionType", "1");
  // 64 and -64 are the inclusive ends of the level range; the chroma test shows that 65 is
  // refused.
  SetProduct("GAMMA_PalContrastCtrls", "1 -2 64");
  SetProduct("GAMMA_PalBrightCtrls", "-64 0 5");
  // Set so that the later check means something: if the gamma message also reloaded chroma, its
  // enabled flag would turn to 1.
  SetProduct("CHROMA_ON/OFF", "1");
  f.screen.bitsPerPixel = 16;  // gamma corrects the secondary palette at this depth
  module->SetPageWindow(PageKind::DesktopGamma, reinterpret_cast<WindowHandle>(0x7002));
  Send(Registered("VLGamma Gamma Changed"));

  const CorrectionState& state = module->correction();
  const CorrectionSettings& gamma = state.settings[0];
  EXPECT_EQ(gamma.enabled, 1);
  EXPECT_EQ(gamma.levelMode, 1);
  // Palette tables are numbered from 1, so table 2 is levels[1]. The registry triples land there,
  // and levels[0] keeps its zeros.
  EXPECT_EQ(gamma.paletteTable, 2);
  EXPECT_EQ(state.levels[1].contrast, (std::array<int32_t, 3>{1, -2, 64}));
  EXPECT_EQ(state.levels[1].brightness, (std::array<int32_t, 3>{-64, 0, 5}));
  EXPECT_EQ(state.levels[0].contrast, (std::array<int32_t, 3>{}));
  EXPECT_EQ(state.settings[1].enabled, 0);  // chroma untouched
  EXPECT_EQ(state.boxes[0], (CurveBox{85, 148, 213, 276}));
  ASSERT_EQ(f.windows.sent.size(), 1u);
  EXPECT_EQ(f.windows.sent[0].message, WM_DISPLAYCHANGE);
}

TEST_F(HiddenWindowTest, ChromaAnnouncementReloadsTheChromaSettings) {
  SetProduct("CHROMA_ON/OFF", "1");
  SetProduct("CHROMA_CorrectionType", "3");       // out of range: 0
  SetProduct("CHROMA_PalContrastCtrls", "1 2");   // two fields: 0 0 0
  SetProduct("CHROMA_PalBrightCtrls", "4 5 65");  // out of range: 0 0 0
  f.screen.bitsPerPixel = 32;                     // chroma corrects the secondary palette
  f.profile.Set(ProfileFile::SystemIni, "boot", "fonts.fon", "8514SYS.FON");
  // Filled with non-zero values first, so the zeros expected below prove that a refused triple
  // overwrites the old levels instead of leaving them.
  module->correction().levels[1].brightness = {9, 9, 9};
  Send(Registered("VLGamma Chroma Changed"));

  const CorrectionState& state = module->correction();
  EXPECT_EQ(state.settings[1].enabled, 1);
  EXPECT_EQ(state.settings[1].levelMode, 0);
  EXPECT_EQ(state.settings[1].paletteTable, 2);
  EXPECT_EQ(state.levels[1].contrast, (std::array<int32_t, 3>{}));
  EXPECT_EQ(state.levels[1].brightness, (std::array<int32_t, 3>{}));
  EXPECT_EQ(state.boxes[1], (CurveBox{145, 248, 273, 376}));  // large fonts, chroma lower
  EXPECT_EQ(state.settings[0].enabled, 0);
  EXPECT_TRUE(f.windows.sent.empty());  // no chroma page window in this edition
}

TEST_F(HiddenWindowTest, UnregisteredMessageMatchesNothing) {
  fake::FakePlatform local;
  // The refusal is set before the module exists, so it holds at whatever point the message is
  // registered.
  local.windows.refuseMessages = {"VLGamma Gamma Changed"};
  ExtensionModule m(local.platform());
  m.OnLibraryNotification(DLL_PROCESS_ATTACH, kInstance);
  EXPECT_EQ(m.RegisteredMessageId(RegisteredMessage::VlGammaChanged), 0u);
  local.registry.SetText(RegRoot::LocalMachine, "Software\\Korvane Semiconductor\\Quillon 95",
                         "GAMMA_ON/OFF", "1");
  // A refused registration leaves id 0, and message 0 is a real number that would equal it.
  // Without a check for 0 this call would reload gamma and set enabled to 1.
  m.HiddenWindowProc(nullptr, 0, 0, 0);
  EXPECT_EQ(m.correction().settings[0].enabled, 0);
  m.HiddenWindowProc(nullptr, m.RegisteredMessageId(RegisteredMessage::VlChromaChanged), 0, 0);
  // The table number is 0 until a reload chooses one, so a non-zero value shows that the reload
  // ran although no chroma value was stored.
  EXPECT_NE(m.correction().settings[1].paletteTable, 0);  // the chroma one still works
}

TEST(CorrectionLayout, EditorBoxByFontsLanguageAndPage) {
  struct Case {
    Correction which;
    bool large;
    const char* language;
    CurveBox box;
  };
  // Each box is 128 units wide and high, such as 85 to 213 and 148 to 276. Thai moves the gamma
  // box down by 15 with small fonts (148 to 163) and by 5 with large ones (198 to 203), and the
  // language code matches in either case. Chroma lies 50 lower than gamma under the same
  // conditions: 163 becomes 213.
  const Case cases[] = {
      {Correction::Gamma, false, "", {85, 148, 213, 276}},
      {Correction::Gamma, true, "ENU", {145, 198, 273, 326}},
      {Correction::Gamma, false, "THA", {85, 163, 213, 291}},
      {Correction::Gamma, true, "tha", {145, 203, 273, 331}},
      {Correction::Chroma, false, "tha", {85, 213, 213, 341}},
  };
  for (const Case& c : cases) EXPECT_EQ(CurveLayout(c.which, c.large, c.language), c.box);
  // At 16 bits gamma takes table 2 and chroma table 1; at 32 bits gamma takes table 1, so the two
  // corrections do not share a table at these depths.
  EXPECT_EQ(PaletteTableFor(Correction::Gamma, 16), 2);
  EXPECT_EQ(PaletteTableFor(Correction::Chroma, 16), 1);
  EXPECT_EQ(PaletteTableFor(Correction::Gamma, 32), 1);
  EXPECT_EQ(PaletteTableFor(Correction::Chroma, 8), 2);
}

}  // namespace
}  // namespace kz::cpl
