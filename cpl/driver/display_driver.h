// The module's view of its display driver: whether it is there, the display mode it runs, the
// board it drives and the TV output's status, kept in one record each and refreshed from the
// driver's escapes, the registry and the files' version resources.
#pragma once

#include <cstdint>
#include <string_view>

#include "cpl/driver/display_records.h"
#include "cpl/platform/platform.h"

namespace kz::cpl {

inline constexpr std::string_view kProductCaption = "Quillon 95";
inline constexpr std::string_view kDriverFile = "VELRAN.DRV";
inline constexpr std::string_view kExtensionFile = "QVRXCPL.DLL";
inline constexpr std::string_view kLibraryFile = "FERRIC2X.DLL";

class DisplayDriver {
 public:
  explicit DisplayDriver(const Platform& platform) : platform_(platform) {}

  // "IC"; when the driver does not answer, the sequencer identity bytes decide (1 or 0).
  int32_t DriverIsPresent();
  // "QR", the display settings and the resolution index. When the settings cannot be read, an
  // error box says so, once per run of failures: a refresh that runs while the box is up, or
  // that fails again before one succeeds, shows nothing.
  void RefreshDisplayMode();
  // The board's memory, BIOS version and device identifier, the add-in flag and the product
  // versions of the driver, the extension and the 3D library.
  void CollectBoardInfo();
  // "TS" into the TV status.
  void QueryTvStatus();

  DisplayMode& mode() { return mode_; }
  BoardInfo& board() { return board_; }
  TvStatus& tv() { return tv_; }
  const DisplayMode& mode() const { return mode_; }
  const BoardInfo& board() const { return board_; }
  const TvStatus& tv() const { return tv_; }

 private:
  bool SequencerIdentityMatches();

  Platform platform_;
  DisplayMode mode_;
  BoardInfo board_;
  TvStatus tv_;
  bool refreshErrorShown_ = false;
};

}  // namespace kz::cpl
