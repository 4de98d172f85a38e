// What every page and dialog of the extension does alike: load a text of the string table, set
// a table of control texts, paint one keyed picture, and reach the module's platform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "cpl/frame/extension_module.h"
#include "cpl/platform/drawing.h"

namespace kz::cpl {

inline constexpr size_t kTextBufferSize = 256;
inline constexpr std::string_view kHelpFile = "qvrx.hlp";

// A control and the string-table text it shows.
struct ControlText {
  int32_t control;
  uint16_t text;
};

inline const Platform& PlatformOf(PageContext& context) { return context.module.platform(); }

std::string LoadText(const Platform& p, uint16_t id, size_t bufferSize = kTextBufferSize);
void SetControlTexts(const Platform& p, WindowHandle window, std::span<const ControlText> texts);
void ShowItemText(const Platform& p, WindowHandle window, int32_t control, uint16_t text);
void EnableItems(const Platform& p, WindowHandle window, std::span<const int32_t> controls,
                 bool enable);
// WM_PAINT of a page that draws nothing itself: begin and end painting.
void PaintNothing(const Platform& p, WindowHandle window);
// WM_PAINT of a dialog whose only drawing is one picture: begin painting, the bitmap at the
// control with the key colour transparent, end painting.
void PaintPicture(const Platform& p, WindowHandle window, uint16_t bitmap, int32_t control,
                  ColorRef key);

}  // namespace kz::cpl
