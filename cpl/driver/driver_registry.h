// The registry values shared with the display driver and the product's own values. Every value
// is REG_SZ text. A read that fails, finds a text longer than its buffer or a text without its
// terminator yields "" and 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "cpl/driver/display_records.h"
#include "cpl/platform/registry.h"

namespace kz::cpl {

inline constexpr std::string_view kProductKey = "Software\\Korvane Semiconductor\\Quillon 95";
inline constexpr std::string_view kDriverKey = "Software\\Korvane Semiconductor\\Driver";
inline constexpr std::string_view kDisplaySettingsKey = "Display\\Settings";
inline constexpr size_t kValueBufferSize = 80;

// The subkeys of the driver key.
enum class DriverKeyKind : int32_t {
  ScreenCentering = 0,      // "%dx%dx%ux%u" = "%02x,%02x,%02x,%02x,%02x" or ""
  CurrentRefreshRates = 1,  // "%dx%dx%d" = "%d"; "FullScreen3DOverride" = "60"
  FifoOverrides = 2,
  HwAcceleration = 3,        // "EnableFIFOWaits", "DisableCacheControl" and the switches = "%d"
  OverrideRefreshRates = 4,  // "%dx%dx%d" = "1" or ""
  Veloran = 5,
  ResolutionPreferences = 6,
  Root = 7,        // the path ends in the backslash
  TvFeatures = 8,  // mode text = "%X,%X,%X,%X"; "Sharpness" and the others = "%X"
};

// The driver key, a backslash and the kind's subkey; an unknown kind gives the path of kind 7.
std::string DriverKeyPath(int32_t kind);
inline std::string DriverKeyPath(DriverKeyKind kind) {
  return DriverKeyPath(static_cast<int32_t>(kind));
}

// Reads a text value of an open key into a buffer of `bufferSize` bytes; false when it cannot be
// read, is longer than the buffer or has no terminator.
bool QueryText(Registry& registry, RegKey key, std::string_view name, size_t bufferSize,
               std::string& out);
// Writes `text` as REG_SZ with its terminator.
bool SetText(Registry& registry, RegKey key, std::string_view name, std::string_view text);

// "%dx%dx%d" of a mode's width, height and bits per pixel: the value name of its refresh rate,
// of its refresh-rate override and of its TV centring.
std::string ModeValueName(const DisplayMode& mode);

// On the product key, created when missing (also by a read), full access.
bool ReadProductValue(Registry& registry, std::string_view name, std::string& out);
bool WriteProductValue(Registry& registry, std::string_view name, std::string_view text);
// On the product key only when it exists (it is not created), read access.
bool ReadExistingProductValue(Registry& registry, std::string_view name, std::string& out);
// On DriverKeyPath(kind), created when missing (also by a read), full access.
bool ReadDriverValue(Registry& registry, DriverKeyKind kind, std::string_view name,
                     std::string& out);
bool WriteDriverValue(Registry& registry, DriverKeyKind kind, std::string_view name,
                      std::string_view text);
// Deletes the value under DriverKeyPath(kind) when the key exists (the key is not created).
bool DeleteDriverValue(Registry& registry, DriverKeyKind kind, std::string_view name);
// The decimal value of ReadDriverValue; 0 when missing, empty or not a decimal number.
int32_t ReadDriverInt(Registry& registry, DriverKeyKind kind, std::string_view name);
// The decimal value of a product-key text such as "GAMMA_ON/OFF"; 0 when it cannot be read or
// lies outside [min, max].
int32_t ReadProductInt(Registry& registry, std::string_view name, int32_t min, int32_t max);

// "FullScreen3DOverride" under the refresh-rate key. Setting it creates the key as every write
// of a driver value does; asking and clearing open the key and never create it.
bool SetFullScreen3DOverride(Registry& registry);
bool ClearFullScreen3DOverride(Registry& registry);
bool HasFullScreen3DOverride(Registry& registry);

// "Resolution" ("width,height") and "BitsPerPixel" of the current hardware profile. A value that
// cannot be read sets its fields to -1; true only when the key opened and both were read.
bool ReadDisplaySettings(Registry& registry, DisplayMode& mode);

}  // namespace kz::cpl
