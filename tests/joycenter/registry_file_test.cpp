#include <gtest/gtest.h>

#include <sstream>

#include "tools/platform/registry_file.h"

using namespace kz::tools;

TEST(RegistryFile, ReadsHandWrittenText) {
  std::istringstream in(
      "# a comment\n"
      "\n"
      "HKLM\\Software\\Brackenfield\\Rotorvane\tInstallation Path\tsz\tC:\\Games\r\n"
      "HKCU\\Empty\n"
      "HKLM\\Hw\tJoy\t3\t00ff7f\n");
  MemoryRegistry reg;
  ASSERT_EQ(LoadRegistryText(in, reg), "");
  const RegValue* path = reg.find("HKLM\\Software\\Brackenfield\\Rotorvane", "Installation Path");
  ASSERT_TRUE(path);
  EXPECT_EQ(path->type, kRegSz);
  EXPECT_EQ(path->data, (std::vector<uint8_t>{'C', ':', '\\', 'G', 'a', 'm', 'e', 's', 0}));
  const RegValue* joy = reg.find("HKLM\\Hw", "joy");
  ASSERT_TRUE(joy);
  EXPECT_EQ(joy->type, 3u);
  EXPECT_EQ(joy->data, (std::vector<uint8_t>{0x00, 0xFF, 0x7F}));
  EXPECT_TRUE(reg.has_key("HKCU\\Empty"));
}

TEST(RegistryFile, ReportsTheBadLine) {
  const char* bad[] = {"HKLM\\A\tB\n", "HKLM\\A\tB\t3\t0g\n", "HKLM\\A\tB\t3\t123\n",
                       "HKXX\\A\n", "HKLM\\A\tB\tx\t00\n"};
  for (const char* text : bad) {
    std::istringstream in(std::string("HKLM\\Ok\n") + text);
    MemoryRegistry reg;
    EXPECT_TRUE(LoadRegistryText(in, reg).starts_with("line 2: ")) << text;
  }
}

TEST(RegistryFile, RoundTrip) {
  MemoryRegistry reg;
  std::vector<uint8_t> all(256);
  for (int i = 0; i < 256; ++i) all[i] = uint8_t(i);
  reg.put("HKLM\\Hw\\Joy", "All", kRegBinary, all);
  reg.put_text("HKLM\\Hw", "Question", "\xBFQuiere?");
  reg.put_text("HKLM\\Hw", "", "default value");
  reg.put_text("HKCU\\T", "Tabbed", "a\tb");                    // not one line of text: hex
  reg.put("HKCU\\T", "Unterminated", kRegSz, all);               // neither
  reg.put_key("HKU\\Lonely");
  std::stringstream file;
  SaveRegistryText(file, reg);
  MemoryRegistry back;
  ASSERT_EQ(LoadRegistryText(file, back), "");
  std::stringstream again;
  SaveRegistryText(again, back);
  EXPECT_EQ(again.str(), file.str());
  EXPECT_EQ(back.find("HKLM\\Hw\\Joy", "All")->data, all);
  EXPECT_EQ(back.find("HKCU\\T", "Tabbed")->data,
            (std::vector<uint8_t>{'a', '\t', 'b', 0}));
  EXPECT_EQ(back.find("HKCU\\T", "Unterminated")->type, kRegSz);
  EXPECT_TRUE(back.has_key("HKU\\Lonely"));
  EXPECT_NE(file.str().find("HKLM\\Hw\tQuestion\tsz\t\xBFQuiere?\n"), std::string::npos);
}
