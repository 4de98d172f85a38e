// The texts of the card-information page: version, resolution and rate formats, and the string
// ids chosen by colour depth, memory size, device, correction state and TV status.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "cpl/driver/display_records.h"

namespace kz::cpl {

// "%u.%02u.00 (Build %04u)." of major, minor and build.
std::string DriverVersionText(const ProductVersion3& v);
// "%01u.%02u.%02u." of the three numbers (the extension and the 3D library).
std::string ShortVersionText(const ProductVersion3& v);
// "%d x %d." of width and height.
std::string ResolutionText(int32_t width, int32_t height);
// "Interlaced" for the rate 43, else "%u Hz.".
std::string RefreshRateText(int32_t rate);
// "%u.%02u.%02u (Build %02u)." of major, minor, sub and build, or "%u.%02u.%02u." when the build
// byte is 0.
std::string BiosVersionText(const std::array<uint8_t, 4>& bios);

// The colour text by bits per pixel (4, 8, 16, 24, 32; anything else is unknown).
uint16_t ColourTextId(int32_t bitsPerPixel);
// The memory text of 1, 1.5, 2, 3 and 4 MB; none for any other size.
std::optional<uint16_t> MemoryTextId(uint32_t bytes);
// The card title by device identifier and the 3D add-in.
uint16_t CardTitleId(uint16_t deviceId, int32_t addInPresent);
// The desktop-gamma or video-chroma line: not available at 8 bits per pixel or less (an unknown
// depth included), else enabled when the flag is 1.
uint16_t CorrectionStateId(int32_t bitsPerPixel, int32_t on);
// The detected TV output: composite, else S-video, else not present.
uint16_t TvOutputTextId(const TvStatus& tv);
// The TV output's state: "Off." when the output is off, else "On.".
uint16_t TvStateTextId(const TvStatus& tv);

}  // namespace kz::cpl
