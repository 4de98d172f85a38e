/*
 * Builds the form and its controls as real windows from the layout tables, paints them and feeds
 * input to TForm1. RunQraxWindow keeps a FormWindow on its stack and stores its address in the
 * form window, where FormProc finds it again. A button's click or draw request goes to its panel,
 * and PanelProc passes it up until FormProc handles it. Keys are caught in the message loop before
 * they are dispatched. After a click or key, CloseIfDone destroys the window if the form has
 * closed, and the quit message then ends the loop.
 */
#include "tools/joycenter/win32/qrax_window.h"

#include <array>
#include <string>

#include "tools/joycenter/win32/resource_ids.h"

namespace kz::joycenter {

namespace {

constexpr char kFormClass[] = "TForm1";
constexpr char kPanelClass[] = "TPanel";
constexpr int kFirstControlId = 100;  // a control's id: its row in kForm1Controls plus this
constexpr int kGlyphSpacing = 4;      // between a button's glyph and its caption

// Lives in RunQraxWindow for as long as the message loop runs. The window handle turns null on
// WM_DESTROY; controls holds handles by table row, null until made.
struct FormWindow {
  TForm1& form;
  HINSTANCE instance;
  HWND window = nullptr;
  HFONT font = nullptr;
  std::array<HWND, kForm1Controls.size()> controls{};
};

// Null for messages that arrive while CreateWindowExA is still making the form, before the address
// is stored.
FormWindow* StateOf(HWND window) {
  return reinterpret_cast<FormWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

// Inverse of the numbering in CreateControls: identifier 105 gives row 5, BitBtn2. An identifier
// outside the table gives null.
const ControlDef* ControlOf(HWND control) {
  int row = GetDlgCtrlID(control) - kFirstControlId;
  if (row < 0 || row >= int(kForm1Controls.size())) return nullptr;
  return &kForm1Controls[size_t(row)];
}

COLORREF ColourOf(Colour colour) {
  switch (colour) {
    case Colour::Silver: return RGB(0xC0, 0xC0, 0xC0);
    case Colour::ButtonFace: break;
  }
  return GetSysColor(COLOR_BTNFACE);
}

void Fill(HDC dc, const RECT& r, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

// Rings of one pixel: top and left in one colour, bottom and right in the other; the rectangle
// shrinks by the width.
void Frame3D(HDC dc, RECT& r, COLORREF top, COLORREF bottom, int width) {
  for (; width > 0; --width) {
    // The top and left lines stop one pixel short, so the top-right and bottom-left corners take
    // the bottom colour. In a 10 by 10 square the top line covers x 0 to 8 and the right one all
    // of column 9.
    Fill(dc, {r.left, r.top, r.right - 1, r.top + 1}, top);
    Fill(dc, {r.left, r.top, r.left + 1, r.bottom - 1}, top);
    Fill(dc, {r.right - 1, r.top, r.right, r.bottom}, bottom);
    Fill(dc, {r.left, r.bottom - 1, r.right, r.bottom}, bottom);
    InflateRect(&r, -1, -1);
  }
}

void PaintPanel(HWND panel, const ControlDef& control) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(panel, &paint);
  RECT r;
  GetClientRect(panel, &r);
  COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), dark = GetSysColor(COLOR_BTNSHADOW);
  bool raised = control.bevel_outer == Bevel::Raised;
  // A lowered bevel is the raised one with its colours swapped. Frame3D shrinks r, so the fill
  // below covers just the inside.
  Frame3D(dc, r, raised ? light : dark, raised ? dark : light, control.bevel_width);
  Fill(dc, r, ColourOf(control.colour));
  EndPaint(panel, &paint);
}

int GlyphResource(Glyph glyph) {
  switch (glyph) {
    case Glyph::CancelMark: return KZ_QRAX_CANCEL_GLYPH;
    case Glyph::CenterMark: return KZ_QRAX_CENTER_GLYPH;
    case Glyph::None: break;
  }
  return 0;
}

// Draws the first state of a glyph strip; the colour of its bottom-left pixel is transparent.
void DrawGlyph(HDC dc, HBITMAP strip, int x, int y, SIZE size) {
  HDC source = CreateCompatibleDC(dc);
  HGDIOBJ old_source = SelectObject(source, strip);
  HDC mask = CreateCompatibleDC(dc);
  HBITMAP mask_bits = CreateBitmap(size.cx, size.cy, 1, 1, nullptr);
  HGDIOBJ old_mask = SelectObject(mask, mask_bits);
  // Copying colour to a one-bit bitmap gives 1 where a pixel equals the source's background colour
  // and 0 elsewhere, so this call must come before the copy.
  SetBkColor(source, GetPixel(source, 0, size.cy - 1));
  BitBlt(mask, 0, 0, size.cx, size.cy, source, 0, 0, SRCCOPY);  // transparent pixels: 1
  // Black and white make the one-bit mask expand to all zeros and all ones when it is copied to
  // dc.
  COLORREF old_text = SetTextColor(dc, RGB(0, 0, 0));
  COLORREF old_back = SetBkColor(dc, RGB(0xFF, 0xFF, 0xFF));
  // XOR, AND, XOR: where the mask is 1, a target pixel d becomes d ^ s and then d again; where it
  // is 0, the AND clears it and the last XOR leaves s.
  BitBlt(dc, x, y, size.cx, size.cy, source, 0, 0, SRCINVERT);
  BitBlt(dc, x, y, size.cx, size.cy, mask, 0, 0, SRCAND);
  BitBlt(dc, x, y, size.cx, size.cy, source, 0, 0, SRCINVERT);
  SetTextColor(dc, old_text);
  SetBkColor(dc, old_back);
  // Each bitmap is taken out of its device context, since one still selected cannot be deleted;
  // the caller deletes strip after the return.
  SelectObject(mask, old_mask);
  DeleteObject(mask_bits);
  DeleteDC(mask);
  SelectObject(source, old_source);
  DeleteDC(source);
}

// A bitmap button: the push frame, then glyph and caption centred together, the glyph left.
void DrawBitButton(const FormWindow& state, const DRAWITEMSTRUCT& item) {
  const ControlDef* control = ControlOf(item.hwndItem);
  if (!control) return;
  HDC dc = item.hDC;
  RECT r = item.rcItem;
  bool pushed = (item.itemState & ODS_SELECTED) != 0;
  DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | (pushed ? DFCS_PUSHED : 0));

  HGDIOBJ old_font = SelectObject(dc, state.font);
  std::string caption(control->caption);
  SIZE text{};
  GetTextExtentPoint32A(dc, caption.c_str(), int(caption.size()), &text);
  HBITMAP strip = nullptr;
  SIZE glyph{};
  if (int id = GlyphResource(control->glyph)) {
    strip = LoadBitmapA(state.instance, MAKEINTRESOURCEA(id));
    BITMAP info{};
    if (strip && GetObjectA(strip, sizeof info, &info)) {
      glyph.cx = info.bmWidth / control->glyph_states;
      glyph.cy = info.bmHeight;
    }
  }
  int gap = glyph.cx && text.cx ? kGlyphSpacing : 0;
  int shift = pushed ? 1 : 0;
  // A 16-pixel glyph, the gap of 4 and a 50-pixel caption take 70 of a button's 99 pixels, so x is
  // 29 / 2 = 14 from the left, plus 1 while pushed.
  int x = r.left + (r.right - r.left - (glyph.cx + gap + text.cx)) / 2 + shift;
  int mid = (r.top + r.bottom) / 2 + shift;
  if (strip) {
    DrawGlyph(dc, strip, x, mid - glyph.cy / 2, glyph);
    DeleteObject(strip);
  }
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, kForm1.font_colour);
  TextOutA(dc, x + glyph.cx + gap, mid - text.cy / 2, caption.c_str(), int(caption.size()));
  SelectObject(dc, old_font);
}

void CloseIfDone(FormWindow& state) {
  if (state.form.closed() && state.window) DestroyWindow(state.window);
}

LRESULT CALLBACK FormProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  FormWindow* state = StateOf(window);
  switch (message) {
    case WM_COMMAND:
      if (state && HIWORD(wparam) == BN_CLICKED) {
        if (const ControlDef* control = ControlOf(reinterpret_cast<HWND>(lparam))) {
          state->form.Click(control->name);
          CloseIfDone(*state);
        }
        return 0;
      }
      break;
    case WM_DRAWITEM:
      if (state) DrawBitButton(*state, *reinterpret_cast<const DRAWITEMSTRUCT*>(lparam));
      return TRUE;
    case WM_DESTROY:
      // Keeps CloseIfDone and the message loop from using the destroyed handle.
      if (state) state->window = nullptr;
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcA(window, message, wparam, lparam);
}

// Panels paint their bevels and hand their buttons' notifications up to the form.
LRESULT CALLBACK PanelProc(HWND panel, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_PAINT:
      if (const ControlDef* control = ControlOf(panel)) {
        PaintPanel(panel, *control);
        return 0;
      }
      break;
    // Claims the background as erased, as PaintPanel covers the whole client area itself.
    case WM_ERASEBKGND:
      return 1;
    case WM_COMMAND:
    case WM_DRAWITEM:
      // Panel3's parent is Panel1, so a button's message takes this path twice before it reaches
      // the form. SendMessageA waits for the answer, which keeps the draw record behind lparam
      // valid.
      return SendMessageA(GetParent(panel), message, wparam, lparam);
  }
  return DefWindowProcA(panel, message, wparam, lparam);
}

bool RegisterClasses(HINSTANCE instance) {
  WNDCLASSA form{};
  form.lpfnWndProc = FormProc;
  form.hInstance = instance;
  form.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(KZ_QRAX_ICON));
  form.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  form.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  form.lpszClassName = kFormClass;
  WNDCLASSA panel{};
  panel.lpfnWndProc = PanelProc;
  panel.hInstance = instance;
  panel.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  panel.lpszClassName = kPanelClass;
  return RegisterClassA(&form) && RegisterClassA(&panel);
}

// Finds only windows already made; a row whose parent comes later gets null, and CreateControls
// fails.
HWND ParentOf(const FormWindow& state, std::string_view name) {
  if (name == kForm1.name) return state.window;
  for (size_t i = 0; i < kForm1Controls.size(); ++i)
    if (kForm1Controls[i].name == name) return state.controls[i];
  return nullptr;
}

bool CreateControls(FormWindow& state) {
  for (size_t i = 0; i < kForm1Controls.size(); ++i) {
    const ControlDef& c = kForm1Controls[i];
    HWND parent = ParentOf(state, c.parent);
    if (!parent) return false;
    const char* window_class = kPanelClass;
    DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
    std::string text;
    switch (c.kind) {
      // Keeps a panel's fill from painting over the controls on it.
      case ControlKind::Panel: style |= WS_CLIPCHILDREN; break;
      case ControlKind::Image: window_class = "STATIC"; style |= SS_BITMAP; break;
      case ControlKind::BitButton:
        window_class = "BUTTON";
        // Owner draw makes the button send WM_DRAWITEM, which ends in DrawBitButton.
        style |= BS_OWNERDRAW | (c.tab_stop ? WS_TABSTOP : 0);
        text = c.caption;
        break;
    }
    HWND control = CreateWindowExA(0, window_class, text.c_str(), style, c.bounds.left,
                                   c.bounds.top, c.bounds.width, c.bounds.height, parent,
                                   reinterpret_cast<HMENU>(kFirstControlId + i), state.instance,
                                   nullptr);
    if (!control) return false;
    state.controls[i] = control;
    SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(state.font), FALSE);
    if (c.kind == ControlKind::Image) {
      HBITMAP banner = LoadBitmapA(state.instance, MAKEINTRESOURCEA(KZ_QRAX_BANNER));
      SendMessageA(control, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(banner));
    }
  }
  return true;
}

}  // namespace

int RunQraxWindow(HINSTANCE instance, TForm1& form) {
  if (!RegisterClasses(instance)) return 1;
  FormWindow state{form, instance};
  // Copies, because the calls below need a closing NUL, which a string_view does not promise.
  std::string font_name(kForm1.font_name), caption(kForm1.caption);
  state.font = CreateFontA(kForm1.font_height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                           DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                           DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, font_name.c_str());

  // No border: the window is its client area, centred on the screen.
  int width = kForm1.client_width, height = kForm1.client_height;
  // On a 1024 by 768 screen this gives x = 803 / 2 = 401 and y = 665 / 2 = 332.
  int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
  int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  state.window = CreateWindowExA(0, kFormClass, caption.c_str(), WS_POPUP | WS_CLIPCHILDREN, x, y,
                                 width, height, nullptr, nullptr, instance, nullptr);
  if (!state.window) return 1;
  // Must come before the controls are made and shown, so that their draw requests find the state.
  SetWindowLongPtrA(state.window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&state));
  if (!CreateControls(state)) {
    DestroyWindow(state.window);
    return 1;
  }
  ShowWindow(state.window, SW_SHOW);
  UpdateWindow(state.window);

  // Keys go to the form whichever of its windows has the focus; Esc clicks the cancel button.
  MSG message;
  // Zero is the quit message and -1 an error; both end the loop.
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    if (message.message == WM_KEYDOWN && state.window &&
        (message.hwnd == state.window || IsChild(state.window, message.hwnd))) {
      bool escape = message.wParam == VK_ESCAPE;
      form.KeyDown(escape ? FormKey::Escape : FormKey::Other);
      CloseIfDone(state);
      // Esc has done its work, and the window it was meant for may be gone.
      if (escape) continue;
    }
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  DeleteObject(state.font);
  return int(message.wParam);
}

}  // namespace kz::joycenter
