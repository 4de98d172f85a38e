/*
 * Moves the TV picture by writing direction codes to an encoder register and keeps a signed offset
 * per axis as the tally of those moves. Load must come first, since it sets the value name that
 * the later stores use and the baseline that Reset returns to. A click changes the picture and the
 * offsets but not the registry. Apply stores the offsets as counts and makes them the new
 * baseline, while Reset strobes the difference back and stores the baseline's counts.
 */
#include "cpl/pages/tv_centring.h"

#include <algorithm>
#include <array>
#include <limits>

#include "cpl/driver/driver_registry.h"
#include "cpl/driver/escape_commands.h"
#include "cpl/driver/strict_parse.h"
#include "cpl/strings/format_text.h"

namespace kz::cpl {
namespace {

constexpr DriverKeyKind kTvKey = DriverKeyKind::TvFeatures;
constexpr uint16_t kRecentreRegister = 0;

// Zero or negative `times` sends nothing, which lets Reset pass differences of either sign.
void Strobes(DriverChannel& driver, TvStrobe direction, int32_t times) {
  for (int32_t i = 0; i < times; ++i) SendTvStrobe(driver, direction);
}

}  // namespace

// The sign picks the count, so at most one of each pair is nonzero: V = 3 and H = -2 give up 3,
// down 0, left 2, right 0.
TvCounts EncodeTvCounts(int32_t v, int32_t h) {
  return {v >= 0 ? v : 0, v < 0 ? -v : 0, h < 0 ? -h : 0, h >= 0 ? h : 0};
}

// Should both counts of a pair be positive, up and right win: up 2 with down 5 gives V = 2.
void DecodeTvCounts(const TvCounts& c, int32_t& vertical, int32_t& horizontal) {
  vertical = c.up > 0 ? c.up : c.down > 0 ? -c.down : 0;
  horizontal = c.right > 0 ? c.right : c.left > 0 ? -c.left : 0;
}

std::string FormatTvCounts(const TvCounts& c) {
  // Counts of 10, 0, 0 and 31 become "A,0,0,1F".
  return FormatText("%X,%X,%X,%X", static_cast<unsigned>(c.up), static_cast<unsigned>(c.down),
                    static_cast<unsigned>(c.left), static_cast<unsigned>(c.right));
}

std::optional<TvCounts> ParseTvCounts(std::string_view text) {
  std::array<int32_t, 4> v{};
  if (!ParseFields(text, ',', NumberForm::UpperHex, 0, std::numeric_limits<int32_t>::max(), v))
    return std::nullopt;
  // Too large a count is lowered, not rejected: "1FF" is 511 and becomes 255.
  for (int32_t& count : v) count = std::min(count, kTvCountLimit);
  return TvCounts{v[0], v[1], v[2], v[3]};
}

void SendTvStrobe(DriverChannel& driver, TvStrobe direction) {
  WriteTvRegister(driver, kTvStrobeRegister, static_cast<uint8_t>(direction));
  // Idle ends each strobe, so two moves up write 13, 15, 13, 15 and not the same code twice in a
  // row.
  WriteTvRegister(driver, kTvStrobeRegister, static_cast<uint8_t>(TvStrobe::Idle));
}

std::string TvModeText(const DisplayMode& mode) {
  if (mode.width > kTvWidestMode) return std::string(kUnsupportedResolution);
  return ModeValueName(mode);
}

void TvCentring::Load(const Platform& p, std::string valueName) {
  valueName_ = std::move(valueName);
  std::string text;
  ReadDriverValue(p.registry, kTvKey, valueName_, text);
  // A malformed value is treated like a missing one: all counts are 0.
  kept_ = ParseTvCounts(text).value_or(TvCounts{});
  DecodeTvCounts(kept_, vertical_, horizontal_);
  vertical0_ = vertical_;
  horizontal0_ = horizontal_;
}

void TvCentring::OnPadClick(DriverChannel& driver, PadRegion region) {
  switch (region) {
    case PadRegion::Top:
      SendTvStrobe(driver, TvStrobe::Up);
      ++vertical_;
      break;
    case PadRegion::Bottom:
      SendTvStrobe(driver, TvStrobe::Down);
      --vertical_;
      break;
    case PadRegion::Left:
      SendTvStrobe(driver, TvStrobe::Left);
      --horizontal_;
      break;
    case PadRegion::Right:
      SendTvStrobe(driver, TvStrobe::Right);
      ++horizontal_;
      break;
    case PadRegion::Centre: {
      const uint8_t value = ReadTvRegister(driver, kRecentreRegister);
      // The register ends with the value it had: 0 is written as 1 then 0, and 64 as 0 then 64.
      WriteTvRegister(driver, kRecentreRegister, value == 0 ? 1 : 0);
      WriteTvRegister(driver, kRecentreRegister, value);
      vertical_ = horizontal_ = 0;
      break;
    }
    case PadRegion::None:
      break;
  }
}

void TvCentring::Store(const Platform& p, const TvCounts& counts) {
  WriteDriverValue(p.registry, kTvKey, valueName_, FormatTvCounts(counts));
}

void TvCentring::Apply(const Platform& p) {
  kept_ = EncodeTvCounts(vertical_, horizontal_);
  Store(p, kept_);
  vertical0_ = vertical_;
  horizontal0_ = horizontal_;
}

// Each axis has two opposite differences, so at most one of them strobes. With a baseline of V =
// 2, H = 0 and offsets now at V = 5, H = -1, the calls get 1 right, -1 left, -3 up and 3 down: one
// strobe right and three down. The offsets may be overwritten only after these differences are
// taken.
void TvCentring::Reset(const Platform& p) {
  DriverChannel& driver = p.driver;
  Strobes(driver, TvStrobe::Right, horizontal0_ - horizontal_);
  Strobes(driver, TvStrobe::Left, horizontal_ - horizontal0_);
  Strobes(driver, TvStrobe::Up, vertical0_ - vertical_);
  Strobes(driver, TvStrobe::Down, vertical_ - vertical0_);
  vertical_ = vertical0_;
  horizontal_ = horizontal0_;
  Store(p, kept_);
}

}  // namespace kz::cpl
