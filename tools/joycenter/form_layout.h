// The utility's one window, as data: the form and the controls on it, each with the settings a
// window backend needs to build it. Settings not named keep the control's ordinary default.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace kz::joycenter {

inline constexpr const char* kApplicationTitle = "QRAX!";

enum class ControlKind : uint8_t { Panel, Image, BitButton };
enum class Align : uint8_t { None, Client, Bottom };
enum class Bevel : uint8_t { Raised, Lowered };
enum class Colour : uint8_t { ButtonFace, Silver };
enum class Glyph : uint8_t { None, CancelMark, CenterMark };
// Handlers are named by value so that the table can stay constant data. TForm1::run turns a value
// into the call, so a new one needs a case there.
enum class ClickHandler : uint8_t { None, BitBtn1Click, BitBtn2Click };

inline constexpr int kModalNone = 0;
inline constexpr int kModalOk = 1;
inline constexpr int kModalCancel = 2;

// Pixels, relative to the parent's client area: the window code passes them to CreateWindowExA
// with the parent's handle.
struct Bounds {
  int left, top, width, height;
};

struct FormDef {
  std::string_view name = "Form1";
  std::string_view caption = "QRAX v1.2";
  int client_width = 221;
  int client_height = 103;
  bool border = false;
  bool centred_on_screen = true;
  std::string_view font_name = "MS Sans Serif";
  // Negative, which CreateFontA takes as the height of the characters and not of the whole cell.
  int font_height = -11;
  uint32_t font_colour = 0x000000;  // black
};

struct ControlDef {
  std::string_view name;
  std::string_view parent;
  ControlKind kind;
  Bounds bounds;
  Align align = Align::None;
  // Panels
  Bevel bevel_outer = Bevel::Raised;
  int bevel_width = 1;
  int border_width = 0;
  Colour colour = Colour::ButtonFace;
  // Images: sized to their picture, the program's banner
  bool auto_size = false;
  // Buttons
  std::string_view caption = {};
  bool cancel = false;  // Esc clicks it
  int modal_result = kModalNone;
  bool tab_stop = true;
  Glyph glyph = Glyph::None;
  // Pictures side by side in the glyph bitmap. Its width is divided by this number, so it must not
  // be 0; a 32-pixel strip with 2 states gives pictures 16 wide.
  int glyph_states = 1;
  ClickHandler on_click = ClickHandler::None;
};

inline constexpr FormDef kForm1{};

// A parent must stand before its children, since the window is built row by row and looks the
// parent up among the rows already made. The row number also gives the control's identifier.
// Panel2 starts at 6, Panel1's bevel of 2 plus its border of 4, and is 221 - 2 * 6 = 209 wide.
inline constexpr std::array<ControlDef, 6> kForm1Controls{{
    {.name = "Panel1", .parent = "Form1", .kind = ControlKind::Panel, .bounds = {0, 0, 221, 103},
     .align = Align::Client, .bevel_width = 2, .border_width = 4},
    {.name = "Panel2", .parent = "Panel1", .kind = ControlKind::Panel, .bounds = {6, 6, 209, 49},
     .bevel_outer = Bevel::Lowered, .colour = Colour::Silver},
    {.name = "Image1", .parent = "Panel2", .kind = ControlKind::Image, .bounds = {1, 1, 207, 47},
     .auto_size = true},
    {.name = "Panel3", .parent = "Panel1", .kind = ControlKind::Panel, .bounds = {6, 60, 209, 37},
     .align = Align::Bottom, .bevel_outer = Bevel::Lowered},
    {.name = "BitBtn1", .parent = "Panel3", .kind = ControlKind::BitButton, .bounds = {4, 4, 99, 29},
     .caption = "Cancel It!  ", .cancel = true, .modal_result = kModalCancel, .tab_stop = false,
     .glyph = Glyph::CancelMark, .on_click = ClickHandler::BitBtn1Click},
    {.name = "BitBtn2", .parent = "Panel3", .kind = ControlKind::BitButton,
     .bounds = {106, 4, 99, 29}, .caption = "Center It! ", .modal_result = kModalOk,
     .tab_stop = false, .glyph = Glyph::CenterMark, .glyph_states = 2,
     .on_click = ClickHandler::BitBtn2Click},
}};

// Compares names exactly, case included, and returns a pointer into the constant table, or null
// when no row has the name.
constexpr const ControlDef* FindControl(std::string_view name) {
  for (const ControlDef& c : kForm1Controls)
    if (c.name == name) return &c;
  return nullptr;
}

}  // namespace kz::joycenter
