// The curve editor's history: each node a line (A.x, A.y, B.x, B.y), its channel and the action
// that left it (0 drag, 1 channel change, 2 reset). Each page keeps an undo stack of at most 50
// nodes (the oldest dropped when a push makes 51) and a redo stack. A node that cannot be made,
// a push of none and a pop or drop from an empty stack are told in a message box without a
// caption.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>

#include "cpl/platform/user_interface.h"

namespace kz::cpl {

enum class HistoryAction : int32_t { Drag = 0, ChannelChange = 1, Reset = 2 };

struct HistoryNode {
  int32_t ax = 0, ay = 0, bx = 0, by = 0;
  int32_t channel = 0;
  HistoryAction action = HistoryAction::Drag;
  friend bool operator==(const HistoryNode&, const HistoryNode&) = default;
};

inline constexpr size_t kUndoLimit = 50;

// A new node; none, after "Exhausted memory.", when it cannot be allocated.
std::unique_ptr<HistoryNode> NewHistoryNode(UserInterface& ui, const HistoryNode& values);

class HistoryStack {
 public:
  explicit HistoryStack(size_t limit = SIZE_MAX) : limit_(limit) {}
  // Pushes the node as the newest; none: "Attempted to push a nonexistent node.". Past the
  // limit the oldest is dropped.
  void Push(UserInterface& ui, std::unique_ptr<HistoryNode> node);
  // The newest node, taken off; none on an empty stack ("Empty queue").
  std::optional<HistoryNode> PopNewest(UserInterface& ui);
  // Drops the oldest; false on an empty stack ("Empty queue").
  bool DropOldest(UserInterface& ui);
  void Clear() { nodes_.clear(); }
  size_t count() const { return nodes_.size(); }
  const HistoryNode* newest() const { return nodes_.empty() ? nullptr : &nodes_.back(); }
  const HistoryNode* oldest() const { return nodes_.empty() ? nullptr : &nodes_.front(); }

 private:
  size_t limit_;
  std::deque<HistoryNode> nodes_;  // oldest first
};

// Makes a node and pushes it.
void PushHistory(UserInterface& ui, HistoryStack& stack, const HistoryNode& values);

}  // namespace kz::cpl
