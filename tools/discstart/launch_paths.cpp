#include "tools/discstart/launch_paths.h"

namespace kz::discstart {

std::optional<std::string> FolderOf(std::string_view file_name) {
  size_t cut = file_name.rfind('\\');
  if (cut == std::string_view::npos) return std::nullopt;
  std::string_view folder = file_name.substr(0, cut);
  if (folder.empty() || folder.back() == ':') folder = file_name.substr(0, cut + 1);
  return std::string(folder);
}

std::string JoinPath(std::string_view folder, std::string_view name) {
  std::string out(folder);
  if (out.empty() || out.back() != '\\') out += '\\';
  return out.append(name);
}

std::string QuotedCommandLine(std::string_view program, std::string_view arguments) {
  std::string out = "\"";
  out.append(program).append("\"").append(arguments);
  return out;
}

}  // namespace kz::discstart
