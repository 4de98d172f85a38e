/*
 * Turns raw driver numbers into the page's wording. Version, resolution and rate functions format
 * a string directly, while the others return a string-table id that the caller loads. All of them
 * depend only on their arguments.
 */
#include "cpl/pages/card_texts.h"

#include "cpl/strings/format_text.h"
#include "cpl/strings/string_ids.h"

namespace kz::cpl {
namespace {

// The %u format reads an unsigned int from a variable argument list, so the fixed-width values are
// converted to exactly that type.
unsigned U(uint32_t v) { return static_cast<unsigned>(v); }

}  // namespace

std::string DriverVersionText(const ProductVersion3& v) {
  // The middle "00" is fixed text: version 4, 3, 1234 gives "4.03.00 (Build 1234).".
  return FormatText("%u.%02u.00 (Build %04u).", U(v.major), U(v.minor), U(v.build));
}

std::string ShortVersionText(const ProductVersion3& v) {
  return FormatText("%01u.%02u.%02u.", U(v.major), U(v.minor), U(v.build));
}

std::string ResolutionText(int32_t width, int32_t height) {
  return FormatText("%d x %d.", width, height);
}

std::string RefreshRateText(int32_t rate) {
  if (rate == DisplayMode::kInterlaced) return "Interlaced";
  return FormatText("%u Hz.", static_cast<unsigned>(rate));
}

std::string BiosVersionText(const std::array<uint8_t, 4>& b) {
  // The last byte is the build: 2, 5, 1, 0 gives "2.05.01." and 2, 5, 1, 7 gives "2.05.01 (Build
  // 07).".
  if (b[3] == 0) return FormatText("%u.%02u.%02u.", U(b[0]), U(b[1]), U(b[2]));
  return FormatText("%u.%02u.%02u (Build %02u).", U(b[0]), U(b[1]), U(b[2]), U(b[3]));
}

uint16_t ColourTextId(int32_t bitsPerPixel) {
  switch (bitsPerPixel) {
    case 4: return str::kColours4;
    case 8: return str::kColours8;
    case 16: return str::kColours16;
    case 24: return str::kColours24;
    case 32: return str::kColours32;
    default: return str::kColoursUnknown;
  }
}

std::optional<uint16_t> MemoryTextId(uint32_t bytes) {
  // Only exact sizes match: 0x180000 is 1,572,864 bytes, or 1.5 MB, and one byte more gives no
  // text.
  switch (bytes) {
    case 0x100000: return str::kMemory1M;
    case 0x180000: return str::kMemory1M5;
    case 0x200000: return str::kMemory2M;
    case 0x300000: return str::kMemory3M;
    case 0x400000: return str::kMemory4M;
    default: return std::nullopt;
  }
}

uint16_t CardTitleId(uint16_t deviceId, int32_t addInPresent) {
  switch (deviceId) {
    case 0x3B17: return str::kTitlePyrrel;
    case 0x3B2E: return str::kTitleTavrin;
    case 0x3B45: return str::kTitleSolvek;
    // This is the only device whose title depends on the add-in; unlisted devices share the
    // default title.
    case 0x3B5C: return addInPresent ? str::kTitleOrdaneWithAddIn : str::kTitleOrdane;
    default: return str::kTitleGavoth;
  }
}

uint16_t CorrectionStateId(int32_t bitsPerPixel, int32_t on) {
  // Depth is tested first, so a flag of 1 at 8 bits still reads as not available. Above that, only
  // exactly 1 counts as enabled.
  if (bitsPerPixel <= 8) return str::kNotAvailableAt8Bits;
  return on == 1 ? str::kEnabled : str::kDisabled;
}

uint16_t TvOutputTextId(const TvStatus& tv) {
  // Composite wins when both outputs are reported.
  if (tv.composite == 1) return str::kComposite;
  if (tv.sVideo == 1) return str::kSVideo;
  return str::kNotPresent;
}

uint16_t TvStateTextId(const TvStatus& tv) { return tv.tvOff ? str::kOffDot : str::kOnDot; }

}  // namespace kz::cpl
