/*
 * Works on the text of names alone and never asks the file system, so a result does not show that
 * a file or folder exists.
 */
#include "tools/discstart/launch_paths.h"

namespace kz::discstart {

std::optional<std::string> FolderOf(std::string_view file_name) {
  size_t cut = file_name.rfind('\\');
  if (cut == std::string_view::npos) return std::nullopt;
  std::string_view folder = file_name.substr(0, cut);
  // "D:\x.exe" is cut at 2, and "D:" alone would mean that drive's current folder, so the
  // backslash stays; "\x.exe" gives "\".
  if (folder.empty() || folder.back() == ':') folder = file_name.substr(0, cut + 1);
  return std::string(folder);
}

bool IsFullPath(std::string_view path) {
  const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  if (path.size() >= 3 && letter(path[0]) && path[1] == ':' && path[2] == '\\') return true;
  if (!path.starts_with("\\\\")) return false;
  // \\server\share: a server name, a backslash and a share name.
  const std::string_view rest = path.substr(2);
  const size_t cut = rest.find('\\');
  // "\\server\share" leaves "server\share" with the cut at 6; "\\server" and "\\server\" fail
  // here.
  return cut != std::string_view::npos && cut > 0 && cut + 1 < rest.size() &&
         rest[cut + 1] != '\\';
}

std::string JoinPath(std::string_view folder, std::string_view name) {
  std::string out(folder);
  if (out.empty() || out.back() != '\\') out += '\\';
  return out.append(name);
}

std::string QuotedCommandLine(std::string_view program, std::string_view arguments) {
  std::string out = "\"";
  // Nothing is put after the closing quote, so arguments must bring their own leading space.
  out.append(program).append("\"").append(arguments);
  return out;
}

}  // namespace kz::discstart
