// The tests' message box: answers from a script, and writes each box to a call trace.
#pragma once

#include <cstdio>
#include <deque>
#include <string>

#include "tools/platform/memory_registry.h"
#include "tools/platform/message_box.h"

namespace kz::tools {

class ScriptedMessageBox final : public MessageBoxApi {
 public:
  explicit ScriptedMessageBox(CallTrace& trace) : trace_(trace) {}
  void answer(int32_t button) { answers_.push_back(button); }

  // Answers with the next scripted button, or OK once the script has run out.
  int32_t message_box(const char* text, const char* caption, uint32_t style) override {
    int32_t r = kIdOk;
    if (!answers_.empty()) {
      r = answers_.front();
      answers_.pop_front();
    }
    char tail[40];
    std::snprintf(tail, sizeof tail, "\", 0x%X) = %d", style, r);
    trace_.push_back("MessageBox(\"" + std::string(text) + "\", \"" + caption + tail);
    return r;
  }

 private:
  CallTrace& trace_;
  std::deque<int32_t> answers_;
};

}  // namespace kz::tools
