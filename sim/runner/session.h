// One run of the runner: the chosen core loaded from its shared library into a simulated board,
// and what the script's calls have left behind (results, named bitmaps).
#pragma once

#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>

#include "sim/host/device_bitmap.h"
#include "sim/host/host_driver.h"
#include "sim/host/memory_bitmap.h"
#include "sim/rig.h"
#include "sim/runner/dib_file.h"

namespace kz::runner {

struct Options {
  std::string core = "gen1/kz16";
  std::string deliver_dir;  // where the cores' shared libraries are
};

class Session {
 public:
  Session(Options opts, std::ostream& out);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Before the core is loaded: which core, and the screen the host sets up.
  void choose_core(const std::string& name);
  sim::HostConfig& host_config() { return cfg_; }
  bool loaded() const { return rig_ != nullptr; }
  // Loads the core when it is not loaded yet and gives the board.
  sim::Rig& rig();
  int bits() const;         // the core's pixel depth
  int generation() const;   // 1 or 2
  const std::string& core_name() const { return opts_.core; }

  std::ostream& out() { return out_; }
  void report(const std::string& what, uint32_t result);
  uint32_t last_result() const { return last_result_; }

  // Device bitmaps the script created, by name; bitmap() fails for a name never created.
  std::map<std::string, sim::DeviceBitmap>& bitmaps() { return bitmaps_; }
  const sim::DeviceBitmap& bitmap(const std::string& name) const;
  // Memory bitmaps and physical brushes the script created, by name.
  std::map<std::string, sim::MemoryBitmap>& memory_bitmaps() { return memory_bitmaps_; }
  std::map<std::string, sim::FarPtr16>& brushes() { return brushes_; }
  // DIBs the script loaded, by name.
  std::map<std::string, LoadedDib>& dibs() { return dibs_; }

  void write_screen_png(const std::string& path);
  // The chip's command log from event `from` on (all of it by default).
  void write_log(const std::string& path, size_t from = 0);

 private:
  void load();
  void unload();

  Options opts_;
  std::ostream& out_;
  sim::HostConfig cfg_;
  std::unique_ptr<sim::Rig> rig_;
  void* lib_ = nullptr;
  void (*unload_fn_)() = nullptr;
  uint32_t last_result_ = 0;
  std::map<std::string, sim::DeviceBitmap> bitmaps_;
  std::map<std::string, sim::MemoryBitmap> memory_bitmaps_;
  std::map<std::string, sim::FarPtr16> brushes_;
  std::map<std::string, LoadedDib> dibs_;
};

}  // namespace kz::runner
