// The native stand-in's message box: prints the box on a terminal and reads the answer from a
// line of input. Single-byte text is shown as Windows-1252 turned into UTF-8.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

#include "tools/platform/message_box.h"

namespace kz::tools {

// Windows-1252 bytes as UTF-8; the bytes 0x80-0x9F, whose characters lie outside Latin-1, show
// as '?'.
std::string Cp1252ToUtf8(std::string_view text);

class ConsoleMessageBox final : public MessageBoxApi {
 public:
  ConsoleMessageBox(std::istream& in, std::ostream& out) : in_(in), out_(out) {}
  // MB_YESNO: a line starting with y or Y is Yes, anything else (or the end of input) No.
  // Any other style has one OK button: any line, or the end of input, presses it.
  int32_t message_box(const char* text, const char* caption, uint32_t style) override;

 private:
  std::istream& in_;
  std::ostream& out_;
};

}  // namespace kz::tools
