// The monitor-control page: the rate list, the Apply flow for every answer of its message boxes
// as the exact order of registry writes and escapes, the override check box, the pad, and the
// sheet's Cancel.
#include "cpl/pages/monitor_page.h"

#include <gtest/gtest.h>

#include "cpl/pages/monitor_page_ids.h"
#include "cpl/pages/refresh_rates.h"
#include "page_fixture.h"

namespace kz::cpl {
namespace {

// The box texts are compared character for character inside the traces, spacing and line breaks
// included. This one is shown before the new rate is set when the override box is clear.
const std::string k510 =
    "The new refresh rates will now be used, if your\nscreen becomes distorted after the new "
    "refresh\nrates are set, press 'ESC' to revert back to the\nprevious DISPLAY type.";
// Shown after the new rate is set, on both the plain and the override path; its Cancel answer is
// what starts a revert.
const std::string k511 =
    "The new refresh rates have now been set,\nclick OK if the desktop is displayed properly\nor "
    "CANCEL if your screen is distorted.";
// Takes the place of the first text when the override box is checked. Unlike that one it offers
// Cancel, which stops the change before the driver is told to set the rate.
const std::string k604 =
    "This refresh rate is not recomended by  the monitor's\n manufacturer.  It may damage the "
    "monitor.   Click  OK to set \n the refresh rate or click CANCEL to cancel the setting .  If "
    "your \n screen becomes distored after this refresh rate is set, press \n ESC to revert back "
    "to the previous DISPLAY type.";

// Starts each test at 1024 x 768 with 16 bits, running at 72 Hz, with 72 also stored in the
// registry as the rate a revert goes back to.
class MonitorPageTest : public test::PageTest {
 protected:
  MonitorPageTest() {
    // The answer holds the current rate and then the supported ones, each followed by a zero byte;
    // 255 ends the list. The page therefore offers 60, 72 and 75 at the indexes 0, 1 and 2.
    f.driver.Always("QR", {72, {60, 0, 72, 0, 75, 0, 255, 0}});
    SetDriverValue(DriverKeyKind::CurrentRefreshRates, "1024x768x16", "72");
    // The page fills its list from the module's shared mode, so the mode has to be read again once
    // the answer is scripted.
    module->driver().RefreshDisplayMode();  // as every message of the hidden window does
  }
  // Initialisation comes before activation, as in a real sheet. Activation also marks the sheet as
  // changed, which the counts of sheetChanged in the tests include.
  void Open() {
    EXPECT_EQ(Send(kMonitorPageRow, test::Message(WM_INITDIALOG)), 1);
    EXPECT_EQ(Send(kMonitorPageRow, test::Notify(PSN_SETACTIVE)), 1);
  }
  const fake::FakeControls::Combo& Rates() { return f.controls.combos[{kPage, IDC_MONITOR_RATES}]; }
  // Builds the trace line of a stored rate: the key path, then the mode as width, height and
  // depth, then the value. The tests compare it with other events to pin their order.
  static std::string RateWrite(int rate) {
    return "set " + DriverKeyPath(DriverKeyKind::CurrentRefreshRates) +
           "|1024x768x16=" + std::to_string(rate);
  }
  static std::string OverrideWrite(const char* text) {
    return "set " + DriverKeyPath(DriverKeyKind::OverrideRefreshRates) + "|1024x768x16=" + text;
  }
};

TEST_F(MonitorPageTest, RateListAndTexts) {
  Open();
  const std::vector<std::pair<std::string, uintptr_t>> items = {
      {"60 hz", 60}, {"72 hz", 72}, {"75 hz", 75}};
  EXPECT_EQ(Rates().items, items);
  EXPECT_EQ(Rates().selection, 1);
  EXPECT_EQ(Text(IDC_MONITOR_RESOLUTION), "Current resolution : 1024 x 768");
  EXPECT_EQ(Text(IDC_MONITOR_CENTRING_GROUP), "Screen Centering");
  EXPECT_EQ(Text(IDC_MONITOR_RATE_GROUP), "Refresh Rate Override");
  EXPECT_EQ(Text(IDC_MONITOR_OVERRIDE),
            "Override monitor manufacturer's refresh rates, at your own risk.");
  EXPECT_EQ(module->ActivePage(), PageKind::MonitorControl);
  EXPECT_EQ(module->PageWindow(PageKind::MonitorControl), kPage);
  EXPECT_EQ(f.controls.sheetChanged, std::vector<WindowHandle>{kPage});

  DisplayMode mode;
  // The first 255 ends the list, so the 60 behind it is not offered. 43 is shown as "Interlaced"
  // but keeps 43 as its item data, and the rate 99 matches no entry, which leaves nothing
  // selected.
  mode.rates.entries = {43, 85, 255, 60, 255, 255, 255, 255};
  mode.refreshRate = 99;
  FillRateList(f.platform(), kPage, mode);
  EXPECT_EQ(Rates().items, (std::vector<std::pair<std::string, uintptr_t>>{{"Interlaced", 43},
                                                                            {"85 hz", 85}}));
  EXPECT_EQ(Rates().selection, -1);
  // A list made only of end marks must still empty the combo box, or the entries of the previous
  // mode would stay on offer.
  mode.rates.entries.fill(255);
  FillRateList(f.platform(), kPage, mode);
  EXPECT_TRUE(Rates().items.empty());
}

TEST_F(MonitorPageTest, ApplyFlowForEveryAnswer) {
  struct Case {
    const char* name;
    int32_t select;  // list entry, -1 none
    bool override;
    std::vector<int32_t> answers;
    std::vector<std::string> trace;
    int32_t selectionAfter;
  };
  // The escapes QR and SC close every path of Apply, whether or not a rate was changed; SM appears
  // only where a rate is being put into effect.
  const std::string qr = "escape QR", sc = "escape SC", sm = "escape SM 8";
  // Entry 2 is 75 Hz and entry 0 is 60 Hz. The registry is written before the first box, so a
  // refusal has something to undo. Cancel at 604 comes before SM, so only the stored 72 is put
  // back and the selection stays at 0. Cancel at 511 comes after SM, so 72 is stored, SM is sent
  // again and the selection returns to 1. The 510 box has just an OK button, so even IDCANCEL from
  // it lets the flow go on.
  const Case cases[] = {
      {"same rate", 1, false, {}, {qr, sc}, 1},
      {"no selection", -1, false, {}, {qr, sc}, -1},
      {"510, 511 OK", 2, false, {IDOK, IDOK},
       {RateWrite(75), "box " + k510, sm, "box " + k511, qr, sc}, 2},
      {"510 taken as OK", 2, false, {IDCANCEL, IDOK},
       {RateWrite(75), "box " + k510, sm, "box " + k511, qr, sc}, 2},
      {"510, 511 Cancel", 2, false, {IDOK, IDCANCEL},
       {RateWrite(75), "box " + k510, sm, "box " + k511, RateWrite(72), sm, qr, sc}, 1},
      {"604 Cancel", 0, true, {IDCANCEL}, {RateWrite(60), "box " + k604, RateWrite(72), qr, sc}, 0},
      {"604 OK, 511 OK", 0, true, {IDOK, IDOK},
       {RateWrite(60), "box " + k604, sm, "box " + k511, qr, sc}, 0},
      {"604 OK, 511 Cancel", 0, true, {IDOK, IDCANCEL},
       {RateWrite(60), "box " + k604, sm, "box " + k511, RateWrite(72), sm, qr, sc}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Accepted cases leave 75 or 60 stored, so each case puts 72 back before the page opens;
    // otherwise a revert would write the rate of the case before it.
    SetDriverValue(DriverKeyKind::CurrentRefreshRates, "1024x768x16", "72");
    Open();
    // The choices are made after Open, because opening the page fills these controls again.
    f.controls.combos[{kPage, IDC_MONITOR_RATES}].selection = c.select;
    f.controls.checks[{kPage, IDC_MONITOR_OVERRIDE}] = c.override;
    for (int32_t answer : c.answers) f.ui.Answer(answer);
    // Opening may write events of its own; the trace must hold those of Apply alone.
    f.trace.events.clear();
    f.ui.boxes.clear();
    EXPECT_EQ(Send(kMonitorPageRow, test::Notify(PSN_APPLY)), 1);
    EXPECT_EQ(f.trace.events, c.trace);
    EXPECT_EQ(Rates().selection, c.selectionAfter);
    for (const fake::ShownBox& box : f.ui.boxes) {
      EXPECT_EQ(box.owner, kPage);
      EXPECT_EQ(box.caption, "Monitor Control");
      const uint32_t buttons = box.text == k510 ? MB_OK : MB_OKCANCEL;
      EXPECT_EQ(box.style, buttons | MB_ICONINFORMATION);
    }
  }
}

TEST_F(MonitorPageTest, RevertWithoutAStoredRateStoresNoRate) {
  // No rate stored for the mode: a revert deletes the new one rather than storing "0" (which
  // would have the driver set 0 Hz). Where the mode already runs the new rate, it is set again.
  const std::string qr = "escape QR", sc = "escape SC", sm = "escape SM 8";
  const std::string deleted =
      "delete " + DriverKeyPath(DriverKeyKind::CurrentRefreshRates) + "|1024x768x16";
  struct Case {
    const char* name;
    bool override;
    std::vector<int32_t> answers;
    std::vector<std::string> trace;
  };
  // Both cases choose 75 Hz. Cancel at 604 only deletes the new value, since the driver has not
  // been told of it; Cancel at 511 deletes it and sends SM again.
  const Case cases[] = {
      {"604 Cancel", true, {IDCANCEL}, {RateWrite(75), "box " + k604, deleted, qr, sc}},
      {"511 Cancel", false, {IDOK, IDCANCEL},
       {RateWrite(75), "box " + k510, sm, "box " + k511, deleted, sm, qr, sc}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The value is removed before Open in each case, so the page finds no earlier rate to keep for
    // the revert.
    DeleteDriverValue(f.registry, DriverKeyKind::CurrentRefreshRates, "1024x768x16");
    Open();
    f.controls.combos[{kPage, IDC_MONITOR_RATES}].selection = 2;
    f.controls.checks[{kPage, IDC_MONITOR_OVERRIDE}] = c.override;
    for (int32_t answer : c.answers) f.ui.Answer(answer);
    f.trace.events.clear();
    Send(kMonitorPageRow, test::Notify(PSN_APPLY));
    EXPECT_EQ(f.trace.events, c.trace);
    EXPECT_EQ(DriverValue(DriverKeyKind::CurrentRefreshRates, "1024x768x16"), std::nullopt);
  }
}

TEST_F(MonitorPageTest, OverrideIsWrittenAtOnceAndPutBackByCancel) {
  Open();
  // Queued after Open so that the query made by the check box takes it. The extra 85 makes a
  // fourth entry, which shows that the list was filled again from the new answer.
  f.driver.Queue("QR", {72, {60, 0, 72, 0, 75, 0, 85, 0, 255, 0}});
  f.trace.events.clear();
  f.controls.checks[{kPage, IDC_MONITOR_OVERRIDE}] = true;
  EXPECT_EQ(Send(kMonitorPageRow, test::Command(IDC_MONITOR_OVERRIDE)), 1);
  // The order matters: the override is stored first and the driver is asked afterwards, so its
  // answer can take the new setting into account.
  EXPECT_EQ(f.trace.events, (std::vector<std::string>{OverrideWrite("1"), "escape QR"}));
  EXPECT_EQ(Rates().items.size(), 4u);
  EXPECT_EQ(f.controls.sheetChanged.size(), 2u);  // activation and the command

  f.trace.events.clear();
  EXPECT_EQ(Send(kMonitorPageRow, test::Notify(PSN_RESET)), 1);
  // No override was stored when the page opened, so Cancel writes an empty text to undo the "1".
  EXPECT_EQ(f.trace.events, std::vector<std::string>{OverrideWrite("")});
}

TEST_F(MonitorPageTest, OverrideOfTheModeIsReadAgainAtADisplayChange) {
  SetDriverValue(DriverKeyKind::OverrideRefreshRates, "1024x768x16", "1");
  Open();
  EXPECT_TRUE(Checked(IDC_MONITOR_OVERRIDE));
  f.SetDisplaySettings("800,600", "16");
  // The shared mode must be current before the page hears of the change, as the page takes the
  // resolution and the registry name from it.
  module->driver().RefreshDisplayMode();
  Send(kMonitorPageRow, test::Message(WM_DISPLAYCHANGE));
  EXPECT_FALSE(Checked(IDC_MONITOR_OVERRIDE));
  EXPECT_EQ(Text(IDC_MONITOR_RESOLUTION), "Current resolution : 800 x 600");
  f.trace.events.clear();
  f.ports.log.clear();
  Send(kMonitorPageRow, test::Notify(PSN_RESET));
  // Cancel works on the mode in force now, 800x600x16, and leaves the "1" stored for 1024x768x16
  // alone.
  EXPECT_EQ(f.trace.events, (std::vector<std::string>{
                                "set " + DriverKeyPath(DriverKeyKind::OverrideRefreshRates) +
                                "|800x600x16="}));
  EXPECT_TRUE(f.ports.log.empty());  // the mode changed: the CRTC is left alone
}

TEST_F(MonitorPageTest, PadNudgesAndApplyStoresTheCentring) {
  Open();
  f.ports.crtc[0x04] = 0x54;
  f.ports.crtc[0x05] = 0x80;
  f.drawing.controls[{kPage, IDC_MONITOR_PAD}] = {10, 10};
  f.drawing.AddBitmap(241, 2, 2, 0);
  // The pad's corner is at (10, 10), so the cursor lies at (0, 52) within it. Drawing the pad
  // pressed turns that point into a direction, which the next command uses.
  f.drawing.cursor = {10, 62};
  EXPECT_EQ(Send(kMonitorPageRow, test::DrawPad(IDC_MONITOR_PAD, true)), 1);
  EXPECT_EQ(f.drawing.loaded, std::vector<uint16_t>{241});
  Send(kMonitorPageRow, test::Command(IDC_MONITOR_PAD));
  // One nudge adds one to both horizontal retrace registers: 0x54 becomes 0x55, and 0x80 becomes
  // 0x81, as the stored text below shows.
  EXPECT_EQ(f.ports.crtc[0x04], 0x55);
  Send(kMonitorPageRow, test::Command(IDC_MONITOR_PAD));  // the state was used: no nudge
  EXPECT_EQ(f.ports.crtc[0x04], 0x55);
  Send(kMonitorPageRow, test::Notify(PSN_APPLY));
  // The value name adds the refresh rate to the mode, so each rate has its own centring. The text
  // lists five register values in hexadecimal, the two nudged ones first and the three zeros after
  // them.
  EXPECT_EQ(DriverValue(DriverKeyKind::ScreenCentering, "1024x768x16x72"), "55,81,00,00,00");
  EXPECT_EQ(f.driver.Commands().back(), "SC");
}

TEST_F(MonitorPageTest, HelpAndOtherMessages) {
  Open();
  Send(kMonitorPageRow, test::Command(IDC_MONITOR_HELP));
  ASSERT_EQ(f.ui.help.size(), 1u);
  EXPECT_EQ(f.ui.help[0].file, "QVRX.hlp");
  EXPECT_EQ(Send(kMonitorPageRow, test::Notify(PSN_KILLACTIVE)), 1);
  EXPECT_EQ(Send(kMonitorPageRow, test::Message(WM_DESTROY)), 1);
  EXPECT_EQ(Send(kMonitorPageRow, test::Message(WM_PAINT)), 1);
  // Even with nothing to draw, painting has to be begun and ended, since BeginPaint is what clears
  // the update region.
  EXPECT_EQ(f.drawing.calls, (std::vector<std::string>{"BeginPaint", "EndPaint"}));
  EXPECT_EQ(Send(kMonitorPageRow, test::DrawPad(1219, false)), 0);
}

}  // namespace
}  // namespace kz::cpl
