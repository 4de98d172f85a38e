// What a script will have made by each of its lines, worked out before anything runs: the core
// and its depth, the screen, the bitmaps and brushes by name, whether a call has been made. The
// checks of every line run against it (Registry::check), so that a script that names a bitmap
// it never made, or asks for a screen the board cannot hold, stops before its first call.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "sim/host/host_driver.h"

namespace kz::runner {

// The cores the runner can load, by the name of their shared library.
struct CoreInfo {
  const char* name;
  int generation;
  int bits;
  const char* pixels;  // how a pixel holds its colour
};
const std::vector<CoreInfo>& cores();
const CoreInfo* find_core(const std::string& name);

struct Options {
  std::string core = "gen1/kz16";
  bool core_given = false;  // chosen on the command line: the script's `core` line does not change it
  std::string deliver_dir;  // where the cores' shared libraries are
};

// A problem found by a check; Registry::check reports it with its line number.
struct CheckFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct PlannedBitmap {
  enum Kind { Screen, Memory, Device } kind;
  int w = 0, h = 0, bpp = 0;
};

class Plan {
 public:
  explicit Plan(const Options& opts);

  [[noreturn]] void fail(const std::string& why) const { throw CheckFailure(why); }

  // The core: the option's, else the script's `core` line's, else the default.
  const CoreInfo& core() const { return *core_; }
  int bits() const { return core_->bits; }
  bool core_given() const { return opts_.core_given; }
  void choose_core(const std::string& name);
  bool loaded() const { return loaded_; }
  // A line that needs the core: from here on the core and the screen are fixed. Checks that the
  // library is there and that the screen fits the board.
  void load();

  // The host's screen as the `screen` lines leave it; only before the core is loaded.
  sim::HostConfig& screen();
  // Fails unless the screen fits the board at the core's depth.
  void check_screen() const;

  // Bitmaps (memory and device bitmaps share their names; "screen" is the screen) and brushes.
  void add_bitmap(const std::string& name, PlannedBitmap b, uint64_t host_bytes);
  std::optional<PlannedBitmap> bitmap(const std::string& name) const;
  void add_brush(const std::string& name);
  bool has_brush(const std::string& name) const { return brushes_.count(name) != 0; }
  void add_pen(const std::string& name);
  bool has_pen(const std::string& name) const { return pens_.count(name) != 0; }
  // Fonts (FONTINFO fonts made by `font`, glyph sets made by `glyph-set`) share their names.
  enum class FontKind { Raster, GlyphSet };
  void add_font(const std::string& name, FontKind kind);
  std::optional<FontKind> font(const std::string& name) const;
  // Device-independent bitmaps loaded from files, with the host memory they take.
  void add_dib(const std::string& name, uint64_t host_bytes);
  bool has_dib(const std::string& name) const { return dibs_.count(name) != 0; }

  // A colour parameter's value for a surface of `bits` bits per pixel: an rgb(...) value converted
  // (colour.h), a raw value checked against the depth.
  int64_t colour(const std::string& param, int64_t value, int bits) const;

  void note_call() { made_call_ = true; }
  bool made_call() const { return made_call_; }
  // The chip's command log is written by some line or option: keep it while running.
  bool wants_log = false;
  // Lines printed before the run (the option that wins over a `core` line).
  std::vector<std::string> notes;
  // The line being checked (for messages that point back to an earlier line).
  int line = 0;

 private:
  Options opts_;
  const CoreInfo* core_;
  bool loaded_ = false;
  bool made_call_ = false;
  sim::HostConfig screen_;
  int screen_line_ = 0;
  std::map<std::string, PlannedBitmap> bitmaps_;
  std::set<std::string> brushes_;
  std::set<std::string> pens_;
  std::map<std::string, FontKind> fonts_;
  std::set<std::string> dibs_;
  uint64_t host_bytes_ = 0;
};

// How much host memory the scripts' bitmaps and brushes may take together: the host's heap.
inline constexpr uint64_t kHostMemoryForScripts = 0x01000000;

// The board's limits that a screen must keep.
inline constexpr uint32_t kMaxScreenWidth = 2048;    // the chip's drawing area
inline constexpr uint32_t kMaxScreenHeight = 16384;
inline constexpr uint32_t kMaxVram = 64u << 20;
inline constexpr uint32_t kVramGranule = 64u << 10;

}  // namespace kz::runner
