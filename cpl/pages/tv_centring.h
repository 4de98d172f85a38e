// The TV picture's position: moved a click at a time by strobes of the encoder's register 5,
// counted as vertical and horizontal offsets, and stored per mode as four counts (up, down,
// left, right) that the driver applies when it sets the mode.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cpl/centring/centring_pad.h"
#include "cpl/driver/display_records.h"
#include "cpl/platform/platform.h"

namespace kz::cpl {

// The four stored counts; a count read above the limit is the limit.
struct TvCounts {
  int32_t up = 0, down = 0, left = 0, right = 0;
  friend bool operator==(const TvCounts&, const TvCounts&) = default;
};
inline constexpr int32_t kTvCountLimit = 255;

// up = V when V >= 0, down = -V when V < 0, left = -H when H < 0, right = H when H >= 0.
TvCounts EncodeTvCounts(int32_t vertical, int32_t horizontal);
// V = up, else -down, else 0; H = right, else -left, else 0.
void DecodeTvCounts(const TvCounts& counts, int32_t& vertical, int32_t& horizontal);
// "%X,%X,%X,%X".
std::string FormatTvCounts(const TvCounts& counts);
// Exactly four hexadecimal counts separated by commas; anything else (also "") is no value.
std::optional<TvCounts> ParseTvCounts(std::string_view text);

// The centring strobes: register 5 takes a direction code, then 15 (no direction).
inline constexpr uint16_t kTvStrobeRegister = 5;
enum class TvStrobe : uint8_t { Up = 13, Down = 14, Left = 7, Right = 11, Idle = 15 };
void SendTvStrobe(DriverChannel& driver, TvStrobe direction);

// The mode text of the TV page: "%dx%dx%d", or "Unsupported resolution" above 800 pixels wide.
inline constexpr std::string_view kUnsupportedResolution = "Unsupported resolution";
inline constexpr int32_t kTvWidestMode = 800;
std::string TvModeText(const DisplayMode& mode);

class TvCentring {
 public:
  // Reads the counts stored under `valueName` (none stored: all 0) and starts the offsets from
  // them.
  void Load(const Platform& p, std::string valueName);
  // The pad's click: an arrow strobes once and counts; the centre re-centres the encoder by
  // writing register 0 with the other value and then with its own, and the offsets become 0.
  void OnPadClick(DriverChannel& driver, PadRegion region);
  // Stores the offsets' counts; they become what Cancel returns to.
  void Apply(const Platform& p);
  // Strobes the picture back to where it was at opening or at the last Apply and stores the
  // counts of then.
  void Reset(const Platform& p);

  int32_t vertical() const { return vertical_; }
  int32_t horizontal() const { return horizontal_; }
  const TvCounts& kept() const { return kept_; }

 private:
  void Store(const Platform& p, const TvCounts& counts);

  std::string valueName_;
  int32_t vertical_ = 0, horizontal_ = 0;
  int32_t vertical0_ = 0, horizontal0_ = 0;
  TvCounts kept_;
};

}  // namespace kz::cpl
