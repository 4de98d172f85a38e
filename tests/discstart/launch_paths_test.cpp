/*
 * Checks the path helpers as plain text functions: cutting a program's folder from its name,
 * telling full paths from relative ones, joining, and quoting a command line.
 */
#include <gtest/gtest.h>

#include "tools/discstart/launch_paths.h"

using namespace kz::discstart;

// A root keeps its backslash because "D:" alone means the current folder of drive D. A name
// without a backslash has no folder.
TEST(FolderOf, CutsAtTheLastBackslashKeepingARootsOwn) {
  struct Case {
    const char* name;
    std::optional<std::string> folder;
  } cases[] = {
      {"D:\\disc\\discstart.exe", "D:\\disc"},
      {"D:\\discstart.exe", "D:\\"},
      {"\\\\server\\share\\discstart.exe", "\\\\server\\share"},
      {"\\discstart.exe", "\\"},
      {"discstart.exe", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(FolderOf(c.name), c.folder) << c.name;
}

TEST(IsFullPath, DriveRootsAndUncNamesOnly) {
  for (const char* full : {"C:\\", "C:\\Games", "z:\\x", "\\\\server\\share",
                           "\\\\s\\share\\Games"})
    EXPECT_TRUE(IsFullPath(full)) << full;
  // "C:Games" and "\\Games" still depend on a current folder or drive, and a UNC name needs both a
  // server and a share.
  for (const char* relative : {"", "Games", "\\Games", "C:", "C:Games", "1:\\x", "\\\\",
                               "\\\\server", "\\\\server\\", "\\\\\\share",
                               "\\\\server\\\\x", ".\\Games", "..\\Games"})
    EXPECT_FALSE(IsFullPath(relative)) << relative;
}

TEST(JoinPath, OneBackslashBetween) {
  EXPECT_EQ(JoinPath("D:\\disc", "setup.exe"), "D:\\disc\\setup.exe");
  EXPECT_EQ(JoinPath("D:\\", "setup.exe"), "D:\\setup.exe");
}

TEST(QuotedCommandLine, QuotesTheProgramOnly) {
  // The arguments bring their own leading space; none is added.
  EXPECT_EQ(QuotedCommandLine("D:\\my disc\\dcom95.exe", " /q:u"), "\"D:\\my disc\\dcom95.exe\" /q:u");
  EXPECT_EQ(QuotedCommandLine("D:\\setup.exe", ""), "\"D:\\setup.exe\"");
}
