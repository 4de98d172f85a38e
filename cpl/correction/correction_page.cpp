/*
 * One class serves the desktop gamma page and the video chroma page, told apart by which_. Its
 * handlers change settings, levels or curve lines held by the module, refresh the controls and
 * rewrite the palette at once, before anything is saved. Levels reach the palette through
 * ApplyLevels; curve edits mostly just invalidate the page, and OnPaint then applies the curve.
 * Reinitialise must run before levels are used, because it picks the palette table that selects
 * them. OnApply saves, and OnReset reloads the saved state and writes it to the palette again.
 */
#include "cpl/correction/correction_page.h"

#include <algorithm>
#include <limits>

#include "cpl/correction/correction_page_ids.h"
#include "cpl/correction/curve_table.h"
#include "cpl/pages/page_support.h"
#include "cpl/strings/string_ids.h"

namespace kz::cpl {
namespace {

// The order is that of the channel numbers: the combo box index is used as the channel, and
// kLineColours follows it too.
constexpr std::string_view kChannelNames[kChannels] = {"Red", "Green", "Blue", "RGB"};
constexpr int32_t kLevelControls[] = {IDC_LEVEL_BRIGHTNESS, IDC_LEVEL_CONTRAST, IDC_LEVEL_SCROLL,
                                      IDC_LEVEL_EDIT, IDC_LEVEL_ZERO};
constexpr int32_t kCurveControls[] = {IDC_CURVE_ON,    IDC_CURVE_OFF,  IDC_CHANNEL,
                                      IDC_CURVE_RESET, IDC_CURVE_UNDO, IDC_CURVE_REDO};
constexpr int32_t kAllControls[] = {
    IDC_CORRECTION_ON, IDC_CORRECTION_OFF, IDC_LEVEL_BRIGHTNESS, IDC_LEVEL_CONTRAST,
    IDC_LEVEL_SCROLL,  IDC_LEVEL_EDIT,     IDC_LEVEL_ZERO,       IDC_CURVE_ON,
    IDC_CURVE_OFF,     IDC_CHANNEL,        IDC_CURVE_RESET,      IDC_CURVE_UNDO,
    IDC_CURVE_REDO,    IDC_PROBE};
constexpr int32_t kLineStep = 1, kPageStep = 10;
constexpr int32_t kHandleSize = 6;
constexpr ColorRef kBlack = 0x000000;
// A ColorRef has red in its lowest byte, so 0x0000FF is red and 0xFF0000 blue.
constexpr ColorRef kLineColours[kChannels] = {0x0000FF, 0x00FF00, 0xFF0000, 0x000000};

// Keeps a channel number outside the range from indexing past the arrays: -1 becomes 0, and
// anything above RGB becomes RGB.
size_t Channel(int32_t channel) {
  return static_cast<size_t>(std::clamp<int32_t>(channel, 0, kChannelRgb));
}

}  // namespace

PageKind CorrectionPage::kind() const {
  return which_ == Correction::Gamma ? PageKind::DesktopGamma : PageKind::VideoChroma;
}
CorrectionSettings& CorrectionPage::settings(PageContext& c) {
  return c.module.correction().settings[page()];
}
// Levels belong to the palette table, not to the page. Tables count from 1, so table 2 uses entry
// 1, and a table of 0 is taken as 1.
CorrectionLevels& CorrectionPage::levels(PageContext& c) {
  const int32_t table = std::clamp(settings(c).paletteTable, 1, 2);
  return c.module.correction().levels[static_cast<size_t>(table - 1)];
}
ChannelLines& CorrectionPage::lines(PageContext& c) { return c.module.correction().lines[page()]; }
const CurveBox& CorrectionPage::box(PageContext& c) { return c.module.correction().boxes[page()]; }

// Asked anew on each call, because the screen depth can change while the page is open. At 8 bpp or
// less the palette is left alone.
bool CorrectionPage::Rewrites(PageContext& c) {
  return GetScreenBitsPerPixel(PlatformOf(c).screen) > 8;
}

void CorrectionPage::Reinitialise(PageContext& c) {
  PaletteLibrary& palette = c.module.palette();
  palette.Initialise(GetScreenBitsPerPixel(PlatformOf(c).screen),
                     which_ == Correction::Gamma ? CorrectionSelector::Gamma
                                                 : CorrectionSelector::Chroma);
  // Follows Initialise because the choice depends on the palette's depth. Callers run Fill
  // afterwards, since the level it shows comes from the table chosen here.
  settings(c).paletteTable = PaletteTableFor(which_, palette.bitsPerPixel());
  if (settings(c).paletteTable == 1)
    palette.LoadPrimaryPalette();
  else
    palette.LoadSecondaryPalette();
}

void CorrectionPage::Fill(PageContext& c) {
  const Platform& p = PlatformOf(c);
  DialogControls& controls = p.controls;
  const CorrectionSettings& s = settings(c);
  controls.CheckRadioButton(c.window, IDC_CORRECTION_ON, IDC_CORRECTION_OFF,
                            s.enabled ? IDC_CORRECTION_ON : IDC_CORRECTION_OFF);
  controls.CheckRadioButton(c.window, IDC_LEVEL_BRIGHTNESS, IDC_LEVEL_CONTRAST,
                            s.levelMode ? IDC_LEVEL_CONTRAST : IDC_LEVEL_BRIGHTNESS);
  controls.CheckRadioButton(c.window, IDC_CURVE_ON, IDC_CURVE_OFF,
                            s.curveEnabled ? IDC_CURVE_ON : IDC_CURVE_OFF);
  // Emptied first, as Fill runs again on activation, reset and display change, and the names would
  // otherwise pile up.
  controls.ComboReset(c.window, IDC_CHANNEL);
  for (std::string_view name : kChannelNames) controls.ComboAddString(c.window, IDC_CHANNEL, name);
  controls.ComboSetSelection(c.window, IDC_CHANNEL, static_cast<int32_t>(Channel(s.channel)));
  // The range is set before ShowLevel sets the position, which a scroll bar limits to its range.
  controls.ScrollSetRange(c.window, IDC_LEVEL_SCROLL, -kLevelLimit, kLevelLimit);
  ShowLevel(c);
  EnableControls(c);
  controls.Invalidate(c.window);
}

void CorrectionPage::EnableControls(PageContext& c) {
  const Platform& p = PlatformOf(c);
  const CorrectionSettings& s = settings(c);
  // Everything is enabled first, to undo what OnSetActive disabled at 8 bpp; the calls below then
  // narrow it.
  EnableItems(p, c.window, kAllControls, true);
  EnableItems(p, c.window, kCurveControls, s.enabled != 0);
  // While the curve is on the levels have no say.
  EnableItems(p, c.window, kLevelControls, s.enabled != 0 && !s.curveEnabled);
  p.controls.EnableItem(c.window, IDC_PROBE, which_ == Correction::Gamma);
}

int32_t CorrectionPage::Level(PageContext& c) {
  const CorrectionLevels& l = levels(c);
  const size_t channel = Channel(settings(c).channel);
  const size_t shown = channel == kChannelRgb ? kChannelRed : channel;  // RGB moves all three
  return settings(c).levelMode ? l.contrast[shown] : l.brightness[shown];
}

void CorrectionPage::ShowLevel(PageContext& c) {
  const Platform& p = PlatformOf(c);
  const int32_t level = Level(c);
  p.controls.ScrollSetPosition(c.window, IDC_LEVEL_SCROLL, level);
  // Setting the text raises EN_CHANGE while this call is still running. The flag makes OnCommand
  // ignore it; otherwise the page's own write would count as typing and lead back here through
  // ChangeLevels.
  writingEdit_ = true;
  p.controls.SetItemText(c.window, IDC_LEVEL_EDIT, FormatInt(level));
  writingEdit_ = false;
}

// Sets the chosen channel to `to` when given, otherwise moves it by `step`; RGB does so for all
// three colours. The sum is taken in 64 bits, so it cannot overflow before it is clamped.
void CorrectionPage::ChangeLevels(PageContext& c, int32_t step, std::optional<int32_t> to) {
  CorrectionLevels& l = levels(c);
  auto& set = settings(c).levelMode ? l.contrast : l.brightness;
  const size_t channel = Channel(settings(c).channel);
  const auto changed = [&](int32_t v) {
    const int64_t value = to ? int64_t{*to} : int64_t{v} + step;
    return static_cast<int32_t>(std::clamp<int64_t>(value, -kLevelLimit, kLevelLimit));
  };
  // Each colour is clamped by itself, so a shared step can narrow their distance: red 60 and green
  // 50 with a step of 10 become 64 and 60.
  if (channel == kChannelRgb)
    for (int32_t& v : set) v = changed(v);
  else
    set[channel] = changed(set[channel]);
  ShowLevel(c);
  ApplyLevels(c);
}

void CorrectionPage::ApplyLevels(PageContext& c) {
  if (!Rewrites(c)) return;
  PaletteLibrary& palette = c.module.palette();
  const CorrectionLevels& l = levels(c);
  // The table chosen by Reinitialise decides which ramp is written; both arms must use levels of
  // that same table.
  if (settings(c).paletteTable == 1)
    palette.ApplyPrimaryRamp(RampCurve::Power, l.brightness, l.contrast, palette.workPrimary());
  else
    palette.ApplySecondaryRamp(RampCurve::Power, l.brightness, l.contrast,
                               palette.workSecondary());
}

void CorrectionPage::ApplyCurve(PageContext& c) {
  if (!Rewrites(c)) return;
  PaletteLibrary& palette = c.module.palette();
  const ChannelLines& l = lines(c);
  const int32_t m = palette.largest();
  if (settings(c).paletteTable == 1) {
    PrimaryTable table{};
    // Uses the lines of red, green and blue; the RGB line is not read here. Each curve fills one
    // column of the table, whose rows are the palette entries.
    for (size_t j = 0; j < 3; ++j) {
      const auto curve = PrimaryCurve(l[j], box(c), m);
      for (size_t i = 0; i < table.size(); ++i) table[i][j] = curve[i];
    }
    palette.WritePrimaryPalette(table);
  } else {
    SecondaryTable table{};
    for (size_t j = 0; j < 3; ++j) {
      const auto curve = SecondaryCurve(l[j], box(c), m);
      for (size_t i = 0; i < table.size(); ++i) table[i][j] = curve[i];
    }
    palette.WriteSecondaryPalette(table);
  }
}

bool CorrectionPage::OnInitDialog(PageContext& c, intptr_t) {
  const Platform& p = PlatformOf(c);
  // The settings are loaded before Reinitialise adds the palette table and Fill shows them. The
  // history is cleared so that Undo cannot bring back lines from before the load. Titles and the
  // page window are set at any depth.
  if (Rewrites(c)) {
    LoadCorrectionSettings(c.module.correction(), which_, p, c.module.LanguageCode());
    Reinitialise(c);
    Fill(c);
    editor_.ClearHistory();
  }
  const ControlText texts[] = {
      {IDC_CORRECTION_GROUP,
       which_ == Correction::Gamma ? str::kDesktopGammaTitle : str::kVideoChromaTitle},
      {IDC_CORRECTION_ON, str::kOn},
      {IDC_CORRECTION_OFF, str::kOff}};
  SetControlTexts(p, c.window, texts);
  c.module.SetPageWindow(kind(), c.window);
  return true;
}

bool CorrectionPage::OnSetActive(PageContext& c) {
  const Platform& p = PlatformOf(c);
  p.controls.NotifySheetChanged(c.window);
  if (!Rewrites(c)) {
    const uint16_t title =
        which_ == Correction::Gamma ? str::kDesktopGammaTitle : str::kVideoChromaTitle;
    p.ui.MessageBox(c.window, LoadText(p, str::kNotAvailableAt8Bits), LoadText(p, title),
                    MB_OK | MB_ICONERROR);
    // Returns before SetActivePage, so at this depth the page is not recorded as the active one.
    EnableItems(p, c.window, kAllControls, false);
    return true;
  }
  // Repeated on each activation because both pages share one palette library, and the other page
  // may have left it on its own selector.
  Reinitialise(c);
  Fill(c);
  c.module.SetActivePage(kind());
  return true;
}

bool CorrectionPage::OnApply(PageContext& c) {
  const Platform& p = PlatformOf(c);
  // Saved before the broadcast, so that a window which reads the settings on the message finds the
  // new ones.
  SaveCorrectionSettings(c.module.correction(), which_, p);
  const uint32_t message = c.module.RegisteredMessageId(
      which_ == Correction::Gamma ? RegisteredMessage::GammaChanged
                                  : RegisteredMessage::ChromaChanged);
  // An id of 0 is no registered message, so nothing is sent.
  if (message != 0) p.windows.Broadcast(message, 0, 0, kBroadcastTimeoutMs);
  if (which_ == Correction::Gamma) p.controls.NotifySheetChanged(c.window);
  return true;
}

bool CorrectionPage::OnReset(PageContext& c) {
  LoadCorrectionSettings(c.module.correction(), which_, PlatformOf(c), c.module.LanguageCode());
  Fill(c);
  // Edits went to the palette as they were made, so reloading the settings is not enough: the
  // palette has to be written again from the curve or from the levels.
  if (settings(c).curveEnabled)
    ApplyCurve(c);
  else
    ApplyLevels(c);
  return true;
}

bool CorrectionPage::OnDisplayChange(PageContext& c) {
  // A new depth can call for another palette table, and with it other levels, so both steps are
  // repeated.
  if (Rewrites(c)) {
    Reinitialise(c);
    Fill(c);
  }
  return true;
}

bool CorrectionPage::OnPaint(PageContext& c) {
  Drawing& drawing = PlatformOf(c).drawing;
  // Begun and ended even when there is no curve to draw; without the pair the window would stay
  // invalid and be sent WM_PAINT again and again.
  const DeviceContext dc = drawing.BeginPaint(c.window);
  if (settings(c).curveEnabled && settings(c).enabled) {
    const CurveBox& b = box(c);
    // The right and bottom edges of a Rect are exclusive, so 1 is added to take in the box's last
    // column and row.
    const Rect area{b.x0, b.y0, b.x1 + 1, b.y1 + 1};
    drawing.FrameRect(dc, area, kBlack);
    const size_t channel = Channel(settings(c).channel);
    const CurveLine& line = lines(c)[channel];
    for (Point end : {line.a, line.b}) {
      // A handle is cut off at the box: with the left edge at 10, an end at x = 10 gets a handle
      // from 10 to 13 instead of 7 to 13.
      const Rect handle{std::max(end.x - kHandleSize / 2, area.left),
                        std::max(end.y - kHandleSize / 2, area.top),
                        std::min(end.x + kHandleSize / 2, area.right),
                        std::min(end.y + kHandleSize / 2, area.bottom)};
      drawing.FillRect(dc, handle, kBlack);
    }
    drawing.Line(dc, line.a, line.b, kLineColours[channel]);
    // This is how curve edits reach the palette: handlers invalidate the page and the paint
    // applies the lines. Without it, dragging would change the drawing alone.
    ApplyCurve(c);
  }
  drawing.EndPaint(c.window);
  return true;
}

bool CorrectionPage::OnMouse(PageContext& c, const MouseEvent& event) {
  const CorrectionSettings& s = settings(c);
  // Without a visible curve there is nothing to drag, and the message is left to others.
  if (!s.curveEnabled || !s.enabled) return false;
  const Platform& p = PlatformOf(c);
  const Point at{event.x, event.y};
  switch (event.message) {
    case WM_LBUTTONDOWN:
      // The window's own capture follows the drag, also outside the page.
      if (editor_.Press(at, lines(c), s.channel)) p.windows.SetCapture(c.window);
      return true;
    case WM_MOUSEMOVE:
      // Repaints after a move that changed something. Windows merges pending paints, so a quick
      // drag need not write the palette for each mouse message.
      if (editor_.Move(at, box(c), lines(c), s.channel, s.levelMode))
        p.controls.Invalidate(c.window);
      return true;
    case WM_LBUTTONUP:
      if (editor_.Release(p.ui, s.channel)) {
        p.windows.ReleaseCapture();
        p.controls.Invalidate(c.window);
      }
      return true;
    default:
      return false;
  }
}

bool CorrectionPage::OnScroll(PageContext& c, const ScrollEvent& event) {
  const Platform& p = PlatformOf(c);
  if (p.controls.ControlId(event.control) != IDC_LEVEL_SCROLL) return false;
  switch (event.code) {
    case SB_LINELEFT: ChangeLevels(c, -kLineStep); break;
    case SB_LINERIGHT: ChangeLevels(c, kLineStep); break;
    case SB_PAGELEFT: ChangeLevels(c, -kPageStep); break;
    case SB_PAGERIGHT: ChangeLevels(c, kPageStep); break;
    case SB_LEFT: ChangeLevels(c, 0, -kLevelLimit); break;
    case SB_RIGHT: ChangeLevels(c, 0, kLevelLimit); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
      // Passed as a step from the shown level, which for RGB is red's, so the colours keep their
      // distance: with red 10 and green 20, a thumb at 15 gives 15 and 25.
      ChangeLevels(c, std::clamp(event.position, -kLevelLimit, kLevelLimit) - Level(c));
      break;
    default: return false;
  }
  return true;
}

void CorrectionPage::SwitchOn(PageContext& c, bool on) {
  CorrectionSettings& s = settings(c);
  s.enabled = on ? 1 : 0;
  // Mode 0 turns the correction off; otherwise the mode is the number of the page's palette table.
  c.module.palette().SetCorrectionMode(on ? s.paletteTable : 0);
  c.module.SetCorrectionOn(which_, s.enabled);
  EnableControls(c);
}

void CorrectionPage::AfterHistory(PageContext& c, std::optional<HistoryAction> action) {
  const Platform& p = PlatformOf(c);
  // No action means the history had nothing to undo or redo, so the controls stay as they are.
  if (!action) return;
  // The step may have changed the channel. Selecting it from code raises no CBN_SELCHANGE, so this
  // adds no new history entry.
  p.controls.ComboSetSelection(c.window, IDC_CHANNEL,
                               static_cast<int32_t>(Channel(settings(c).channel)));
  if (*action == HistoryAction::ChannelChange) p.controls.SetFocus(c.window, IDC_CHANNEL);
  if (*action == HistoryAction::Reset) p.controls.SetFocus(c.window, IDC_CURVE_RESET);
  ShowLevel(c);
  p.controls.Invalidate(c.window);
}

bool CorrectionPage::OnCommand(PageContext& c, int32_t id, int32_t code) {
  const Platform& p = PlatformOf(c);
  CorrectionSettings& s = settings(c);
  switch (id) {
    case IDC_CORRECTION_ON:
    case IDC_CORRECTION_OFF:
      SwitchOn(c, id == IDC_CORRECTION_ON);
      return true;
    case IDC_LEVEL_BRIGHTNESS:
    case IDC_LEVEL_CONTRAST:
      s.levelMode = id == IDC_LEVEL_CONTRAST ? 1 : 0;
      ShowLevel(c);
      return true;
    case IDC_CURVE_ON:
    case IDC_CURVE_OFF:
      s.curveEnabled = id == IDC_CURVE_ON ? 1 : 0;
      EnableControls(c);
      // Turning the curve off puts the levels' ramp back here; turning it on needs no call,
      // because the repaint below applies the curve.
      if (!s.curveEnabled) ApplyLevels(c);
      p.controls.Invalidate(c.window);
      return true;
    case IDC_CHANNEL: {
      if (code != CBN_SELCHANGE) return false;
      const int32_t chosen = p.controls.ComboGetSelection(c.window, IDC_CHANNEL);
      // A negative index means that nothing is selected.
      if (chosen < 0 || chosen >= static_cast<int32_t>(kChannels)) return true;
      // Runs before the assignment, while s.channel still names the channel being left.
      if (s.curveEnabled) editor_.ChannelChanged(p.ui, lines(c), s.channel);
      s.channel = chosen;
      ShowLevel(c);
      p.controls.Invalidate(c.window);
      return true;
    }
    case IDC_LEVEL_EDIT: {
      if (code != EN_CHANGE || writingEdit_) return false;
      const std::string typed = p.controls.GetItemText(c.window, IDC_LEVEL_EDIT);
      const std::optional<int32_t> value = ParseInt(typed);
      // Text that is not a number yet, such as a lone minus sign, is left as typed so that the
      // user can finish it.
      if (!value) return true;
      // Kept within -64 to 64; the level written back into the edit.
      ChangeLevels(c, std::clamp(*value, -kLevelLimit, kLevelLimit) - Level(c));
      return true;
    }
    case IDC_LEVEL_ZERO:
      // Uses the absolute form, so with RGB all three colours become 0 and lose their distance.
      ChangeLevels(c, 0, 0);
      return true;
    case IDC_CURVE_RESET:
      editor_.Reset(p.ui, box(c), lines(c), s.channel);
      p.controls.Invalidate(c.window);
      return true;
    case IDC_CURVE_UNDO:
      AfterHistory(c, editor_.Undo(p.ui, lines(c), s.channel));
      return true;
    case IDC_CURVE_REDO:
      AfterHistory(c, editor_.Redo(p.ui, lines(c), s.channel));
      return true;
    case IDC_PROBE:
      if (which_ == Correction::Gamma) Probe(c);
      return true;
    default:
      return false;
  }
}

// Runs its own message loop until a key is pressed. Other windows get their messages as usual, but
// the page gets just its mouse moves and paints, so clicks on it do nothing meanwhile. The key
// that ends the loop is not dispatched.
void CorrectionPage::Probe(PageContext& c) {
  const Platform& p = PlatformOf(c);
  WindowManager& windows = p.windows;
  ShowItemText(p, c.window, IDC_PROBE_PROMPT, str::kPressAnyKey);
  windows.SetCapture(c.window);  // the window's own capture: no system-wide hook
  windows.ShowUpArrowCursor();
  std::optional<Point> shown;
  QueuedMessage message;
  // Stays true when GetMessage fails, which is how the end of the program shows. The quit is then
  // posted again with its exit code, because this loop consumed it and the outer loop must see it
  // too.
  bool quit = true;
  while (windows.GetMessage(message)) {
    if (message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN) {
      quit = false;
      break;
    }
    std::optional<Point> at;
    if (message.window != c.window) {
      windows.DispatchMessage(message);
    } else if (message.message == WM_MOUSEMOVE) {
      at = Point{message.x, message.y};
      windows.DispatchMessage(message);
    } else if (message.message == WM_PAINT) {
      windows.DispatchMessage(message);
    }  // anything else for the page is dropped
    // Windows can send mouse moves without any movement; skipping a repeated point avoids reading
    // the pixel and redrawing for nothing.
    if (at && at != shown) {
      shown = at;
      ShowProbe(c, *at);
    }
  }
  if (quit) windows.PostQuit(static_cast<int32_t>(message.wParam));
  // Reached from both ways out of the loop, so the prompt and the capture never outlast it.
  p.controls.SetItemText(c.window, IDC_PROBE_PROMPT, "");
  windows.ReleaseCapture();
}

void CorrectionPage::ShowProbe(PageContext& c, Point at) {
  const Platform& p = PlatformOf(c);
  DialogControls& controls = p.controls;
  controls.SetItemText(c.window, IDC_PROBE_X, FormatInt(at.x));
  controls.SetItemText(c.window, IDC_PROBE_Y, FormatInt(at.y));
  const ColorRef colour = GetScreenPixel(p.drawing, at.x, at.y);
  // Red is the lowest byte: 0x336699 shows red 153, green 102 and blue 51.
  controls.SetItemText(c.window, IDC_PROBE_RED, FormatInt(static_cast<int32_t>(colour & 0xFF)));
  controls.SetItemText(c.window, IDC_PROBE_GREEN,
                       FormatInt(static_cast<int32_t>(colour >> 8 & 0xFF)));
  controls.SetItemText(c.window, IDC_PROBE_BLUE,
                       FormatInt(static_cast<int32_t>(colour >> 16 & 0xFF)));
  // The swatch near the page's lower left corner, placed from the page's window rectangle and
  // drawn in the page's client coordinates.
  const Rect frame = p.drawing.WindowRect(c.window);
  // The offsets are pixels, so they differ with the font size, which changes the size of the page.
  const bool large = UsesLargeFonts(p.profile);
  const Point corner = p.drawing.ScreenToClient(
      c.window, {frame.left + (large ? 275 : 205), frame.bottom - (large ? 55 : 45)});
  const DeviceContext dc = p.drawing.GetDC(c.window);
  p.drawing.Ellipse(dc, {corner.x, corner.y, corner.x + 40, corner.y + 25}, colour, kBlack);
  p.drawing.ReleaseDC(c.window, dc);
}

}  // namespace kz::cpl
