/*
 * Thin helpers through which pages and dialogs reach the platform's string table, controls and
 * painting. The text setters all go through LoadText, so a control's text is loaded with the
 * default buffer size.
 */
#include "cpl/pages/page_support.h"

#include "cpl/draw/keyed_bitmap.h"

namespace kz::cpl {

std::string LoadText(const Platform& p, uint16_t id, size_t bufferSize) {
  return p.strings.Load(id, bufferSize);
}

void SetControlTexts(const Platform& p, WindowHandle window, std::span<const ControlText> texts) {
  for (const ControlText& t : texts) ShowItemText(p, window, t.control, t.text);
}

void ShowItemText(const Platform& p, WindowHandle window, int32_t control, uint16_t text) {
  p.controls.SetItemText(window, control, LoadText(p, text));
}

void EnableItems(const Platform& p, WindowHandle window, std::span<const int32_t> controls,
                 bool enable) {
  for (int32_t id : controls) p.controls.EnableItem(window, id, enable);
}

void PaintNothing(const Platform& p, WindowHandle window) {
  // Beginning to paint validates the window's update region; without this pair Windows would keep
  // sending WM_PAINT.
  p.drawing.BeginPaint(window);
  p.drawing.EndPaint(window);
}

void PaintPicture(const Platform& p, WindowHandle window, uint16_t bitmap, int32_t control,
                  ColorRef key) {
  const DeviceContext dc = p.drawing.BeginPaint(window);
  // The device context is valid only until EndPaint, so the drawing has to stay between the two
  // calls.
  DrawBitmapKeyed(p.drawing, window, dc, bitmap, control, key);
  p.drawing.EndPaint(window);
}

}  // namespace kz::cpl
