/*
 * Records a message box and traces its text, then runs the hook and only afterwards takes the
 * oldest queued answer, so the hook can still queue the answer to its own box.
 */
#include "scripted_ui.h"

namespace kz::cpl::fake {

int32_t ScriptedUi::MessageBox(WindowHandle owner, std::string_view text,
                               std::optional<std::string_view> caption, uint32_t style) {
  boxes.push_back({owner, std::string(text),
                   caption ? std::optional<std::string>(std::string(*caption)) : std::nullopt,
                   style});
  Note(trace, "box " + std::string(text));
  if (whileShown) whileShown();
  if (answers_.empty()) return IDOK;
  const int32_t answer = answers_.front();
  answers_.pop_front();
  return answer;
}

}  // namespace kz::cpl::fake
