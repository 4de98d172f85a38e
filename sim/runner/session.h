// One run of the runner: the chosen core loaded from its shared library into a simulated board,
// and what the script's calls have left behind (results, named bitmaps, the tally of results).
#pragma once

#include <cstdint>
#include <cstdio>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "sim/host/device_bitmap.h"
#include "sim/host/host_driver.h"
#include "sim/host/host_fonts.h"
#include "sim/host/memory_bitmap.h"
#include "sim/rig.h"
#include "sim/runner/dib_file.h"
#include "sim/runner/plan.h"

namespace kz::runner {

// What a call's result means.
enum class Verdict {
  Served,      // the core did it
  Refused,     // the core declined (0, or what the call's own reading says)
  LeftToHost,  // -1: the host is to do it itself
};

// The results of a run so far.
struct Tally {
  int calls = 0, served = 0, refused = 0, left = 0;
};

class Session {
 public:
  Session(Options opts, std::ostream& out);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Before the core is loaded: which core, and the screen the host sets up. A core given on the
  // command line stays: choose_core then changes nothing.
  void choose_core(const std::string& name);
  sim::HostConfig& host_config() { return cfg_; }
  bool loaded() const { return rig_ != nullptr; }
  // Loads the core when it is not loaded yet and gives the board.
  sim::Rig& rig();
  int bits() const;         // the core's pixel depth
  int generation() const;   // 1 or 2
  // Whether the core's slot map gives the slot to code of the core's own (not an empty row or a
  // stub that declines): what it does not serve answers -1, and the host draws it.
  bool serves(int slot) const;
  const std::string& core_name() const { return opts_.core; }

  // The script line that runs now: results are printed with its number, and its writes in the
  // command log are headed by it. end_line moves the line's part of the log out of memory (into
  // a temporary file), so that a long script runs in memory that does not grow with it.
  void begin_line(int number, const std::string& text);
  void end_line();
  // Whether the chip's command log is kept (a run that writes no log keeps none).
  void keep_log(bool keep);

  std::ostream& out() { return out_; }
  // Prints a call's result with its meaning: 1 and other values served, 0 refused, -1 left to
  // the host; a call that knows better gives the verdict and the reason itself.
  void report(const std::string& what, uint32_t result);
  // A -1 from a slot that the core's map does not serve says so (when no reason is given).
  void report(const std::string& what, uint32_t result, Verdict verdict, const std::string& reason = "");
  // Prints what a line made or found, headed by the line's number.
  void note(const std::string& text);
  uint32_t last_result() const { return last_result_; }
  // Whether slot 1 set the engine up (and slot 2 has not taken it down since).
  bool engine_set_up() const { return engine_set_up_; }
  void set_engine_set_up(bool on) { engine_set_up_ = on; }
  const Tally& tally() const { return tally_; }
  // "summary: N calls, S served, R refused, L left to the host"
  std::string summary() const;

  // Device bitmaps the script created, by name; bitmap() fails for a name never created.
  std::map<std::string, sim::DeviceBitmap>& bitmaps() { return bitmaps_; }
  const sim::DeviceBitmap& bitmap(const std::string& name) const;
  // Memory bitmaps and physical brushes the script created, by name.
  std::map<std::string, sim::MemoryBitmap>& memory_bitmaps() { return memory_bitmaps_; }
  std::map<std::string, sim::FarPtr16>& brushes() { return brushes_; }
  // Physical pens, by name.
  std::map<std::string, sim::FarPtr16>& pens() { return pens_; }
  // Fonts loaded into host memory (with the file they came from) and host glyph sets, by name.
  struct Font {
    sim::HostFont font;
    std::vector<uint8_t> file;
  };
  std::map<std::string, Font>& fonts() { return fonts_; }
  std::map<std::string, sim::HostGlyphSet>& glyph_sets() { return glyph_sets_; }
  // Host blocks of an open scan batch (OS_BEGINNSCAN to OS_ENDNSCAN): the core keeps reading the
  // drawing mode and clip of the batch's calls until the batch ends, so they are given back then.
  bool& scan_batch_open() { return scan_batch_open_; }
  std::vector<uint32_t>& scan_batch_blocks() { return scan_batch_blocks_; }
  // DIBs the script loaded, by name.
  std::map<std::string, LoadedDib>& dibs() { return dibs_; }

  // Lets the chip finish what it was given, so that the pixels are what it drew.
  void settle();
  // The screen, or a memory or device bitmap by name, as a PNG.
  void write_png(const std::string& bitmap, const std::string& path);
  void write_screen_png(const std::string& path) { write_png("screen", path); }
  // The chip's command log so far, each script line's writes headed by the line, methods named
  // where the chip's models know them; `-` is standard output.
  void write_log(const std::string& path);
  // The current line's writes from its event `from` on (an index into the rig's log).
  void write_line_log(const std::string& path, size_t from);
  void clear_log();

 private:
  void load();
  void unload();

  // Writes the current line's events from `from` on, headed by the line.
  void write_events(std::ostream& o, size_t from) const;
  std::ostream& open_log(const std::string& path, std::ofstream& file);

  Options opts_;
  std::ostream& out_;
  sim::HostConfig cfg_;
  std::unique_ptr<sim::Rig> rig_;
  void* lib_ = nullptr;
  void (*unload_fn_)() = nullptr;
  uint32_t last_result_ = 0;
  Tally tally_;
  bool engine_set_up_ = false;
  int line_ = 0;
  std::string line_text_;
  bool keep_log_ = true;
  std::FILE* spool_ = nullptr;  // the log of the lines before this one
  std::map<std::string, sim::DeviceBitmap> bitmaps_;
  std::map<std::string, sim::MemoryBitmap> memory_bitmaps_;
  std::map<std::string, sim::FarPtr16> brushes_;
  std::map<std::string, sim::FarPtr16> pens_;
  std::map<std::string, Font> fonts_;
  std::map<std::string, sim::HostGlyphSet> glyph_sets_;
  std::map<std::string, LoadedDib> dibs_;
  bool scan_batch_open_ = false;
  std::vector<uint32_t> scan_batch_blocks_;
};

// "0x0000002A": how results, addresses and offsets are printed.
std::string hex32(uint32_t v);

}  // namespace kz::runner
