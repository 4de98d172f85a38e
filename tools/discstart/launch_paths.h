// Folder and command-line arithmetic of the launcher, on backslash-separated file names.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kz::discstart {

// The folder of a full file name: everything before its last backslash, keeping that backslash
// when the folder is a drive's root ("D:\x.exe" gives "D:\"). None for a name without one.
std::optional<std::string> FolderOf(std::string_view file_name);

// folder\name, without doubling a backslash that ends the folder.
std::string JoinPath(std::string_view folder, std::string_view name);

// A command line that names the program in quotes, followed by its arguments as given.
std::string QuotedCommandLine(std::string_view program, std::string_view arguments);

}  // namespace kz::discstart
