/*
 * Keeps curve states in a deque with the newest at the back, so undo takes from one end while the
 * limit trims the other. PushHistory makes a node and hands it to Push, which stores a copy and
 * lets the handed node go. Failures are reported to the user and answered by an empty result,
 * never thrown by the node's own allocation.
 */
#include "cpl/correction/history.h"

#include <new>

#include "cpl/platform/win_types.h"

namespace kz::cpl {
namespace {

void Tell(UserInterface& ui, std::string_view text) {
  ui.MessageBox(nullptr, text, std::nullopt, MB_OK);
}

}  // namespace

std::unique_ptr<HistoryNode> NewHistoryNode(UserInterface& ui, const HistoryNode& values) {
  // The nothrow form gives null on failure, which the check below relies on.
  std::unique_ptr<HistoryNode> node(new (std::nothrow) HistoryNode(values));
  if (!node) Tell(ui, "Exhausted memory.");
  return node;
}

void HistoryStack::Push(UserInterface& ui, std::unique_ptr<HistoryNode> node) {
  if (!node) {
    Tell(ui, "Attempted to push a nonexistent node.");
    return;
  }
  nodes_.push_back(*node);
  if (nodes_.size() > limit_) DropOldest(ui);
}

std::optional<HistoryNode> HistoryStack::PopNewest(UserInterface& ui) {
  if (nodes_.empty()) {
    Tell(ui, "Empty queue");
    return std::nullopt;
  }
  HistoryNode node = nodes_.back();
  nodes_.pop_back();
  return node;
}

bool HistoryStack::DropOldest(UserInterface& ui) {
  if (nodes_.empty()) {
    Tell(ui, "Empty queue");
    return false;
  }
  nodes_.pop_front();
  return true;
}

void PushHistory(UserInterface& ui, HistoryStack& stack, const HistoryNode& values) {
  // A failed allocation has already been told, so Push is skipped and no second box appears.
  if (auto node = NewHistoryNode(ui, values)) stack.Push(ui, std::move(node));
}

}  // namespace kz::cpl
