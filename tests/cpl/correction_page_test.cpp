// The desktop-gamma and video-chroma pages: their settings in the registry, the history, the
// curve tables against the definitions, drags and undo and redo against the palette read back
// from the controller, the levels, Apply, Cancel, the 8-bit refusal and the pixel probe.
#include "cpl/correction/correction_page.h"

#include <gtest/gtest.h>

#include <cmath>

#include "cpl/correction/correction_page_ids.h"
#include "cpl/correction/curve_table.h"
#include "page_fixture.h"
#include "ramp_reference.h"

namespace kz::cpl {
namespace {

// Runs both correction pages through their messages and compares the palette that reaches the fake
// controller with tables computed separately here: RefPrimary for lines, RefRamp for levels.
// Settings are put in the registry before WM_INITDIALOG, which loads them into the module's
// correction state, where index 0 is gamma and 1 is chroma. Drags, resets and channel changes
// alter that state and push history entries, which undo and redo walk through. Apply writes the
// state back, and Cancel loads it again.
constexpr size_t kGammaRow = 2, kChromaRow = 3;
const std::string kProduct = "Software\\Korvane Semiconductor\\Quillon 95";

// The primary table of a line as the definition builds it (with the edges kept in range).
std::array<int, 256> RefPrimary(const CurveLine& l, const CurveBox& box, int m) {
  std::array<int, 256> e{};
  const int dx = l.b.x - l.a.x;
  // Screen y grows downwards, so a line rising to the right has a positive slope. A vertical line
  // gets slope 0, which avoids dividing by zero.
  const double s = dx ? double(l.a.y - l.b.y) / dx : 0.0;
  // The height of the left end above the bottom edge of the box.
  const int base = box.y1 - l.a.y;
  for (int j = 0; j < 128; ++j) {
    // Each of the 128 columns gives two entries, so heights are doubled. With the left end 20 up
    // and slope 108/128, column 10 gives (8 + 20) * 2 = 56, and entries 20 and 21 become 56 and
    // 57.
    const long v = (long(std::trunc(j * s)) + base) * 2;
    if (v < 0) {
      e[2 * j] = 0, e[2 * j + 1] = 1;
    } else if (v > m) {
      e[2 * j] = e[2 * j + 1] = m;
    } else {
      e[2 * j] = int(v), e[2 * j + 1] = int(std::min<long>(v + 1, m));
      // When two columns give the same value, the earlier pair is flattened so that the table
      // doesn't go up and back down. In the same example columns 0 and 1 both give 40, and entries
      // 0 to 3 read 40, 40, 40, 41 instead of 40, 41, 40, 41.
      if (j > 0 && e[2 * j - 2] == v) e[2 * j - 1] = int(v);
    }
  }
  return e;
}

TEST(CurveTables, AgainstTheDefinition) {
  const CurveBox box = CurveLayout(Correction::Gamma, false, "");
  const CurveLine neutral = NeutralLine(box);
  const auto primary = PrimaryCurve(neutral, box, 255);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(primary[size_t(i)], i);  // the neutral line is identity
  const auto secondary = SecondaryCurve(neutral, box, 255);
  // The 32 entries are spread over the whole range: 8 * k alone would end at 248, and k / 4 adds
  // the 7 that brings entry 31 to 255.
  for (int k = 0; k < 32; ++k) EXPECT_EQ(secondary[size_t(k)], k / 4 + 8 * k);

  // The set includes a falling line, which starts at 128 * 2 = 256 and so is cut to 255, and a
  // vertical one, which uses the slope 0 rule.
  const CurveLine lines[] = {
      {{box.x0, box.y1 - 20}, {box.x1, box.y0}},       {{box.x0, box.y1}, {box.x1, box.y0 + 64}},
      {{box.x0, box.y0}, {box.x1, box.y1}},            {{box.x0, box.y1 - 90}, {box.x1, box.y0}},
      {{box.x0, box.y0 + 3}, {box.x1, box.y0 + 100}},  {{box.x0, box.y1}, {box.x0, box.y0}}};
  for (const CurveLine& l : lines) {
    SCOPED_TRACE(testing::Message() << l.a.y - box.y0 << " " << l.b.y - box.y0);
    const auto p = PrimaryCurve(l, box, 255);
    const auto ref = RefPrimary(l, box, 255);
    for (size_t i = 0; i < 256; ++i) EXPECT_EQ(p[i], ref[i]) << i;
    const auto s = SecondaryCurve(l, box, 255);
    const int dx = l.b.x - l.a.x;
    const double slope = dx ? double(l.a.y - l.b.y) / dx : 0.0;
    for (int k = 0; k < 32; ++k) {
      // The secondary table takes every fourth column of the same line, hence 4 * k.
      const long v = k / 4 + (box.y1 - l.a.y + long(std::trunc(4 * k * slope))) * 2;
      EXPECT_EQ(s[size_t(k)], std::clamp<long>(v, 0, 255)) << k;
    }
  }
}

TEST(History, LimitBeepAndFailures) {
  fake::ScriptedUi ui;
  HistoryStack stack(kUndoLimit);
  // The loop index is stored as ax, so the entries can be told apart once the oldest has been
  // dropped.
  for (int i = 0; i < 51; ++i) PushHistory(ui, stack, {i, 0, 0, 0, 0, HistoryAction::Drag});
  EXPECT_EQ(stack.count(), 50u);
  EXPECT_EQ(stack.oldest()->ax, 1);  // the 51st push dropped the first
  EXPECT_EQ(stack.newest()->ax, 50);
  // Dropping the oldest entry at the limit is silent; only misuse brings up a box.
  EXPECT_TRUE(ui.boxes.empty());
  stack.Push(ui, nullptr);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, "Attempted to push a nonexistent node.");
  EXPECT_EQ(ui.boxes[0].caption, std::nullopt);
  HistoryStack empty;
  EXPECT_EQ(empty.PopNewest(ui), std::nullopt);
  EXPECT_FALSE(empty.DropOldest(ui));
  EXPECT_EQ(ui.boxes.back().text, "Empty queue");

  CurveEditor editor;
  ChannelLines lines{};
  int32_t channel = 0;
  // Undo with no history just beeps, unlike taking from an empty stack directly, which shows a
  // box.
  EXPECT_EQ(editor.Undo(ui, lines, channel), std::nullopt);
  EXPECT_EQ(ui.beeps, 1);
}

class CorrectionPageTest : public test::PageTest {
 protected:
  CorrectionPageTest() {
    f.screen.bitsPerPixel = 32;  // gamma on the primary palette, chroma on the secondary
    f.ports.WithPaletteHardware();
    f.ports.logAccesses = false;
    // The same layout the gamma page uses, so the tests can aim the mouse at line ends by box
    // coordinates.
    box = CurveLayout(Correction::Gamma, false, "");
  }
  void SetProduct(const std::string& name, const std::string& text) {
    f.registry.SetText(RegRoot::LocalMachine, kProduct, name, text);
  }
  std::optional<std::string> Product(const std::string& name) {
    return f.registry.Text(RegRoot::LocalMachine, kProduct, name);
  }
  // Packs the point as mouse messages do, x in the low word and y in the high one. The casts to 16
  // bits keep the sign of a negative coordinate from spilling into the other half.
  intptr_t Mouse(uint32_t message, Point at) {
    return Send(kGammaRow, test::Message(message, 0,
                                         static_cast<intptr_t>(uint16_t(at.y)) << 16 |
                                             uint16_t(at.x)));
  }
  // A whole drag with a stop halfway. It makes one history entry however many moves it contains,
  // and none if the button goes down away from both line ends.
  void Drag(Point from, Point to) {
    Mouse(WM_LBUTTONDOWN, from);
    Mouse(WM_MOUSEMOVE, {from.x, (from.y + to.y) / 2});
    Mouse(WM_MOUSEMOVE, to);
    Mouse(WM_LBUTTONUP, to);
  }
  // A reference to the live state, so a test that needs the lines of a given moment has to copy
  // them.
  const ChannelLines& Lines() { return module->correction().lines[0]; }
  bool Enabled(int32_t id) { return f.controls.enabled[{kPage, id}]; }
  // The primary palette the lines give, from the definition.
  std::array<DacEntry, 256> Expected(const ChannelLines& l) {
    std::array<DacEntry, 256> out{};
    for (size_t j = 0; j < 3; ++j) {
      const auto ref = RefPrimary(l[j], box, 255);
      for (size_t i = 0; i < 256; ++i) out[i][j] = uint8_t(ref[i]);
    }
    return out;
  }
  CurveBox box;
};

// Stored lines are four offsets from the neutral line, x and y of the left end and then of the
// right one. Thus 0 -20 0 0 lifts the left end by 20, and four zeros are the neutral line itself.
TEST_F(CorrectionPageTest, SettingsLoadAndSave) {
  SetProduct("GAMMA_ON/OFF", "1");
  SetProduct("GAMMA_CURVE_ON/OFF", "1");
  SetProduct("GAMMA_Channel", "7");  // past the table of channels: red
  SetProduct("GAMMA_Red_Line", "0 0 0 0");
  SetProduct("GAMMA_Green_Line", "0 -20 0 0");
  SetProduct("GAMMA_Blue_Line", "0 -999 0 999");  // outside the box: brought into it
  SetProduct("GAMMA_PalBrightCtrls", "1 -2 64");
  Send(kGammaRow, test::Message(WM_INITDIALOG));
  const CorrectionState& state = module->correction();
  EXPECT_EQ(state.settings[0].channel, 0);
  EXPECT_EQ(state.settings[0].paletteTable, 1);
  EXPECT_EQ(Lines()[0], NeutralLine(box));
  EXPECT_EQ(Lines()[1], (CurveLine{{box.x0, box.y1 - 20}, {box.x1, box.y0}}));
  EXPECT_EQ(Lines()[2], (CurveLine{{box.x0, box.y0}, {box.x1, box.y1}}));
  EXPECT_EQ(state.levels[0].brightness, (std::array<int32_t, 3>{1, -2, 64}));
  EXPECT_EQ(module->PageWindow(PageKind::DesktopGamma), kPage);
  EXPECT_EQ(Text(IDC_CORRECTION_GROUP), "Desktop Gamma Control");

  // Apply saves the corrected state, not the text that was read: channel 7 comes back as 0, and
  // -999 and 999 as -128 and 128, the height of the box. Contrast, which was never stored, is
  // written as zeros.
  Send(kGammaRow, test::Notify(PSN_APPLY));
  EXPECT_EQ(Product("GAMMA_Green_Line"), "0 -20 0 0");
  EXPECT_EQ(Product("GAMMA_Blue_Line"), "0 -128 0 128");
  EXPECT_EQ(Product("GAMMA_Channel"), "0");
  EXPECT_EQ(Product("GAMMA_PalBrightCtrls"), "1 -2 64");
  EXPECT_EQ(Product("GAMMA_PalContrastCtrls"), "0 0 0");
  // Other windows learn of the change through one broadcast of a registered message, sent with a
  // time limit.
  ASSERT_EQ(f.windows.broadcasts.size(), 1u);
  EXPECT_EQ(f.windows.broadcasts[0].first.message, f.windows.messages.at("QVRX Gamma Changed"));
  EXPECT_EQ(f.windows.broadcasts[0].second, kBroadcastTimeoutMs);

  // Without "ON/OFF" everything of the page is 0.
  CorrectionState fresh;
  f.registry.SetText(RegRoot::LocalMachine, kProduct, "GAMMA_ON/OFF", "x");
  LoadCorrectionSettings(fresh, Correction::Gamma, f.platform(), "");
  EXPECT_EQ(fresh.settings[0].curveEnabled, 0);
  EXPECT_EQ(fresh.levels[0].brightness, (std::array<int32_t, 3>{}));
  // The green line is still stored with its -20 at this point, so getting the neutral line shows
  // that it wasn't read.
  EXPECT_EQ(fresh.lines[0][1], NeutralLine(box));
}

TEST_F(CorrectionPageTest, DragsUndoAndRedoAgainstThePalette) {
  SetProduct("GAMMA_ON/OFF", "1");
  SetProduct("GAMMA_CURVE_ON/OFF", "1");
  Send(kGammaRow, test::Message(WM_INITDIALOG));
  // Copied, because Lines() follows every later change.
  const ChannelLines start = Lines();
  Send(kGammaRow, test::Message(WM_PAINT));
  EXPECT_EQ(f.ports.primary, Expected(start));

  // Contrast mode: the grabbed end alone; brightness mode: the whole line.
  Send(kGammaRow, test::Command(IDC_LEVEL_CONTRAST));
  // The press is 2 right of the end and 3 above it, and still grabs it. The end then takes the
  // pointer's height, y0 + 30, not the 33 travelled, and its x stays fixed.
  Drag({box.x1 + 2, box.y0 - 3}, {box.x1, box.y0 + 30});
  EXPECT_EQ(Lines()[0], (CurveLine{{box.x0, box.y1}, {box.x1, box.y0 + 30}}));
  EXPECT_EQ(f.windows.capture, nullptr);  // released with the button
  Send(kGammaRow, test::Command(IDC_LEVEL_BRIGHTNESS));
  // Both ends move up by the same 10, which takes the right one from y0 + 30 to y0 + 20. The 40 to
  // the side is ignored.
  Drag({box.x0, box.y1}, {box.x0 + 40, box.y1 - 10});
  EXPECT_EQ(Lines()[0], (CurveLine{{box.x0, box.y1 - 10}, {box.x1, box.y0 + 20}}));
  // Even the stop halfway is refused: it would lift the left end by 84 and carry the right one to
  // y0 - 64.
  Drag({box.x0, box.y1 - 10}, {box.x0, box.y0 - 50});  // would leave the box: stays
  EXPECT_EQ(Lines()[0], (CurveLine{{box.x0, box.y1 - 10}, {box.x1, box.y0 + 20}}));
  Drag({box.x0 + 60, box.y0 + 60}, {box.x0, box.y0});  // no end near: nothing grabbed
  const ChannelLines end = Lines();
  Send(kGammaRow, test::Message(WM_PAINT));
  EXPECT_EQ(f.ports.primary, Expected(end));
  EXPECT_EQ(f.ports.dacFaults, 0);

  // Undo of everything gives the start, redo of everything the end (three grabs: the refused
  // move's grab counts as a drag that left the line as it was).
  const size_t steps = 3;
  for (size_t i = 0; i < steps; ++i) Send(kGammaRow, test::Command(IDC_CURVE_UNDO));
  EXPECT_EQ(Lines(), start);
  Send(kGammaRow, test::Message(WM_PAINT));
  EXPECT_EQ(f.ports.primary, Expected(start));
  const int beeps = f.ui.beeps;
  // The history is empty after three steps, so the fourth undo only beeps. Switching between
  // contrast and brightness left no entry of its own.
  Send(kGammaRow, test::Command(IDC_CURVE_UNDO));
  EXPECT_EQ(f.ui.beeps, beeps + 1);
  for (size_t i = 0; i < steps; ++i) Send(kGammaRow, test::Command(IDC_CURVE_REDO));
  EXPECT_EQ(Lines(), end);
  Send(kGammaRow, test::Message(WM_PAINT));
  EXPECT_EQ(f.ports.primary, Expected(end));
}

TEST_F(CorrectionPageTest, RgbCarriesTheThreeAndResetAndChannelChangesUndo) {
  SetProduct("GAMMA_ON/OFF", "1");
  SetProduct("GAMMA_CURVE_ON/OFF", "1");
  Send(kGammaRow, test::Message(WM_INITDIALOG));
  // A combo box has its new selection before it sends the notification, and the page reads it from
  // there.
  f.controls.combos[{kPage, IDC_CHANNEL}].selection = kChannelRgb;
  Send(kGammaRow, test::Command(IDC_CHANNEL, CBN_SELCHANGE));
  Send(kGammaRow, test::Command(IDC_LEVEL_CONTRAST));
  // With RGB selected a single grab moves the same end of all three lines.
  Drag({box.x0, box.y1}, {box.x0, box.y1 - 40});
  for (size_t c = 0; c < kChannels; ++c)
    EXPECT_EQ(Lines()[c].a, (Point{box.x0, box.y1 - 40})) << c;
  Send(kGammaRow, test::Command(IDC_CURVE_RESET));
  for (size_t c = 0; c < kChannels; ++c) EXPECT_EQ(Lines()[c], NeutralLine(box)) << c;
  // One undo brings back all three lines that the reset changed.
  Send(kGammaRow, test::Command(IDC_CURVE_UNDO));  // the reset
  EXPECT_EQ(Lines()[1].a, (Point{box.x0, box.y1 - 40}));
  // Undo moves the focus to the control whose action it took back: the reset button here, the
  // channel list after the last step.
  EXPECT_EQ(f.controls.focus, std::make_pair(kPage, IDC_CURVE_RESET));
  Send(kGammaRow, test::Command(IDC_CURVE_UNDO));  // the drag
  Send(kGammaRow, test::Command(IDC_CURVE_UNDO));  // the channel change: red again
  EXPECT_EQ(module->correction().settings[0].channel, kChannelRed);
  EXPECT_EQ((f.controls.combos[{kPage, IDC_CHANNEL}].selection), kChannelRed);
  EXPECT_EQ(f.controls.focus, std::make_pair(kPage, IDC_CHANNEL));
}

TEST_F(CorrectionPageTest, LevelsRebuildThePaletteFromTheRamps) {
  SetProduct("GAMMA_ON/OFF", "1");
  Send(kGammaRow, test::Message(WM_INITDIALOG));
  // The levels are applied to this table each time, not to the previous result. It is therefore
  // copied before the first move, and every expected ramp below starts from it.
  const PrimaryTable base = module->palette().workPrimary();
  const auto scroll = [&](int32_t code, int32_t position = 0) {
    DialogMessage m = test::Scroll(code, position);
    m.lParam = IDC_LEVEL_SCROLL;  // the fakes' control handle is its id
    return Send(kGammaRow, m);
  };
  scroll(SB_PAGERIGHT);
  scroll(SB_LINERIGHT);
  // A page step is 10 and a line step 1, which makes 11, for the selected red channel alone.
  EXPECT_EQ(module->correction().levels[0].brightness, (std::array<int32_t, 3>{11, 0, 0}));
  EXPECT_EQ(f.ports.primary, test::RefRamp(RampCurve::Power, {11, 0, 0}, {0, 0, 0}, base, 255));
  EXPECT_EQ(Text(IDC_LEVEL_EDIT), "11");
  EXPECT_EQ((f.controls.scrollBars[{kPage, IDC_LEVEL_SCROLL}].position), 11);

  // RGB: all three move by the same step, each kept in range; the contrast mode its own set.
  module->correction().levels[0].brightness = {60, -64, 0};
  f.controls.combos[{kPage, IDC_CHANNEL}].selection = kChannelRgb;
  Send(kGammaRow, test::Command(IDC_CHANNEL, CBN_SELCHANGE));
  scroll(SB_PAGERIGHT);
  // Each channel takes the step of 10 and is limited separately: 60 stops at 64, while -64 and 0
  // become -54 and 10.
  EXPECT_EQ(module->correction().levels[0].brightness, (std::array<int32_t, 3>{64, -54, 10}));
  Send(kGammaRow, test::Command(IDC_LEVEL_CONTRAST));
  // A scroll message carries the position in 16 bits, so -30 travels as 65506 and has to get its
  // sign back. The thumb sets a position and not a step, and so all three channels end up equal.
  scroll(SB_THUMBTRACK, static_cast<int32_t>(uint16_t(-30)));
  EXPECT_EQ(module->correction().levels[0].contrast, (std::array<int32_t, 3>{-30, -30, -30}));
  // The ramp combines both sets: the brightness values from before still count while contrast is
  // being moved.
  EXPECT_EQ(f.ports.primary, test::RefRamp(RampCurve::Power, {64, -54, 10}, {-30, -30, -30},
                                           base, 255));
  // A typed value is kept within -64 to 64 and written back.
  f.controls.texts[{kPage, IDC_LEVEL_EDIT}] = "99";
  Send(kGammaRow, test::Command(IDC_LEVEL_EDIT, EN_CHANGE));
  EXPECT_EQ(Text(IDC_LEVEL_EDIT), "64");
  EXPECT_EQ(module->correction().levels[0].contrast, (std::array<int32_t, 3>{64, 64, 64}));
  Send(kGammaRow, test::Command(IDC_LEVEL_ZERO));
  EXPECT_EQ(module->correction().levels[0].contrast, (std::array<int32_t, 3>{0, 0, 0}));
  scroll(SB_LEFT);
  EXPECT_EQ(module->correction().levels[0].contrast, (std::array<int32_t, 3>{-64, -64, -64}));

  // Cancel loads what is stored and applies it.
  Send(kGammaRow, test::Notify(PSN_RESET));
  EXPECT_EQ(module->correction().levels[0].contrast, (std::array<int32_t, 3>{0, 0, 0}));
  EXPECT_EQ(f.ports.primary, test::RefRamp(RampCurve::Power, {0, 0, 0}, {0, 0, 0}, base, 255));
}

// Switching the page on or off has to change three things together: the mode bits in the
// controller, the module's chroma flag and whether the level controls can be used.
TEST_F(CorrectionPageTest, OnOffSetsTheCorrectionModeAndTheCardsFlag) {
  Send(kChromaRow, test::Message(WM_INITDIALOG));
  Send(kChromaRow, test::Command(IDC_CORRECTION_ON));
  // The mode is held in bits 2 and 3, so mode 2 appears as 8 within the byte.
  EXPECT_EQ((f.ports.ext[0xE0] >> 2) & 3, 2);  // chroma on the secondary table at 32 bits
  EXPECT_EQ(module->ChromaOn(), 1);
  EXPECT_TRUE(Enabled(IDC_LEVEL_SCROLL));
  EXPECT_FALSE(Enabled(IDC_PROBE));  // the gamma page's only
  Send(kChromaRow, test::Command(IDC_CORRECTION_OFF));
  EXPECT_EQ((f.ports.ext[0xE0] >> 2) & 3, 0);
  EXPECT_EQ(module->ChromaOn(), 0);
  EXPECT_FALSE(Enabled(IDC_LEVEL_SCROLL));
  Send(kChromaRow, test::Notify(PSN_SETACTIVE));
  EXPECT_EQ(module->ActivePage(), PageKind::VideoChroma);
  // The chroma page places its curve box 50 lower than the gamma page does.
  EXPECT_EQ(module->correction().boxes[1].y0, box.y0 + 50);
}

// At 8 bits the page explains itself in one box, disables its switch and doesn't become the active
// page.
TEST_F(CorrectionPageTest, NothingAtEightBits) {
  f.screen.bitsPerPixel = 8;
  Send(kGammaRow, test::Message(WM_INITDIALOG));
  Send(kGammaRow, test::Notify(PSN_SETACTIVE));
  ASSERT_EQ(f.ui.boxes.size(), 1u);
  EXPECT_EQ(f.ui.boxes[0].text, "Not available for 4bpp/8bpp.");
  EXPECT_EQ(f.ui.boxes[0].caption, "Desktop Gamma Control");
  EXPECT_FALSE(Enabled(IDC_CORRECTION_ON));
  EXPECT_EQ(f.ports.statusReads, 0);  // the palette untouched
  EXPECT_NE(module->ActivePage(), PageKind::DesktopGamma);
}

TEST_F(CorrectionPageTest, PixelProbe) {
  Send(kGammaRow, test::Message(WM_INITDIALOG));
  const WindowHandle other = reinterpret_cast<WindowHandle>(0x9999);
  // Left, top, right and bottom on the screen. The height of 350 is what puts the swatch below at
  // 350 - 45 = 305.
  f.drawing.windowRects[kPage] = {100, 50, 400, 400};
  // The probe runs its own message loop over this queue: moves over the page are read, and the key
  // press ends it.
  f.windows.queue = {{kPage, WM_MOUSEMOVE, 0, 0, 150, 80},
                     {kPage, WM_COMMAND, 0, 0, 150, 80},  // dropped
                     {other, WM_PAINT, 0, 0, 0, 0},
                     {kPage, WM_MOUSEMOVE, 0, 0, 150, 80},  // same place: nothing new
                     {kPage, WM_KEYDOWN, 0x41, 0, 0, 0},
                     {kPage, WM_MOUSEMOVE, 0, 0, 1, 1}};  // after the end: left queued
  Send(kGammaRow, test::Command(IDC_PROBE));
  EXPECT_EQ(Text(IDC_PROBE_X), "150");
  EXPECT_EQ(Text(IDC_PROBE_Y), "80");
  const ColorRef colour = f.drawing.screen(150, 80);
  // A ColorRef holds red in its low byte and blue in the third.
  EXPECT_EQ(Text(IDC_PROBE_RED), std::to_string(colour & 0xFF));
  EXPECT_EQ(Text(IDC_PROBE_GREEN), std::to_string(colour >> 8 & 0xFF));
  EXPECT_EQ(Text(IDC_PROBE_BLUE), std::to_string(colour >> 16 & 0xFF));
  EXPECT_EQ(Text(IDC_PROBE_PROMPT), "");
  EXPECT_EQ(f.windows.capture, nullptr);
  // Five messages are taken from the queue but only three are passed on, the dropped command being
  // one of those that aren't.
  EXPECT_EQ(f.windows.dispatched.size(), 3u);
  EXPECT_EQ(f.windows.queue.size(), 1u);
  EXPECT_EQ(f.windows.quitsPosted, 0);
  // One swatch, 40 x 25 at (left + 205, bottom - 45) in the page's client coordinates.
  EXPECT_EQ(std::count(f.drawing.calls.begin(), f.drawing.calls.end(),
                       "Ellipse 205,305,245,330 " + std::to_string(colour) + " 0"),
            1);
  EXPECT_EQ(f.drawing.openContexts, 0);
}

}  // namespace
}  // namespace kz::cpl
