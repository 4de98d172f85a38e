// What the display driver reports, as the pages read it: the current display mode with its
// selectable refresh rates, the board's identity and versions, and the TV output's status.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace kz::cpl {

// The rates the "QR" command leaves: eight entries in Hz, the list ending at the first 255.
struct RateList {
  static constexpr uint16_t kEnd = 255;
  std::array<uint16_t, 8> entries{kEnd, kEnd, kEnd, kEnd, kEnd, kEnd, kEnd, kEnd};

  size_t Count() const {
    size_t n = 0;
    while (n < entries.size() && entries[n] != kEnd) ++n;
    return n;
  }
};

// Index of a screen width in the list of virtual resolutions: 640, 800, 1024, 1152, 1280, 1600;
// any other width is 6.
uint32_t ResolutionIndex(int32_t width);

struct DisplayMode {
  static constexpr int32_t kInterlaced = 43;  // the refresh rate that stands for interlaced
  int32_t bitsPerPixel = -1;                  // -1 when it cannot be read
  uint32_t resolutionIndex = 6;
  int32_t width = -1;
  int32_t height = -1;
  int32_t refreshRate = 0;  // the result of "QR"
  RateList rates;
};

struct ProductVersion3 {
  uint16_t major = 0;
  uint16_t minor = 0;
  uint16_t build = 0;  // the third number
  friend bool operator==(const ProductVersion3&, const ProductVersion3&) = default;
};

struct BoardInfo {
  uint16_t deviceId = 0;
  uint32_t memorySize = 0;  // bytes
  std::array<uint8_t, 4> biosVersion{};  // major, minor, sub, build
  ProductVersion3 extensionVersion;
  ProductVersion3 libraryVersion;  // the add-in's 3D library: major, minor, third number
  ProductVersion3 driverVersion;
  int32_t addInPresent = 0;
};

struct TvStatus {
  int32_t vgaMonitor = 0;
  int32_t composite = 0;
  int32_t sVideo = 0;
  int32_t tvOff = 0;
  int32_t pal = 0;  // 0 is NTSC
  friend bool operator==(const TvStatus&, const TvStatus&) = default;
};

}  // namespace kz::cpl
