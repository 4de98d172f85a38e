/*
 * Edits the transfer line of a channel with the mouse and keeps the undo and redo history. A press
 * picks an end and remembers the line, moves change the caller's lines at once, and the release
 * files the remembered line for undo. Reset and a channel change file the current line in the same
 * way. Undo and redo are one step with the two stacks exchanged.
 */
#include "cpl/correction/curve_editor.h"

#include <algorithm>
#include <cstdlib>

namespace kz::cpl {
namespace {

constexpr int32_t kGrabDistance = 5;

bool Near(Point p, Point end) {
  return std::abs(p.x - end.x) <= kGrabDistance && std::abs(p.y - end.y) <= kGrabDistance;
}

// Keeps any channel number inside the array: -1 becomes red, 7 becomes RGB.
size_t Index(int32_t channel) {
  return static_cast<size_t>(std::clamp<int32_t>(channel, 0, kChannelRgb));
}

HistoryNode NodeOf(const CurveLine& line, int32_t channel, HistoryAction action) {
  return {line.a.x, line.a.y, line.b.x, line.b.y, channel, action};
}

}  // namespace

void SetChannelLine(ChannelLines& lines, int32_t channel, const CurveLine& line) {
  const size_t c = Index(channel);
  lines[c] = line;
  // RGB overwrites the three single lines too; a single channel leaves the RGB line alone.
  if (c == kChannelRgb) lines[kChannelRed] = lines[kChannelGreen] = lines[kChannelBlue] = line;
}

bool CurveEditor::Press(Point at, const ChannelLines& lines, int32_t channel) {
  const CurveLine& line = lines[Index(channel)];
  // A is tested first and wins where both ends are within reach.
  grabbed_ = Near(at, line.a) ? End::A : Near(at, line.b) ? End::B : End::None;
  atPress_ = line;
  lastAt_ = at;
  return grabbed_ != End::None;
}

bool CurveEditor::Move(Point at, const CurveBox& box, ChannelLines& lines, int32_t channel,
                       int32_t levelMode) {
  if (grabbed_ == End::None) return false;
  CurveLine line = lines[Index(channel)];
  Point& end = grabbed_ == End::A ? line.a : line.b;
  if (levelMode == 0) {
    // Brightness: the whole line follows the grabbed end, while both ends stay in the box.
    const int32_t dy = at.y - end.y;
    const auto inside = [&](int32_t y) { return y >= box.y0 && y <= box.y1; };
    // A move that would push either end out is refused whole, which keeps the slope. The neutral
    // line touches top and bottom, so it cannot shift in this mode at all.
    if (!inside(line.a.y + dy) || !inside(line.b.y + dy)) return false;
    line.a.y += dy;
    line.b.y += dy;
  } else {
    // Only the grabbed end moves, so the slope changes; x stays fixed in both modes.
    end.y = std::clamp(at.y, box.y0, box.y1);
  }
  lastAt_ = at;
  SetChannelLine(lines, channel, line);
  return true;
}

bool CurveEditor::Release(UserInterface& ui, int32_t channel) {
  if (grabbed_ == End::None) return false;
  grabbed_ = End::None;
  // The channel has to be the one that was pressed, as the node pairs it with the line from that
  // moment.
  PushHistory(ui, undo_, NodeOf(atPress_, channel, HistoryAction::Drag));
  return true;
}

void CurveEditor::Reset(UserInterface& ui, const CurveBox& box, ChannelLines& lines,
                        int32_t channel) {
  // Filed before the line is overwritten, or undo would bring back the neutral line.
  PushHistory(ui, undo_, NodeOf(lines[Index(channel)], channel, HistoryAction::Reset));
  if (Index(channel) == kChannelRgb)
    lines.fill(NeutralLine(box));
  else
    lines[Index(channel)] = NeutralLine(box);
  redo_.Clear();
}

void CurveEditor::ChannelChanged(UserInterface& ui, const ChannelLines& lines,
                                 int32_t oldChannel) {
  PushHistory(ui, undo_, NodeOf(lines[Index(oldChannel)], oldChannel,
                                HistoryAction::ChannelChange));
}

std::optional<HistoryAction> CurveEditor::Step(UserInterface& ui, HistoryStack& from,
                                               HistoryStack& to, ChannelLines& lines,
                                               int32_t& channel) {
  if (from.count() == 0) {
    ui.Beep();
    from.Clear();
    return std::nullopt;
  }
  // A failed pop returns before anything is changed.
  const std::optional<HistoryNode> node = from.PopNewest(ui);
  if (!node) return std::nullopt;
  // The current line and channel go to the other stack before they are replaced, under the same
  // action. Undoing a change from red to green files green for redo and selects red.
  PushHistory(ui, to, NodeOf(lines[Index(channel)], channel, node->action));
  channel = static_cast<int32_t>(Index(node->channel));
  SetChannelLine(lines, channel, {{node->ax, node->ay}, {node->bx, node->by}});
  return node->action;
}

std::optional<HistoryAction> CurveEditor::Undo(UserInterface& ui, ChannelLines& lines,
                                               int32_t& channel) {
  return Step(ui, undo_, redo_, lines, channel);
}

std::optional<HistoryAction> CurveEditor::Redo(UserInterface& ui, ChannelLines& lines,
                                               int32_t& channel) {
  return Step(ui, redo_, undo_, lines, channel);
}

// Nodes hold window coordinates, so they fit only the box they were made in.
void CurveEditor::ClearHistory() {
  undo_.Clear();
  redo_.Clear();
}

}  // namespace kz::cpl
