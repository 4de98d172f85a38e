// A user interface that answers message boxes from a script and records what was shown; help
// requests, beeps and requests to end the session are recorded too. A hook may run while a box is up, as the platform's
// message loop runs other code then.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cpl/platform/user_interface.h"
#include "event_trace.h"

namespace kz::cpl::fake {

struct ShownBox {
  WindowHandle owner;
  std::string text;
  std::optional<std::string> caption;
  uint32_t style;
};

struct HelpRequest {
  WindowHandle owner;
  std::string file;
  uint32_t command;
};

class ScriptedUi final : public UserInterface {
 public:
  // Queues the answer to the next box; without one a box answers IDOK.
  void Answer(int32_t answer) { answers_.push_back(answer); }
  std::function<void()> whileShown;

  int32_t MessageBox(WindowHandle owner, std::string_view text,
                     std::optional<std::string_view> caption, uint32_t style) override;
  void WinHelp(WindowHandle owner, std::string_view file, uint32_t command, uintptr_t) override {
    help.push_back({owner, std::string(file), command});
  }
  void Beep() override { ++beeps; }
  bool EndSession(uint32_t flags) override {
    exits.push_back(flags);
    Note(trace, "exit windows");
    return true;
  }

  std::vector<ShownBox> boxes;
  std::vector<HelpRequest> help;
  int beeps = 0;
  std::vector<uint32_t> exits;
  EventTrace* trace = nullptr;  // "box " and the text of every box

 private:
  std::deque<int32_t> answers_;
};

}  // namespace kz::cpl::fake
