// The virtual-desktop and hardware-acceleration pages, the cursor-colour and generic dialogs,
// the monitor description and the palette dumps.
#include <gtest/gtest.h>

#include "cpl/pages/acceleration_page.h"
#include "cpl/pages/desktop_pages_ids.h"
#include "cpl/pages/further_dialogs.h"
#include "cpl/pages/monitor_description.h"
#include "cpl/pages/virtual_desktop_page.h"
#include "cpl/palette/palette_dump.h"
#include "page_fixture.h"

namespace kz::cpl {
namespace {

// Positions in the module's row of pages, passed to Send and PageHandlerAt. Page() casts the
// handler of row 4 without a check, so these numbers have to follow any reordering of the pages.
constexpr size_t kVirtualRow = 4, kAccelerationRow = 5;

class DesktopPagesTest : public test::PageTest {
 protected:
  // The refresh is part of the step: the registry text alone would leave the driver with the mode
  // it read earlier. Modes are spelled with a comma here, while the profile names use an x.
  void Mode(const char* resolution) {
    f.SetDisplaySettings(resolution, "16");
    module->driver().RefreshDisplayMode();
  }
  void Stored(const char* name) {
    f.profile.Set(ProfileFile::DriverIni, "Veloran", "VisibleResolution", name);
  }
  // The last write as "section|key=value". "none" means that nothing was written at all, which
  // differs from a write whose value is blank, "Veloran|VisibleResolution=".
  std::string Written() { return f.profile.writes.empty() ? "none" : f.profile.writes.back(); }
  VirtualDesktopPage& Page() {
    return static_cast<VirtualDesktopPage&>(module->PageHandlerAt(kVirtualRow));
  }
  const fake::FakeControls::Trackbar& Bar() {
    return f.controls.trackbars[{kPage, IDC_VIRTUAL_TRACKBAR}];
  }
  // The message carries only TB_THUMBTRACK and no position, so the page has to ask the control
  // where the thumb is. That is why the position is stored before the message goes out.
  void MoveTrackbar(int32_t to) {
    f.controls.trackbars[{kPage, IDC_VIRTUAL_TRACKBAR}].position = to;
    Send(kVirtualRow, test::Message(WM_HSCROLL, TB_THUMBTRACK, IDC_VIRTUAL_TRACKBAR));
  }
};

// 640x480 is the lowest step, so nothing smaller can be shown inside it. The stored 800x600 is
// passed over, both controls are disabled, and applying writes a blank value instead of leaving
// the old name in place.
TEST_F(DesktopPagesTest, VirtualDesktopInTheSmallestModeIsOff) {
  Mode("640,480");
  Stored("800x600");
  Send(kVirtualRow, test::Message(WM_INITDIALOG));
  // The extra parentheses keep the comma inside the braces from splitting the macro's argument in
  // two.
  EXPECT_FALSE((f.controls.enabled[{kPage, IDC_VIRTUAL_ENABLE}]));
  EXPECT_FALSE((f.controls.enabled[{kPage, IDC_VIRTUAL_TRACKBAR}]));
  EXPECT_EQ(Text(IDC_VIRTUAL_ENABLE), "Virtual Desktop");
  EXPECT_EQ(module->PageWindow(PageKind::VirtualDesktop), kPage);
  Send(kVirtualRow, test::Notify(PSN_APPLY));
  EXPECT_EQ(Written(), "Veloran|VisibleResolution=");
}

// Trackbar positions count the resolutions from 640x480 at 0. A 1024x768 mode therefore gives the
// range 0 to 2, and the stored 800x600 sits at 1.
TEST_F(DesktopPagesTest, VirtualDesktopChoosesUpToTheMode) {
  Mode("1024,768");
  Stored("800X600");  // read without regard to case
  Send(kVirtualRow, test::Message(WM_INITDIALOG));
  EXPECT_TRUE(Checked(IDC_VIRTUAL_ENABLE));
  EXPECT_EQ(Bar().min, 0);
  EXPECT_EQ(Bar().max, 2);
  EXPECT_EQ(Bar().position, 1);
  EXPECT_EQ(Text(IDC_VIRTUAL_TEXT), "Virtual Resolution : 800x600");
  MoveTrackbar(2);
  EXPECT_EQ(Text(IDC_VIRTUAL_TEXT), "Virtual Resolution : 1024x768");
  Send(kVirtualRow, test::Notify(PSN_SETACTIVE));
  EXPECT_EQ(module->ActivePage(), PageKind::VirtualDesktop);
  Send(kVirtualRow, test::Notify(PSN_APPLY));
  EXPECT_EQ(Written(), "Veloran|VisibleResolution=1024x768");
  // Reset undoes an apply that has already been written: the profile goes from 1024x768 back to
  // the first choice. The name comes out with a small x although 800X600 was stored, so it is not
  // the stored text handed back.
  Send(kVirtualRow, test::Notify(PSN_RESET));
  EXPECT_EQ(Written(), "Veloran|VisibleResolution=800x600");  // the one read at creation

  // A smaller mode takes the choice down with it and switches the desktop off.
  Mode("800,600");
  // No WM_DISPLAYCHANGE has been sent yet, so the apply itself has to take the new mode into
  // account. The choice is 1, for 800x600, but with the desktop switched off the value written is
  // blank.
  Send(kVirtualRow, test::Notify(PSN_APPLY));
  EXPECT_EQ(Page().current(), 1);
  EXPECT_FALSE(Page().enabled());
  EXPECT_EQ(Written(), "Veloran|VisibleResolution=");
  Send(kVirtualRow, test::Message(WM_DISPLAYCHANGE));  // not enabled: no choice any more
  EXPECT_EQ(Page().current(), -1);
  EXPECT_EQ(Bar().position, 1);
}

// A stored name that matches no known resolution counts as no choice. The trackbar then rests on
// the mode's own step, 4 for 1280x1024, and a reset writes a blank value, not the unknown name.
TEST_F(DesktopPagesTest, VirtualDesktopWithNothingStored) {
  Mode("1280,1024");
  Stored("999x999");
  Send(kVirtualRow, test::Message(WM_INITDIALOG));
  EXPECT_FALSE(Checked(IDC_VIRTUAL_ENABLE));
  EXPECT_EQ(Bar().position, 4);
  Send(kVirtualRow, test::Notify(PSN_RESET));
  EXPECT_EQ(Written(), "Veloran|VisibleResolution=");
  // Switched on without a choice: the trackbar's position is the choice.
  f.controls.checks[{kPage, IDC_VIRTUAL_ENABLE}] = true;
  // The command brings only the control's id, so the check mark has to be in place before it is
  // sent.
  Send(kVirtualRow, test::Command(IDC_VIRTUAL_ENABLE));
  EXPECT_EQ(Page().current(), 4);
  EXPECT_TRUE((f.controls.enabled[{kPage, IDC_VIRTUAL_TRACKBAR}]));
  Send(kVirtualRow, test::Notify(PSN_APPLY));
  EXPECT_EQ(Written(), "Veloran|VisibleResolution=1280x1024");
}

TEST_F(DesktopPagesTest, VirtualDesktopPreviewShowsThePartTheScreenShows) {
  Mode("1024,768");
  Stored("800x600");
  Send(kVirtualRow, test::Message(WM_INITDIALOG));
  f.drawing.controls[{kPage, IDC_VIRTUAL_SCREEN}] = {10, 10};
  // A 4 x 4 desktop: every pixel its own colour.
  PixelImage desktop{4, 4, {}};
  // Starting at i + 1 keeps pixel 0 from being zero, so a zero on the surface cannot pass for a
  // copied pixel.
  for (ColorRef i = 0; i < 16; ++i) desktop.pixels.push_back(0x010101 * (i + 1));
  f.drawing.bitmaps[IDB_VIRTUAL_DESKTOP] = desktop;
  Send(kVirtualRow, test::Message(WM_PAINT));
  // 800 of 1024: the top-left 3 x 3 pixels over 4 x 4, at (7, 7) inside the control.
  const PixelImage& s = f.drawing.Surface(kPage);
  // Pixels are stored row by row. The control stands at (10, 10) and the picture 7 further in, so
  // its 4 x 4 area covers 17 to 20 on both axes.
  const auto at = [&](int x, int y) { return s.pixels[size_t(y * s.width + x)]; };
  EXPECT_EQ(at(17, 17), desktop.pixels[0]);
  // 4 * 800 / 1024 is 3.125, cut to 3 source pixels. The last target column, 3, maps to 3 * 3 / 4
  // = 2, so (20, 20) shows row 2, column 2 of the desktop and (20, 17) shows row 0, column 2.
  EXPECT_EQ(at(20, 20), desktop.pixels[2 * 4 + 2]);
  EXPECT_EQ(at(20, 17), desktop.pixels[2]);
  EXPECT_EQ(f.drawing.openContexts, 0);
}

TEST_F(DesktopPagesTest, AccelerationSwitches) {
  const std::string key = DriverKeyPath(DriverKeyKind::HwAcceleration);
  SetDriverValue(DriverKeyKind::HwAcceleration, "DisCdCd", "1");
  SetDriverValue(DriverKeyKind::HwAcceleration, "DisBrimlow", "1");
  SetDriverValue(DriverKeyKind::HwAcceleration, "DisPolyLine", "yes");  // unreadable: 0
  Send(kAccelerationRow, test::Message(WM_INITDIALOG));
  EXPECT_EQ(Text(IDC_ACCELERATION_GROUP), "Hardware Acceleration");
  // The two spaces before "combine" belong to the expected text.
  EXPECT_EQ(Text(IDC_DISABLE_WRITE_COMBINE), "Disable write  combine");
  EXPECT_TRUE(Checked(IDC_DISABLE_CD_CD));
  EXPECT_TRUE(Checked(IDC_DISABLE_BRIMLOW));
  EXPECT_FALSE(Checked(IDC_DISABLE_POLY_LINE));
  EXPECT_FALSE(Checked(IDC_DISABLE_BLT_PORT));
  Send(kAccelerationRow, test::Notify(PSN_SETACTIVE));
  EXPECT_EQ(module->ActivePage(), PageKind::HardwareAcceleration);
  // Unlike the virtual-desktop page, this one does not register its window on WM_INITDIALOG, so
  // whoever asks the module for it gets null.
  EXPECT_EQ(module->PageWindow(PageKind::HardwareAcceleration), nullptr);  // never set
  f.controls.checks[{kPage, IDC_DISABLE_CD_CD}] = false;
  f.controls.checks[{kPage, IDC_DISABLE_SCAN_FILL}] = true;
  // Drops the events of loading, so that the comparison below sees only what the apply writes.
  f.trace.events.clear();
  Send(kAccelerationRow, test::Notify(PSN_APPLY));
  // The order in which the apply writes the values. All thirteen are written, changed or not, and
  // the comparison of the whole list also rules out additional events.
  const char* names[] = {"DisableBltPort", "DisCdCd",     "DisCmCd",     "DisCdCm",
                         "DisCd1m",        "Dis1mCd",     "DisPolyLine", "DisScanFill",
                         "DisScanline",    "DisInitScanline", "DisBuildString",
                         "DisWriteCombine", "DisBrimlow"};
  // DisCdCd was cleared and DisScanFill, at index 7, was set by hand; DisBrimlow, at index 12,
  // keeps its loaded 1. The unreadable DisPolyLine is replaced by a plain 0.
  const char* values[] = {"0", "0", "0", "0", "0", "0", "0", "1", "0", "0", "0", "0", "1"};
  std::vector<std::string> expected;
  for (size_t i = 0; i < 13; ++i)
    expected.push_back("set " + key + "|" + names[i] + "=" + values[i]);
  EXPECT_EQ(f.trace.events, expected);
}

TEST_F(DesktopPagesTest, CursorColourScrollBars) {
  CursorColourDialog dialog;
  SendDialog(dialog, test::Message(WM_INITDIALOG));
  ASSERT_EQ(f.controls.createdScrollBars.size(), 3u);
  // The bar's id is also its index into values(), and the bars are 50 apart: y is 99, 149 and 199.
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(f.controls.createdScrollBars[size_t(i)],
              (fake::FakeControls::CreatedScrollBar{kDialog, i, 80, 99 + 50 * i, 200, 20}));
    EXPECT_EQ((f.controls.scrollBars[{kDialog, i}].max), 255);
    EXPECT_EQ((f.controls.scrollBars[{kDialog, i}].position), 200);
  }
  struct Step {
    int32_t bar, code, position, value;
  };
  // SB_PAGELEFT adds 15 and SB_PAGERIGHT takes 15 away, while SB_LINELEFT takes away 1. Results
  // stay within 0 to 255: 245 + 15 stops at 255 and 2 - 15 stops at 0. The position field matters
  // only for the two thumb codes, which set the value directly.
  const Step steps[] = {{0, SB_PAGELEFT, 0, 215}, {0, SB_PAGELEFT, 0, 230},
                        {0, SB_PAGELEFT, 0, 245}, {0, SB_PAGELEFT, 0, 255},
                        {0, SB_LINERIGHT, 0, 255}, {1, SB_PAGERIGHT, 0, 185},
                        {1, SB_THUMBTRACK, 3, 3},  {1, SB_LINELEFT, 0, 2},
                        {1, SB_PAGERIGHT, 0, 0},   {2, SB_THUMBPOSITION, 77, 77}};
  for (const Step& s : steps) {
    // WM_HSCROLL packs the thumb position into the high word of wParam and the scroll code into
    // the low word. The steps build on each other, so their order matters.
    EXPECT_EQ(SendDialog(dialog, test::Message(WM_HSCROLL,
                                               uintptr_t(uint16_t(s.position)) << 16 | s.code,
                                               s.bar)),
              1);
    EXPECT_EQ(dialog.values()[size_t(s.bar)], s.value) << s.bar << " " << s.code;
    EXPECT_EQ((f.controls.scrollBars[{kDialog, s.bar}].position), s.value);
  }
  EXPECT_EQ(SendDialog(dialog, test::Message(WM_HSCROLL, SB_LINELEFT, 3)), 0);  // no such bar
  SendDialog(dialog, test::Message(WM_CLOSE));
  EXPECT_EQ(f.controls.ended.back(), std::make_pair(kDialog, intptr_t{IDCANCEL}));

  GenericDialog generic;
  EXPECT_EQ(SendDialog(generic, test::Command(IDOK)), 1);
  EXPECT_EQ(f.controls.ended.back(), std::make_pair(kDialog, intptr_t{IDOK}));
  // Without this the IDOK left by the button would satisfy the check after WM_CLOSE. This dialog
  // closes with IDOK, the cursor-colour dialog with IDCANCEL.
  f.controls.ended.clear();
  SendDialog(generic, test::Message(WM_CLOSE));
  EXPECT_EQ(f.controls.ended.back(), std::make_pair(kDialog, intptr_t{IDOK}));
}

TEST_F(DesktopPagesTest, MonitorDescription) {
  EXPECT_EQ(ReadMonitorDescription(f.platform()).device, "Unknown device.");
  f.registry.SetText(RegRoot::LocalMachine, std::string(kMonitorKey), "DeviceDesc", "Plug");
  f.registry.SetText(RegRoot::LocalMachine, std::string(kMonitorKey), "Mfg", "Maker");
  const MonitorDescription d = ReadMonitorDescription(f.platform());
  EXPECT_EQ(d.device, "Plug");
  EXPECT_EQ(d.manufacturer, "Maker");
  // A text that does not fit is not cut short; it is treated like a missing one and the default
  // takes its place.
  f.registry.SetText(RegRoot::LocalMachine, std::string(kMonitorKey), "DeviceDesc",
                     std::string(80, 'x'));  // no room for its terminator
  EXPECT_EQ(ReadMonitorDescription(f.platform()).device, "Unknown device.");
  // Covers the reads that fell back to the default as well: they too must close whatever key they
  // opened.
  EXPECT_EQ(f.registry.OpenHandles(), 0u);
}

TEST_F(DesktopPagesTest, PaletteDumps) {
  f.ports.WithPaletteHardware();
  f.ports.logAccesses = false;
  // Red repeats the index, so each printed line can be matched to its entry.
  for (size_t i = 0; i < 256; ++i) f.ports.primary[i] = {uint8_t(i), 0xFF, 7};
  PaletteLibrary& palette = module->palette();
  palette.Initialise(32, CorrectionSelector::Gamma);
  const auto primary = PrimaryPaletteDump(palette);
  ASSERT_TRUE(primary);
  EXPECT_TRUE(primary->starts_with("Korvane Semiconductor\nDUMP of Primary Palette...\n\n"
                                   "Pixel Depth = 32\nColor Index Range = 0 to 255\n"
                                   "ENTRY -> RED  GREEN BLUE\n   0  ->    0  255    7\n"));
  EXPECT_TRUE(primary->ends_with(" 255  ->  255  255    7\n"));
  // Six line ends belong to the heading, counting the blank line after the title, and one to each
  // entry.
  EXPECT_EQ(std::count(primary->begin(), primary->end(), '\n'), 6 + 256);
  palette.Initialise(8, CorrectionSelector::Gamma);
  const auto masked = PrimaryPaletteDump(palette);
  EXPECT_NE(masked->find("Color Index Range = 0 to 64\n"), std::string::npos);
  // At 8 bits the components are masked with 63 as well: 255 becomes 63, and 7 stays as it is.
  EXPECT_NE(masked->find(" 200  ->    8   63    7\n"), std::string::npos);  // 200 & 63
  const auto secondary = SecondaryPaletteDump(palette);
  EXPECT_EQ(std::count(secondary->begin(), secondary->end(), '\n'), 6 + 32);
  EXPECT_TRUE(WritePaletteDump(f.files, "C:\\dump.txt", secondary));
  EXPECT_EQ(f.files.written["C:\\dump.txt"], *secondary);
  f.ports.dacAnswers = false;
  // The same file store has just accepted a dump, so the failure comes from the palette: with the
  // DAC silent there is no dump to write.
  EXPECT_FALSE(WritePaletteDump(f.files, "C:\\none.txt", PrimaryPaletteDump(palette)));
}

}  // namespace
}  // namespace kz::cpl
