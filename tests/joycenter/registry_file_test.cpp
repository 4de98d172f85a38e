/*
 * Checks the registry's text form: reading hand-written lines, naming the line that is wrong, and
 * saving and loading again. A line is either a key alone or four fields separated by tabs: key,
 * value name, type and data. Loading returns an empty string on success and a message otherwise.
 * The round trip compares one saved text with another, which covers all keys and values at once,
 * and then looks up the difficult ones singly.
 */
#include <gtest/gtest.h>

#include <filesystem>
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
  // Text gains a terminating NUL when loaded, and the CR before the line feed is not part of it.
  EXPECT_EQ(path->data, (std::vector<uint8_t>{'C', ':', '\\', 'G', 'a', 'm', 'e', 's', 0}));
  const RegValue* joy = reg.find("HKLM\\Hw", "joy");
  ASSERT_TRUE(joy);
  // A type may be given as a number, in which case the data is hex, two digits to a byte.
  EXPECT_EQ(joy->type, 3u);
  EXPECT_EQ(joy->data, (std::vector<uint8_t>{0x00, 0xFF, 0x7F}));
  EXPECT_TRUE(reg.has_key("HKCU\\Empty"));
}

TEST(RegistryFile, ReportsTheBadLine) {
  // The first five lack the type and data, hold a digit that is not hex, have an odd number of
  // digits, name an unknown root and name an unknown type.
  const char* bad[] = {"HKLM\\A\tB\n", "HKLM\\A\tB\t3\t0g\n", "HKLM\\A\tB\t3\t123\n",
                       "HKXX\\A\n", "HKLM\\A\tB\tx\t00\n",
                       // blanks where the tabs go
                       "HKLM\\Software\\Brackenfield\\Rotorvane Installation Path sz C:\\Games\n",
                       "HKLM\\Hw Joy 3 00ff7f\n",
                       // the encoded form with bad hex
                       "=484b4c4d5c4\n", "=zz\tB\tsz\tx\n"};
  for (const char* text : bad) {
    std::istringstream in(std::string("HKLM\\Ok\n") + text);
    MemoryRegistry reg;
    EXPECT_TRUE(LoadRegistryText(in, reg).starts_with("line 2: ")) << text;
  }
  std::istringstream spaced("HKLM\\A Installation Path sz C:\\Games\n");
  MemoryRegistry reg;
  EXPECT_EQ(LoadRegistryText(spaced, reg), "line 1: fields are separated by tabs, not blanks");
  // Blanks inside a key's names are names.
  std::istringstream named("HKLM\\Software\\Microsoft\\Windows NT\\Current Version 4\n");
  EXPECT_EQ(LoadRegistryText(named, reg), "");
  EXPECT_TRUE(reg.has_key("HKLM\\Software\\Microsoft\\Windows NT\\Current Version 4"));
}

TEST(RegistryFile, AFileThatCannotBeReadIsAnError) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path();
  MemoryRegistry reg;
  EXPECT_NE(LoadRegistryFile((dir / "kz_no_such_registry.txt").string(), reg).find("no such registry file"),
            std::string::npos);
  // The folder exists, so it must get a message different from that of a missing file.
  EXPECT_NE(LoadRegistryFile(dir.string(), reg).find("a folder"), std::string::npos);
  // A constructor returns no message, so the failure is kept for error() to give.
  StandinRegistry missing((dir / "kz_no_such_registry.txt").string());
  EXPECT_FALSE(missing.error().empty());
}

TEST(RegistryFile, RoundTrip) {
  MemoryRegistry reg;
  // Holds each byte value once, so the hex form is tried on all of them.
  std::vector<uint8_t> all(256);
  for (int i = 0; i < 256; ++i) all[i] = uint8_t(i);
  reg.put("HKLM\\Hw\\Joy", "All", kRegBinary, all);
  // The escape ends before Q, which is no hex digit, so the text begins with the single byte 0xBF.
  reg.put_text("HKLM\\Hw", "Question", "\xBFQuiere?");
  reg.put_text("HKLM\\Hw", "", "default value");
  reg.put_text("HKCU\\T", "Tabbed", "a\tb");                    // not one line of text: hex
  // These bytes start with a NUL and end in 0xFF, so they cannot be kept as terminated text, yet
  // the type must still come back as kRegSz.
  reg.put("HKCU\\T", "Unterminated", kRegSz, all);               // neither
  // A key without values needs a line of its own, or it would be lost on saving.
  reg.put_key("HKU\\Lonely");
  // Names that a plain field cannot keep: a key ending in CR (a CR LF line loses one CR), a tab
  // and a line feed in names, a key that reads as a value line with blanks for tabs.
  reg.put_key("HKLM\\Cr\r");
  reg.put_key("HKLM\\Only\r\r");
  reg.put_text("HKLM\\Tab\tbed", "Line\nfeed", "x");
  reg.put_text("HKLM\\Ends\r", "Cr\r", "y");
  reg.put_key("HKLM\\Spaced Installation Path sz C:");
  std::stringstream file;
  SaveRegistryText(file, reg);
  MemoryRegistry back;
  ASSERT_EQ(LoadRegistryText(file, back), "");
  std::stringstream again;
  SaveRegistryText(again, back);
  // Saving what was loaded must give the same text, byte for byte.
  EXPECT_EQ(again.str(), file.str());
  EXPECT_EQ(back.find("HKLM\\Hw\\Joy", "All")->data, all);
  EXPECT_EQ(back.find("HKCU\\T", "Tabbed")->data,
            (std::vector<uint8_t>{'a', '\t', 'b', 0}));
  EXPECT_EQ(back.find("HKCU\\T", "Unterminated")->type, kRegSz);
  EXPECT_TRUE(back.has_key("HKU\\Lonely"));
  EXPECT_TRUE(back.has_key("HKLM\\Cr\r"));
  // Finding this key would mean that the reader took the name's own CR for part of the line
  // ending.
  EXPECT_FALSE(back.has_key("HKLM\\Cr"));
  EXPECT_TRUE(back.has_key("HKLM\\Only\r\r"));
  EXPECT_TRUE(back.has_key("HKLM\\Spaced Installation Path sz C:"));
  ASSERT_TRUE(back.find("HKLM\\Tab\tbed", "Line\nfeed"));
  ASSERT_TRUE(back.find("HKLM\\Ends\r", "Cr\r"));
  EXPECT_EQ(back.find("HKLM\\Ends\r", "Cr\r")->data, (std::vector<uint8_t>{'y', 0}));
  // Written as a Windows file would be, CR LF, the same file loads the same.
  std::string crlf;
  // Puts a CR before each line feed, so the key whose name ends in CR is tried with a real CR LF
  // after it.
  for (char c : file.str()) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  std::istringstream windows(crlf);
  MemoryRegistry from_windows;
  ASSERT_EQ(LoadRegistryText(windows, from_windows), "");
  std::stringstream third;
  SaveRegistryText(third, from_windows);
  EXPECT_EQ(third.str(), file.str());
  // A byte above 0x7F is written as it is and does not push the value into hex.
  EXPECT_NE(file.str().find("HKLM\\Hw\tQuestion\tsz\t\xBFQuiere?\n"), std::string::npos);
}
