// The card-information page: its texts and formats, the fill on paint and activation, and the
// performance dialog with its stored values and the restart question.
#include "cpl/pages/card_page.h"

#include <gtest/gtest.h>

#include "cpl/pages/card_page_ids.h"
#include "cpl/pages/card_texts.h"
#include "cpl/pages/performance_dialog.h"
#include "page_fixture.h"

namespace kz::cpl {
namespace {

// Checks the page's texts first as plain functions, then through messages sent to the page and its
// dialog. The page tests script the fake driver, files and registry, send a message and read back
// the control texts. The dialog tests store values before WM_INITDIALOG, click, and look at what
// the registry holds afterwards. One shared trace records registry writes, message boxes and
// restarts together, which lets a test check their order and not just that they happened.
TEST(CardTexts, VersionsResolutionAndRate) {
  // The third value goes into the build number, padded to four digits, so 7 reads 0007, while the
  // group before it stays 00.
  EXPECT_EQ(DriverVersionText({4, 3, 1101}), "4.03.00 (Build 1101).");
  EXPECT_EQ(DriverVersionText({4, 10, 7}), "4.10.00 (Build 0007).");
  EXPECT_EQ(ShortVersionText({1, 2, 3}), "1.02.03.");
  EXPECT_EQ(ShortVersionText({0, 0, 0}), "0.00.00.");
  EXPECT_EQ(ShortVersionText({12, 34, 56}), "12.34.56.");
  // A fourth value of 0 drops the build part altogether. Padding only widens, so 100 and 200 keep
  // their three digits.
  EXPECT_EQ(BiosVersionText({1, 2, 3, 0}), "1.02.03.");
  EXPECT_EQ(BiosVersionText({1, 2, 3, 4}), "1.02.03 (Build 04).");
  EXPECT_EQ(BiosVersionText({255, 99, 100, 200}), "255.99.100 (Build 200).");
  EXPECT_EQ(ResolutionText(1024, 768), "1024 x 768.");
  EXPECT_EQ(ResolutionText(-1, -1), "-1 x -1.");
  EXPECT_EQ(RefreshRateText(43), "Interlaced");
  EXPECT_EQ(RefreshRateText(75), "75 Hz.");
}

// The helpers return string ids and the lambda loads them, so a wrong id and a wrong string in the
// table both fail here.
TEST(CardTexts, TablesByDepthMemoryDeviceAndState) {
  TableStrings strings;
  const auto text = [&](uint16_t id) { return strings.Load(id, 256); };
  const std::pair<int32_t, const char*> colours[] = {
      {4, "16 colors (4 bpp)."},     {8, "256 colors (8 bpp)."},
      {16, "65K colors (16 bpp)."},  {24, "16.7M colors (24 bpp)"},
      {32, "16.7M colors (32 bpp)."}, {15, "Unknown color palette"},
      {-1, "Unknown color palette"}};
  for (auto [bits, expected] : colours) EXPECT_EQ(text(ColourTextId(bits)), expected) << bits;

  const std::pair<uint32_t, const char*> memory[] = {
      {0x100000, "1.0 MB."}, {0x180000, "1.5 meg (Better Half)."}, {0x200000, "2.0 MB."},
      {0x300000, "3.0 MB (Better Half)."}, {0x400000, "4.0 MB."}};
  for (auto [bytes, expected] : memory) EXPECT_EQ(text(*MemoryTextId(bytes)), expected);
  // Sizes outside the table give no id at all instead of a fallback text, which is why the
  // dereference above is limited to the five listed sizes.
  for (uint32_t other : {0u, 0x80000u, 0x800000u, 0xFF0000u})
    EXPECT_EQ(MemoryTextId(other), std::nullopt) << other;

  // The second value changes the title for 0x3B5C but not for 0x3B45, which is listed with 1 and
  // keeps its plain title. Id 0 stands for a device that the table doesn't list.
  const std::tuple<uint16_t, int32_t, const char*> titles[] = {
      {0x3B17, 0, "Korvane Pyrrel Card Information"},
      {0x3B2E, 0, "Korvane Tavrin Card Information"},
      {0x3B45, 1, "Korvane Solvek Card Information"},
      {0x3B5C, 1, "Korvane Ordane+Zephron Dash Card Information"},
      {0x3B5C, 0, "Korvane Ordane Card Information"},
      {0, 0, "Korvane Gavoth Card Information"}};
  for (auto [id, addIn, expected] : titles) EXPECT_EQ(text(CardTitleId(id, addIn)), expected);

  // The depth is judged before the switch, so 8 bits with the switch at 1 is still not available.
  // Only 1 counts as enabled: 2 at 24 bits reads as disabled.
  const std::tuple<int32_t, int32_t, const char*> states[] = {
      {8, 1, "Not available for 4bpp/8bpp."}, {4, 0, "Not available for 4bpp/8bpp."},
      {-1, 1, "Not available for 4bpp/8bpp."}, {16, 1, "Enabled."},
      {32, 0, "Disabled."},                    {24, 2, "Disabled."}};
  for (auto [bits, on, expected] : states) EXPECT_EQ(text(CorrectionStateId(bits, on)), expected);

  // With the second and third values both set, the composite text wins over the S-Video one.
  EXPECT_EQ(text(TvOutputTextId({0, 1, 1, 0, 0})), "Composite.");
  EXPECT_EQ(text(TvOutputTextId({0, 0, 1, 0, 0})), "S-Video.");
  EXPECT_EQ(text(TvOutputTextId({1, 0, 0, 0, 0})), "Not present.");
  // The two differ only in the fourth value, which turns the state from on to off.
  EXPECT_EQ(text(TvStateTextId({0, 1, 0, 1, 0})), "Off.");
  EXPECT_EQ(text(TvStateTextId({0, 1, 0, 0, 0})), "On.");
}

class CardPageTest : public test::PageTest {
 protected:
  // Scripts a complete board, so that a test can override single answers afterwards; a later
  // Always for the same command takes the place of the earlier one.
  void Board() {
    // The memory answer counts units of 64 KB: 0x30 is 0x300000 bytes, the 3.0 MB entry of the
    // table.
    f.driver.Always("MS", {0x30, {}});
    f.driver.Always("BV", {1, {1, 2, 3, 4}});
    // The last two bytes form the device id with the low byte first: 0x5C, 0x3B is 0x3B5C.
    f.driver.Always("ID", {1, {0, 0, 0x5C, 0x3B}});
    f.driver.Always("VG", {1, {1}});
    f.driver.Always("QR", {43, {43, 0, 255, 0}});
    f.driver.Always("TS", {0x0A, {}});  // composite, off
    // The first number packs two parts of the version, 1 in the high word and 2 in the low one,
    // and the second supplies the 3, which gives 1.02.03.
    f.files.SetVersion("C:\\WINDOWS\\SYSTEM\\QVRXCPL.DLL", {0x00010002, 0x00000003});
    f.registry.SetText(RegRoot::LocalMachine, kProductKey, "Mfg", "Korvane");
  }
};

TEST_F(CardPageTest, LabelsAndTheFillOnActivation) {
  Board();
  EXPECT_EQ(Send(kCardPageRow, test::Message(WM_INITDIALOG, 0, 77)), 1);
  // The lParam of WM_INITDIALOG is kept as the page window's user data.
  EXPECT_EQ(f.controls.userData[kPage], 77);
  EXPECT_EQ(module->PageWindow(PageKind::CardInformation), kPage);
  EXPECT_EQ(Text(IDC_CARD_DRIVER_GROUP), "Driver Information");
  EXPECT_EQ(Text(IDC_CARD_LIBRARY_VERSION_LABEL), "Ferric Version :");
  EXPECT_EQ(Text(IDC_CARD_HELP), "&Help");

  EXPECT_EQ(Send(kCardPageRow, test::Notify(PSN_SETACTIVE)), 1);
  EXPECT_EQ(module->ActivePage(), PageKind::CardInformation);
  // The driver version, resolution and colour depth aren't set by Board and come from the
  // surrounding fixture. The manufacturer is the registry text with a full stop added.
  const std::pair<int32_t, const char*> values[] = {
      {IDC_CARD_DRIVER_VERSION, "4.04.00 (Build 0000)."},
      {IDC_CARD_EXTENSION_VERSION, "1.02.03."},
      {IDC_CARD_LIBRARY_VERSION, "0.00.00."},
      {IDC_CARD_COLORS, "65K colors (16 bpp)."},
      {IDC_CARD_RESOLUTION, "1024 x 768."},
      {IDC_CARD_TITLE_GROUP, "Korvane Ordane+Zephron Dash Card Information"},
      {IDC_CARD_MANUFACTURER, "Korvane."},
      {IDC_CARD_MEMORY, "3.0 MB (Better Half)."},
      {IDC_CARD_BIOS, "1.02.03 (Build 04)."},
      {IDC_CARD_GAMMA, "Disabled."},
      {IDC_CARD_REFRESH, "Interlaced"},
      {IDC_CARD_TV_MONITOR, "Composite."},
      {IDC_CARD_TV_STATE, "Off."},
  };
  for (auto [id, text] : values) EXPECT_EQ(Text(id), text) << id;
}

TEST_F(CardPageTest, PaintReadsEverythingAgain) {
  Board();
  f.driver.Always("MS", {0x80, {}});  // 8 MB: outside the table
  f.registry.SetText(RegRoot::LocalMachine, kProductKey, "Mfg", "");
  // Cleared so that the command list below holds only what painting itself sends.
  f.driver.ClearLog();
  f.drawing.controls[{kPage, IDC_CARD_PICTURE}] = {4, 4};
  f.drawing.AddBitmap(IDB_CARD_PICTURE, 2, 2, 0xC0C0C0);
  EXPECT_EQ(Send(kCardPageRow, test::Message(WM_PAINT)), 1);
  // The list is exact in content and order. The refresh rate query QR isn't part of it, although
  // Board scripts an answer for it.
  EXPECT_EQ(f.driver.Commands(), (std::vector<std::string>{"MS", "BV", "ID", "VG", "TS"}));
  EXPECT_EQ(Text(IDC_CARD_MEMORY), "");
  // An empty stored name is still a valid text, so the full stop is added to nothing. A value that
  // can't be read as text, further down, leaves the control empty without one.
  EXPECT_EQ(Text(IDC_CARD_MANUFACTURER), ".");
  EXPECT_EQ(f.drawing.loaded, std::vector<uint16_t>{IDB_CARD_PICTURE});
  // All drawing has to fall between these two calls.
  EXPECT_EQ(f.drawing.calls.front(), "BeginPaint");
  EXPECT_EQ(f.drawing.calls.back(), "EndPaint");

  f.registry.SetRaw(RegRoot::LocalMachine, kProductKey, "Mfg", REG_SZ, {'X'});  // no terminator
  // A display change fills the controls again without a paint message, and asks for the page to be
  // updated exactly once.
  Send(kCardPageRow, test::Message(WM_DISPLAYCHANGE));
  EXPECT_EQ(Text(IDC_CARD_MANUFACTURER), "");
  EXPECT_EQ(f.controls.updated, std::vector<WindowHandle>{kPage});
}

TEST_F(CardPageTest, HelpAndThePerformanceDialog) {
  Send(kCardPageRow, test::Command(IDC_CARD_HELP));
  ASSERT_EQ(f.ui.help.size(), 1u);
  EXPECT_EQ(f.ui.help[0].file, "qvrx.hlp");
  EXPECT_EQ(f.ui.help[0].command, HELP_CONTENTS);
  Send(kCardPageRow, test::Command(IDC_CARD_PERFORMANCE));
  // The dialog opens as a modal one, once, with the page as its owner.
  EXPECT_EQ(f.controls.modals, (std::vector<std::pair<uint16_t, WindowHandle>>{{265, kPage}}));
  EXPECT_EQ(Send(kCardPageRow, test::Notify(PSN_APPLY)), 0);
}

// Runs the dialog object directly, without the page. The object belongs to the fixture, so it can
// still take messages after OK or Cancel has ended the dialog.
class PerformanceTest : public test::PageTest {
 protected:
  static constexpr DriverKeyKind kHw = DriverKeyKind::HwAcceleration;
  // A null pointer leaves that value as it is in the registry and doesn't delete it, so a second
  // call in one test has to pass both texts to start from a known state.
  void Open(const char* fifoWaits, const char* cacheControl, bool override3d) {
    if (fifoWaits) SetDriverValue(kHw, "EnableFIFOWaits", fifoWaits);
    if (cacheControl) SetDriverValue(kHw, "DisableCacheControl", cacheControl);
    if (override3d) SetDriverValue(DriverKeyKind::CurrentRefreshRates, "FullScreen3DOverride", "60");
    SendDialog(dialog, test::Message(WM_INITDIALOG));
  }
  // A click on an auto check box: the box flips, then the dialog hears of it.
  void Click(int32_t id) {
    // The flip is done by hand because the dialog reads the box after the click, and the fake
    // control doesn't change by itself.
    f.controls.checks[{kDialog, id}] = !f.controls.checks[{kDialog, id}];
    SendDialog(dialog, test::Command(id));
  }
  // Only the presence of the value counts, not its text.
  bool Has3dOverride() {
    return DriverValue(DriverKeyKind::CurrentRefreshRates, "FullScreen3DOverride").has_value();
  }
  PerformanceDialog dialog;
};

TEST_F(PerformanceTest, OpeningShowsWhatIsStored) {
  Open("1", nullptr, true);
  EXPECT_TRUE(Checked(IDC_PERFORMANCE_3D_AT_60, kDialog));
  EXPECT_TRUE(Checked(IDC_PERFORMANCE_PCI_RETRIES, kDialog));
}

TEST_F(PerformanceTest, TwoClicksAndOkWriteNothing) {
  Open("0", "1", false);
  Click(IDC_PERFORMANCE_PCI_RETRIES);
  Click(IDC_PERFORMANCE_PCI_RETRIES);
  // Drops whatever opening and clicking recorded, so that the empty trace below speaks for OK
  // alone.
  f.trace.events.clear();
  SendDialog(dialog, test::Command(IDC_PERFORMANCE_OK));
  EXPECT_TRUE(f.trace.events.empty());
  EXPECT_EQ(f.controls.ended, (std::vector<std::pair<WindowHandle, intptr_t>>{{kDialog, IDOK}}));
}

// Each case stores two values, changes them by Default or by one click, and presses OK. Default
// resets both to 0 whatever was read, while a click changes the FIFO value and writes the cache
// value back as it was.
TEST_F(PerformanceTest, OkStoresWhatWasReadOrReset) {
  struct Case {
    const char* fifo;
    const char* cache;
    bool useDefault;
    int32_t answer;
    const char* fifoStored;
    const char* cacheStored;
  };
  const Case cases[] = {
      {"1", "0", true, IDYES, "0", "0"},  // Default: both 0, and a restart
      {"0", "1", false, IDNO, "1", "1"},  // one click: the cache control as read
      {"1", "1", true, IDNO, "0", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fifo << c.cache << c.useDefault);
    // The fixture is shared by all cases and the exits add up, so they are cleared here; the boxes
    // aren't, which is why the last one is taken below.
    f.ui.exits.clear();
    Open(c.fifo, c.cache, false);
    if (c.useDefault)
      SendDialog(dialog, test::Command(IDC_PERFORMANCE_DEFAULT));
    else
      Click(IDC_PERFORMANCE_PCI_RETRIES);
    // The answer has to be ready before OK, because the question is asked while that command is
    // being handled.
    f.ui.Answer(c.answer);
    f.trace.events.clear();
    SendDialog(dialog, test::Command(IDC_PERFORMANCE_OK));
    const std::string path = DriverKeyPath(kHw);
    // Two writes and the question make three events; Yes adds the restart as the fourth. The
    // writes come first, so answering No keeps the new values.
    ASSERT_EQ(f.trace.events.size(), c.answer == IDYES ? 4u : 3u);
    if (c.answer == IDYES) {
      EXPECT_EQ(f.trace.events[3], "exit windows");
    }
    EXPECT_EQ(f.trace.events[0], "set " + path + "|EnableFIFOWaits=" + c.fifoStored);
    EXPECT_EQ(f.trace.events[1], "set " + path + "|DisableCacheControl=" + c.cacheStored);
    EXPECT_EQ(f.trace.events[2],
              "box You must restart your computer before the new settings will take effect.\n\n"
              "Do you want to restart your conputer now?");
    const fake::ShownBox& box = f.ui.boxes.back();
    EXPECT_EQ(box.caption, "System Settings Change");
    EXPECT_EQ(box.style, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(box.owner, nullptr);
    EXPECT_EQ(f.ui.exits, c.answer == IDYES ? std::vector<uint32_t>{EWX_REBOOT}
                                            : std::vector<uint32_t>{});
  }
}

TEST_F(PerformanceTest, FullScreen3DOverrideTakesEffectAtOnce) {
  Open(nullptr, nullptr, false);
  // Opening the dialog only reads: the key doesn't exist until the first click needs it.
  EXPECT_FALSE(f.registry.HasKey(RegRoot::LocalMachine,
                                 DriverKeyPath(DriverKeyKind::CurrentRefreshRates)));
  Click(IDC_PERFORMANCE_3D_AT_60);
  EXPECT_TRUE(Has3dOverride());  // the key is created for it
  EXPECT_TRUE(Checked(IDC_PERFORMANCE_3D_AT_60, kDialog));
  Click(IDC_PERFORMANCE_3D_AT_60);
  EXPECT_FALSE(Has3dOverride());
  EXPECT_FALSE(Checked(IDC_PERFORMANCE_3D_AT_60, kDialog));
  Click(IDC_PERFORMANCE_3D_AT_60);
  SendDialog(dialog, test::Command(IDC_PERFORMANCE_CANCEL));  // the change stays
  EXPECT_TRUE(Has3dOverride());
  // Default removes the override at once as well, without waiting for OK.
  SendDialog(dialog, test::Command(IDC_PERFORMANCE_DEFAULT));
  EXPECT_FALSE(Has3dOverride());
  EXPECT_FALSE(Checked(IDC_PERFORMANCE_3D_AT_60, kDialog));
}

// With writes refused, the click ticks the box but nothing is stored, so the dialog has to set the
// box back from the registry. Otherwise the next click would flip it to off and ask for the wrong
// change.
TEST_F(PerformanceTest, TheBoxShowsWhatWasStored) {
  Open(nullptr, nullptr, false);
  f.registry.refuseWrites = true;
  Click(IDC_PERFORMANCE_3D_AT_60);
  EXPECT_FALSE(Has3dOverride());
  EXPECT_FALSE(Checked(IDC_PERFORMANCE_3D_AT_60, kDialog));
  f.registry.refuseWrites = false;
  Click(IDC_PERFORMANCE_3D_AT_60);  // the next click still means "on"
  EXPECT_TRUE(Has3dOverride());
  EXPECT_TRUE(Checked(IDC_PERFORMANCE_3D_AT_60, kDialog));
}

}  // namespace
}  // namespace kz::cpl
