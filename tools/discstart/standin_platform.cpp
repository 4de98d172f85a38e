/*
 * Answers the launcher's queries from settings fixed at construction and turns its actions into
 * printed lines, converted from Windows-1252 to UTF-8. Both actions report success every time.
 */
#include "tools/discstart/standin_platform.h"

#include <algorithm>
#include <cstring>
#include <ostream>

#include "tools/platform/console_message_box.h"

namespace kz::discstart {

namespace {
// Copies text and its NUL when they fit; otherwise returns the size needed.
uint32_t copy_out(const std::string& text, char* buffer, uint32_t size) {
  // Counts the NUL: 4 characters in a 4-byte buffer return 5 and leave the buffer untouched.
  if (text.size() + 1 > size) return uint32_t(text.size() + 1);
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return uint32_t(text.size());
}
}  // namespace

uint32_t StandinPlatform::module_file_name(char* buffer, uint32_t size) {
  uint32_t n = copy_out(settings_.module_name, buffer, size);
  // A name that fits returns less than size and one that does not returns more, so this separates
  // the two. Past it the name has at least size characters, and the copy below stays inside it.
  if (n <= size) return n;
  std::memcpy(buffer, settings_.module_name.data(), size);  // cut short, unterminated
  return size;
}

bool StandinPlatform::set_current_directory(const char* path) {
  out_ << "current folder: " << tools::Cp1252ToUtf8(path) << '\n';
  return true;
}

uint32_t StandinPlatform::system_directory(char* buffer, uint32_t size) {
  return copy_out(settings_.system_directory, buffer, size);
}

LibraryHandle StandinPlatform::load_library(const char*) {
  // The 1 only has to differ from 0, which means not loaded; it is never used as an address.
  return settings_.ole == OleLibrary::Missing ? 0 : 1;
}

bool StandinPlatform::has_export(LibraryHandle, const char*) {
  return settings_.ole == OleLibrary::WithDcom;
}

void StandinPlatform::free_library(LibraryHandle) {}

bool StandinPlatform::create_process(const char* application, const char* command_line,
                                     const char* directory) {
  out_ << "start: " << tools::Cp1252ToUtf8(application) << "\n  command line: "
       << tools::Cp1252ToUtf8(command_line) << "\n  in: " << tools::Cp1252ToUtf8(directory)
       << '\n';
  return true;
}

}  // namespace kz::discstart
