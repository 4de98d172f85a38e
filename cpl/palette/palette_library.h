// The palette hardware library: the display controller's primary palette (256 entries, the
// desktop) and secondary palette (32 entries, the video overlay) written and read through the
// ports, the correction-mode register, and the brightness and contrast ramps built from the
// palettes found in the hardware. The desktop-gamma and video-chroma pages drive it; in this
// edition only the screen-depth query runs, for the settings reload of the hidden window.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "cpl/palette/palette_ports.h"
#include "cpl/palette/ramps.h"
#include "cpl/platform/debug_output.h"
#include "cpl/platform/drawing.h"
#include "cpl/platform/screen_caps.h"
#include "cpl/platform/vga_ports.h"

namespace kz::cpl {

inline constexpr size_t kPrimaryEntries = 256;
inline constexpr size_t kSecondaryEntries = 32;
using PrimaryTable = std::array<DacEntry, kPrimaryEntries>;
using SecondaryTable = std::array<DacEntry, kSecondaryEntries>;

// Which correction the library serves: its bits in register E0.
enum class CorrectionSelector : int32_t { Gamma = 0, Chroma = 1 };

// BITSPIXEL of a screen device context.
inline int32_t GetScreenBitsPerPixel(ScreenCaps& screen) { return screen.BitsPerPixel(); }
// The screen's pixel at (x, y) (GetPixel of the screen).
inline ColorRef GetScreenPixel(Drawing& drawing, int32_t x, int32_t y) {
  return drawing.ScreenPixel(x, y);
}
// Decimal text, "-" before a negative value.
std::string FormatInt(int32_t value);
// A decimal number of at most 9 digits with an optional "-"; none for anything else.
std::optional<int32_t> ParseInt(std::string_view text);
// The 9-bit value spread over bits 3-5 of E5 (bits 0-2), E6 (bits 3-5) and E7 (bits 6-8), each
// register's other bits kept; and read back.
uint32_t SpreadValue(uint32_t value, std::array<uint8_t, 3>& registers);
uint32_t GatherValue(const std::array<uint8_t, 3>& registers);
// A component as a percentage of 255, truncated.
int32_t ComponentPercent(uint8_t component);

class PaletteLibrary {
 public:
  PaletteLibrary(VgaPorts& ports, DebugOutput& debug) : ports_(ports), debug_(debug) {}

  // PaletteState for a screen depth and a correction: the largest component m (63 at 8 bits per
  // pixel or less, else 255) and the masks of every E0 write (OR 0x10 above 8 bits).
  void Initialise(int32_t bitsPerPixel, CorrectionSelector selector);
  int32_t bitsPerPixel() const { return bitsPerPixel_; }
  int32_t largest() const { return largest_; }

  // The extended registers; the I/O base is read once.
  uint8_t ReadExtReg(uint8_t reg);
  void WriteExtReg(uint8_t reg, uint8_t value);
  uint8_t ReadE0() { return ReadExtReg(kExtCorrection); }
  // Stores (value | OR mask) & AND mask.
  void WriteE0(uint8_t value);

  // Whole palettes. A write goes to the primary or (E0 bit 5) secondary palette, with E0 put
  // back after; a read does the same with E0 written 0 meanwhile. False when the controller does
  // not answer: the palette is then left as far as it got (untouched when it never answers) and
  // the failure goes to the debug log.
  bool WritePrimaryPalette(const PrimaryTable& table);
  bool WriteSecondaryPalette(const SecondaryTable& table);
  bool ReadPrimaryPalette(PrimaryTable& table);
  bool ReadSecondaryPalette(SecondaryTable& table);
  // One entry of either palette; an index past the palette is refused.
  bool WritePrimaryEntry(size_t index, const DacEntry& rgb);
  bool WriteSecondaryEntry(size_t index, const DacEntry& rgb);
  bool ReadPrimaryEntry(size_t index, DacEntry& rgb);
  bool ReadSecondaryEntry(size_t index, DacEntry& rgb);
  // The 9-bit value of E5 to E7, written and read.
  void WriteSpreadValue(uint32_t value);
  uint32_t ReadSpreadValue();

  // The correction mode of the selector's two bits of E0.
  int32_t GetCorrectionMode();
  // mode & 3 (3 counts as 0) into the selector's bits, except the mode of the other table at 8
  // bits per pixel or less (gamma 2, chroma 1); answers the mode now set.
  int32_t SetCorrectionMode(int32_t mode);

  // The palette found in the hardware is saved once; the working table becomes the saved one
  // at 8 bits per pixel or less, else the straight ramp round(i x m / 255) (primary) or
  // round(i x m / 31) (secondary); it is written.
  bool LoadPrimaryPalette();
  bool LoadSecondaryPalette();

  // Entry i, component j: the entry ContrastLevel(contrast[j], i, n) of `base` (0 below the
  // table, m past it) raised or lowered by brightness[j] along `curve`; written.
  bool ApplyPrimaryRamp(RampCurve curve, const std::array<int32_t, 3>& brightness,
                        const std::array<int32_t, 3>& contrast, const PrimaryTable& base);
  bool ApplySecondaryRamp(RampCurve curve, const std::array<int32_t, 3>& brightness,
                          const std::array<int32_t, 3>& contrast, const SecondaryTable& base);

  const PrimaryTable& savedPrimary() const { return savedPrimary_; }
  const SecondaryTable& savedSecondary() const { return savedSecondary_; }
  const PrimaryTable& workPrimary() const { return workPrimary_; }
  const SecondaryTable& workSecondary() const { return workSecondary_; }
  bool primarySaved() const { return primarySaved_; }
  bool secondarySaved() const { return secondarySaved_; }

 private:
  uint16_t ExtBase();
  // E0 routed to one palette while `body` runs, then put back.
  template <class Body>
  bool WithPalette(bool secondary, bool zeroE0, Body body);
  bool WriteEntries(std::span<const DacEntry> table);
  bool ReadEntries(std::span<DacEntry> table);
  void ReportNoAnswer();

  VgaPorts& ports_;
  DebugOutput& debug_;
  int32_t bitsPerPixel_ = 0;
  int32_t largest_ = 255;
  uint8_t orMask_ = 0x10;
  uint8_t andMask_ = 0xFF;
  CorrectionSelector selector_ = CorrectionSelector::Gamma;
  uint16_t extBase_ = 0;
  bool primarySaved_ = false;
  bool secondarySaved_ = false;
  PrimaryTable savedPrimary_{};
  SecondaryTable savedSecondary_{};
  PrimaryTable workPrimary_{};
  SecondaryTable workSecondary_{};
};

}  // namespace kz::cpl
