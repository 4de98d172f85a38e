/*
 * Prints a message box as text, waits for one line of input and turns it into a button code.
 */
#include "tools/platform/console_message_box.h"

#include <istream>
#include <ostream>

namespace kz::tools {

std::string Cp1252ToUtf8(std::string_view text) {
  std::string out;
  for (char ch : text) {
    auto b = uint8_t(ch);
    if (b < 0x80) {
      out += ch;
    } else if (b < 0xA0) {
      out += '?';
    } else {
      // 0xA0-0xFF equal their Unicode code points, so two bytes do: 0xE9 gives 0xC3 (0xC0 | 3) and
      // 0xA9 (0x80 | 0x29).
      out += char(0xC0 | b >> 6);
      out += char(0x80 | (b & 0x3F));
    }
  }
  return out;
}

int32_t ConsoleMessageBox::message_box(const char* text, const char* caption, uint32_t style) {
  bool yes_no = (style & 0xF) == kMbYesNo;
  out_ << "[" << Cp1252ToUtf8(caption) << "]\n"
       << Cp1252ToUtf8(text) << '\n'
       << (yes_no ? "(y/n) " : "(OK) ") << std::flush;
  std::string line;
  bool got = bool(std::getline(in_, line));
  if (!yes_no) return kIdOk;
  return got && !line.empty() && (line[0] == 'y' || line[0] == 'Y') ? kIdYes : kIdNo;
}

}  // namespace kz::tools
