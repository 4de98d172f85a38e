// The registry contract with the display driver: key paths, text values with their terminator,
// the override value that lives apart, and the display settings of the hardware profile.
#include "cpl/driver/driver_registry.h"

#include <gtest/gtest.h>

#include "memory_registry.h"

namespace kz::cpl {
namespace {

constexpr RegRoot kLm = RegRoot::LocalMachine;
constexpr RegRoot kCc = RegRoot::CurrentConfig;

TEST(DriverRegistry, KeyPaths) {
  const char* const expected[] = {
      "Software\\Korvane Semiconductor\\Driver\\Screen Centering",
      "Software\\Korvane Semiconductor\\Driver\\Current Refresh Rates",
      "Software\\Korvane Semiconductor\\Driver\\FIFO Overrides",
      "Software\\Korvane Semiconductor\\Driver\\HW Acceleration Settings",
      "Software\\Korvane Semiconductor\\Driver\\Override Refresh Rates",
      "Software\\Korvane Semiconductor\\Driver\\Veloran",
      "Software\\Korvane Semiconductor\\Driver\\Resolution Preferences",
      "Software\\Korvane Semiconductor\\Driver\\",
      "Software\\Korvane Semiconductor\\Driver\\TV Features",
  };
  // The index doubles as the numeric value of DriverKeyKind, so the order of the table above is
  // part of the contract. Entry 7 is the driver key itself, with its trailing backslash.
  for (int32_t kind = 0; kind < 9; ++kind) EXPECT_EQ(DriverKeyPath(kind), expected[kind]);
  // A kind just past either end falls back to entry 7 instead of reading outside a table.
  EXPECT_EQ(DriverKeyPath(9), expected[7]);
  EXPECT_EQ(DriverKeyPath(-1), expected[7]);
}

TEST(DriverRegistry, ProductValuesRoundTripAndCreateTheKey) {
  fake::MemoryRegistry registry;
  // The old content shows that a failed read empties the text and does not leave the caller's
  // value in place.
  std::string text = "stale";
  EXPECT_FALSE(ReadProductValue(registry, "Mfg", text));
  EXPECT_EQ(text, "");
  EXPECT_TRUE(registry.HasKey(kLm, "Software\\Korvane Semiconductor\\Quillon 95"));  // by a read

  EXPECT_TRUE(WriteProductValue(registry, "GAMMA_ON/OFF", "1"));
  // The key and the value are looked up in a different letter case than they were written in,
  // because registry names ignore case. The raw bytes show that the terminating zero is stored
  // along with the text.
  EXPECT_EQ(registry.Raw(kLm, "SOFTWARE\\korvane semiconductor\\QUILLON 95", "gamma_on/off"),
            (std::vector<uint8_t>{'1', 0}));
  EXPECT_TRUE(ReadProductValue(registry, "Gamma_On/Off", text));
  EXPECT_EQ(text, "1");
  // Reads and writes alike must close the keys they open, on the failing read as well.
  EXPECT_EQ(registry.OpenHandles(), 0u);
}

TEST(DriverRegistry, TextsTooLongOrUnterminatedAreMissing) {
  fake::MemoryRegistry registry;
  const std::string path(kProductKey);
  // The limit counts the terminator: 79 characters and the zero make 80 bytes and are accepted,
  // while 80 characters make 81 and count as missing.
  registry.SetText(kLm, path, "Fits", std::string(79, 'a'));
  registry.SetText(kLm, path, "TooLong", std::string(80, 'a'));
  // "Open" has characters but no closing zero, and "Empty" has no bytes at all, not even the
  // terminator an empty text would have. Both must be treated as absent, not read past their end.
  registry.SetRaw(kLm, path, "Open", REG_SZ, {'a', 'b'});
  registry.SetRaw(kLm, path, "Empty", REG_SZ, {});
  std::string text;
  EXPECT_TRUE(ReadProductValue(registry, "Fits", text));
  EXPECT_EQ(text.size(), 79u);
  for (const char* name : {"TooLong", "Open", "Empty"}) {
    SCOPED_TRACE(name);
    // Set again on each round, since the read before it has already emptied the text.
    text = "stale";
    EXPECT_FALSE(ReadProductValue(registry, name, text));
    EXPECT_EQ(text, "");
  }
}

TEST(DriverRegistry, DriverValuesAndIntegers) {
  fake::MemoryRegistry registry;
  EXPECT_TRUE(WriteDriverValue(registry, DriverKeyKind::CurrentRefreshRates, "1024x768x16", "75"));
  // Reads back through the number 1 what was written through the enumerator, which ties
  // CurrentRefreshRates to that path.
  EXPECT_EQ(registry.Text(kLm, DriverKeyPath(1), "1024x768x16"), "75");
  EXPECT_EQ(ReadDriverInt(registry, DriverKeyKind::CurrentRefreshRates, "1024x768x16"), 75);
  EXPECT_EQ(ReadDriverInt(registry, DriverKeyKind::CurrentRefreshRates, "640x480x8"), 0);
  // The whole text has to be a number: a trailing letter, a leading space or a fraction spoils it.
  // The result is then 0, the same as for a missing value, so a caller cannot tell the two apart.
  for (const char* text : {"", "7x", " 7", "7.5"}) {
    SCOPED_TRACE(text);
    WriteDriverValue(registry, DriverKeyKind::HwAcceleration, "EnableFIFOWaits", text);
    EXPECT_EQ(ReadDriverInt(registry, DriverKeyKind::HwAcceleration, "EnableFIFOWaits"), 0);
  }
  WriteProductValue(registry, "CHROMA_ON/OFF", "2");
  EXPECT_EQ(ReadProductInt(registry, "CHROMA_ON/OFF", 0, 1), 0);  // out of range
}

TEST(DriverRegistry, FullScreenOverrideIsCreatedAsEveryDriverValue) {
  fake::MemoryRegistry registry;
  // Asking for the override or clearing it must not create the key, unlike the product read above,
  // which does.
  EXPECT_FALSE(HasFullScreen3DOverride(registry));
  EXPECT_FALSE(ClearFullScreen3DOverride(registry));
  EXPECT_FALSE(registry.HasKey(kLm, DriverKeyPath(DriverKeyKind::CurrentRefreshRates)));

  EXPECT_TRUE(SetFullScreen3DOverride(registry));
  // The override is the text "60" with its terminator, three bytes in the refresh rate key, and
  // not a binary number.
  EXPECT_EQ(registry.Raw(kLm, DriverKeyPath(1), "FullScreen3DOverride"),
            (std::vector<uint8_t>{'6', '0', 0}));
  EXPECT_TRUE(HasFullScreen3DOverride(registry));
  // Clearing reports whether there was something to remove, so the first call succeeds and the
  // repeated one returns false.
  EXPECT_TRUE(ClearFullScreen3DOverride(registry));
  EXPECT_FALSE(HasFullScreen3DOverride(registry));
  EXPECT_FALSE(ClearFullScreen3DOverride(registry));
}

TEST(DriverRegistry, DisplaySettings) {
  fake::MemoryRegistry registry;
  DisplayMode mode;
  // Reading the settings leaves the hardware profile as it was: a missing key is reported and not
  // created.
  EXPECT_FALSE(ReadDisplaySettings(registry, mode));  // no key
  EXPECT_FALSE(registry.HasKey(kCc, kDisplaySettingsKey));

  registry.SetText(kCc, kDisplaySettingsKey, "Resolution", "1024,768");
  // A false result does not mean an untouched mode. Resolution and depth are read independently,
  // so the valid size is filled in and the missing depth becomes -1.
  EXPECT_FALSE(ReadDisplaySettings(registry, mode));  // no depth
  EXPECT_EQ(mode.width, 1024);
  EXPECT_EQ(mode.height, 768);
  EXPECT_EQ(mode.bitsPerPixel, -1);

  registry.SetText(kCc, kDisplaySettingsKey, "BitsPerPixel", "16");
  EXPECT_TRUE(ReadDisplaySettings(registry, mode));
  EXPECT_EQ(mode.bitsPerPixel, 16);

  // The size must be exactly two positive numbers with one comma and no spaces, and 70000 is too
  // large. One bad half spoils both: ",768" gives -1 for the height as well. The depth is still
  // read as 16 each time.
  for (const char* bad : {"1024", "1024,768,1", "1024x768", "-1,768", "1024, 768", "0,768",
                          "1024,", ",768", "70000,768"}) {
    SCOPED_TRACE(bad);
    registry.SetText(kCc, kDisplaySettingsKey, "Resolution", bad);
    EXPECT_FALSE(ReadDisplaySettings(registry, mode));
    EXPECT_EQ(mode.width, -1);
    EXPECT_EQ(mode.height, -1);
    EXPECT_EQ(mode.bitsPerPixel, 16);
  }
  // The reverse case: the resolution is good, but the depth has trailing letters and is refused
  // whole, not cut down to 16.
  registry.SetText(kCc, kDisplaySettingsKey, "Resolution", "800,600");
  registry.SetText(kCc, kDisplaySettingsKey, "BitsPerPixel", "16bpp");
  EXPECT_FALSE(ReadDisplaySettings(registry, mode));
  EXPECT_EQ(mode.bitsPerPixel, -1);
}

}  // namespace
}  // namespace kz::cpl
