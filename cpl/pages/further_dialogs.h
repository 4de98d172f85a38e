// The dialogs that no page of this edition opens: the cursor-colour dialog (104), whose three
// scroll bars choose red, green and blue, and a generic dialog that only OK or its close button
// ends.
#pragma once

#include <array>
#include <cstdint>

#include "cpl/frame/page_handler.h"

namespace kz::cpl {

inline constexpr int32_t kCursorScrollBars = 3;  // ids 0, 1, 2
inline constexpr int32_t kCursorStart = 200;

class CursorColourDialog final : public PageHandler {
 public:
  bool OnInitDialog(PageContext& c, intptr_t parameter) override;
  bool OnPaint(PageContext& c) override;
  // Line left -1, line right +1, page left +15, page right -15, the thumb its position; every
  // value kept within 0 to 255.
  bool OnScroll(PageContext& c, const ScrollEvent& event) override;
  bool OnCommand(PageContext& c, int32_t id, int32_t code) override;
  bool OnClose(PageContext& c) override;

  const std::array<int32_t, 3>& values() const { return values_; }

 private:
  std::array<int32_t, 3> values_{kCursorStart, kCursorStart, kCursorStart};
};

class GenericDialog final : public PageHandler {
 public:
  bool OnInitDialog(PageContext&, intptr_t) override { return true; }
  bool OnCommand(PageContext& c, int32_t id, int32_t code) override;
  bool OnClose(PageContext& c) override;
};

}  // namespace kz::cpl
