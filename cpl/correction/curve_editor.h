// The transfer-curve editor of a correction page: an end point of the current channel's line
// grabbed within 5 pixels and dragged (in brightness mode the whole line moves up and down while
// both ends stay in the box, in contrast mode the grabbed end alone, kept in the box), the line
// of RGB carrying the red, green and blue lines with it, and undo and redo of drags, resets and
// channel changes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "cpl/correction/correction_settings.h"
#include "cpl/correction/history.h"

namespace kz::cpl {

using ChannelLines = std::array<CurveLine, kChannels>;

// The line of `channel`; the RGB line carries the other three with it.
void SetChannelLine(ChannelLines& lines, int32_t channel, const CurveLine& line);

class CurveEditor {
 public:
  // A press within 5 pixels of an end point of the channel's line grabs it (A before B).
  bool Press(Point at, const ChannelLines& lines, int32_t channel);
  // While an end is grabbed: the move, by the level mode (0 brightness, 1 contrast).
  bool Move(Point at, const CurveBox& box, ChannelLines& lines, int32_t channel,
            int32_t levelMode);
  // The button goes up: the line as it was at the press is pushed (a drag). False when nothing
  // was grabbed.
  bool Release(UserInterface& ui, int32_t channel);
  bool dragging() const { return grabbed_ != End::None; }

  // Reset of the channel's line (all four for RGB) to the neutral line: the line before is
  // pushed and the redo stack cleared.
  void Reset(UserInterface& ui, const CurveBox& box, ChannelLines& lines, int32_t channel);
  // A channel change while the curve is on: the old channel's line is pushed.
  void ChannelChanged(UserInterface& ui, const ChannelLines& lines, int32_t oldChannel);

  // Undo and redo: the newest node's line and channel come back and the line they replace goes
  // to the other stack; the node's action is answered (none after a beep when there is nothing
  // to undo or redo, the stack then cleared).
  std::optional<HistoryAction> Undo(UserInterface& ui, ChannelLines& lines, int32_t& channel);
  std::optional<HistoryAction> Redo(UserInterface& ui, ChannelLines& lines, int32_t& channel);

  void ClearHistory();
  const HistoryStack& undoStack() const { return undo_; }
  const HistoryStack& redoStack() const { return redo_; }

 private:
  enum class End { None, A, B };
  std::optional<HistoryAction> Step(UserInterface& ui, HistoryStack& from, HistoryStack& to,
                                    ChannelLines& lines, int32_t& channel);

  HistoryStack undo_{kUndoLimit};
  HistoryStack redo_;
  End grabbed_ = End::None;
  CurveLine atPress_;
  Point lastAt_;
};

}  // namespace kz::cpl
