/*
 * Exercises the in-memory registry through its Win32-style calls. Each test builds its own
 * MemoryRegistry, seeds it through create_key, put or deny_writes, then compares return codes,
 * sizes and the handle count. The last test also compares the lines that the calls append once a
 * trace is attached.
 */
#include <gtest/gtest.h>

#include "tools/platform/memory_registry.h"

using namespace kz::tools;

namespace {
std::vector<uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }
}  // namespace

TEST(MemoryRegistry, OpenCreateAndCaseInsensitiveNames) {
  MemoryRegistry reg;
  RegKey k = 0, l = 0;
  EXPECT_EQ(reg.open_key(kHkeyLocalMachine, "Software\\Maker", kKeyRead, &k), kErrorFileNotFound);
  EXPECT_EQ(reg.create_key(kHkeyLocalMachine, "Software\\Maker", kKeyWrite, &k), kErrorSuccess);
  EXPECT_TRUE(reg.has_key("HKLM\\software\\MAKER"));
  EXPECT_EQ(reg.open_key(kHkeyLocalMachine, "SOFTWARE", kKeyRead, &l), kErrorSuccess);
  EXPECT_EQ(reg.open_key(l, "maker", kKeyRead, &l), kErrorSuccess);
  // The doubled backslash is not folded into one: the path names no existing key, and the failed
  // open adds no handle.
  EXPECT_EQ(reg.open_key(kHkeyLocalMachine, "Software\\\\Maker", kKeyRead, &l), kErrorFileNotFound);
  // Three, because the second open overwrote l without closing it: k, the handle on SOFTWARE and
  // the one on maker are all still open.
  EXPECT_EQ(reg.open_handles(), 3u);
  EXPECT_EQ(reg.close_key(k), kErrorSuccess);
  EXPECT_EQ(reg.close_key(k), kErrorInvalidHandle);
  EXPECT_EQ(reg.open_key(k, "x", kKeyRead, &l), kErrorInvalidHandle);
  EXPECT_EQ(reg.close_key(kHkeyCurrentUser), kErrorSuccess);  // roots are never really closed
}

TEST(MemoryRegistry, QueryValueSizes) {
  MemoryRegistry reg;
  reg.put("HKCU\\A", "Bin", kRegBinary, Bytes("abcdef"));
  RegKey k = 0;
  ASSERT_EQ(reg.open_key(kHkeyCurrentUser, "a", kKeyRead, &k), kErrorSuccess);
  uint32_t type = 0, size = 0;
  EXPECT_EQ(reg.query_value(k, "bin", &type, nullptr, &size), kErrorSuccess);
  EXPECT_EQ(type, kRegBinary);
  EXPECT_EQ(size, 6u);
  uint8_t buf[8] = {};
  // One byte less than the value holds, so the call fails and size comes back as the length
  // needed.
  size = 5;
  EXPECT_EQ(reg.query_value(k, "Bin", &type, buf, &size), kErrorMoreData);
  EXPECT_EQ(size, 6u);
  EXPECT_EQ(buf[0], 0);  // nothing copied
  size = 8;
  EXPECT_EQ(reg.query_value(k, "Bin", &type, buf, &size), kErrorSuccess);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), size), "abcdef");
  EXPECT_EQ(reg.query_value(k, "Other", &type, buf, &size), kErrorFileNotFound);
}

TEST(MemoryRegistry, DeniedWritesAndTrace) {
  MemoryRegistry reg;
  CallTrace trace;
  // No key is put first, yet the open below succeeds, so deny_writes also brings the key into
  // being.
  reg.deny_writes("HKLM\\Locked");
  reg.set_trace(&trace);
  RegKey k = 0, sub = 0;
  ASSERT_EQ(reg.open_key(kHkeyLocalMachine, "Locked", kKeyAllAccess, &k), kErrorSuccess);
  // The two bytes are the x and the literal's terminating NUL.
  EXPECT_EQ(reg.set_value(k, "V", kRegSz, reinterpret_cast<const uint8_t*>("x"), 2),
            kErrorAccessDenied);
  EXPECT_EQ(reg.create_key(k, "New", kKeyWrite, &sub), kErrorAccessDenied);
  EXPECT_FALSE(reg.modified());
  // Refused calls are traced too, with their error code 5 and the full path behind the handle.
  CallTrace expected = {
      "RegOpenKeyEx(HKLM, \"Locked\", KEY_ALL_ACCESS) = 0",
      "RegSetValueEx(HKLM\\Locked, \"V\", REG_SZ, 2 bytes) = 5",
      "RegCreateKeyEx(HKLM\\Locked, \"New\", KEY_WRITE) = 5",
  };
  EXPECT_EQ(trace, expected);
}
