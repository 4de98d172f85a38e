// Folder and command-line arithmetic of the launcher, on backslash-separated file names.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kz::discstart {

// The folder of a full file name: everything before its last backslash, keeping that backslash
// when the folder is a drive's root ("D:\x.exe" gives "D:\"). None for a name without one.
std::optional<std::string> FolderOf(std::string_view file_name);

// Whether a name is a full path that leads to the same place whatever the current drive and
// folder: a drive's root and below ("C:\", "C:\Games") or a UNC name ("\\server\share...").
// "", "Games", "\Games" (the current drive's root) and "C:Games" (the current folder of drive C)
// are not.
bool IsFullPath(std::string_view path);

// folder\name, without doubling a backslash that ends the folder.
std::string JoinPath(std::string_view folder, std::string_view name);

// A command line that names the program in quotes, followed by its arguments as given.
std::string QuotedCommandLine(std::string_view program, std::string_view arguments);

}  // namespace kz::discstart
