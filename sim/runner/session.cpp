/*
 * Runs the script's calls against a simulated board. The core's library is loaded by the first
 * rig() call, and the choice of core must be made before that. Each line is bracketed by
 * begin_line and end_line: report() prints and tallies results in between, and end_line moves the
 * line's chip events from the rig's log to a temporary file. A full log is therefore that file
 * followed by the events still in memory. Images are read back from simulated memory once the chip
 * is idle.
 */
#include "sim/runner/session.h"

#include <dlfcn.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <ostream>
#include <stdexcept>

#include "cores/common/host_shared_block.h"
#include "cores/common/records/gdi_headers.h"
#include "cores/common/slot_map.h"
#include "sim/chip/gen1_colour_table.h"
#include "sim/chip/gen1_names.h"
#include "sim/chip/gen2_names.h"
#include "sim/host/host_layout.h"
#include "sim/runner/colour.h"
#include "sim/runner/png_writer.h"

namespace kz::runner {

namespace de = core::dibengine;

std::string hex32(uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08X", v);
  return buf;
}

Session::Session(Options opts, std::ostream& out) : opts_(std::move(opts)), out_(out) {
  const CoreInfo* c = find_core(opts_.core);
  if (!c) throw std::runtime_error("unknown core '" + opts_.core + "' (kzrun --list-cores)");
  cfg_.bpp = uint8_t(c->bits);
  cfg_.generation = c->generation;
}

Session::~Session() {
  unload();
  if (spool_) std::fclose(spool_);
}

// Has to come before load(), which builds the rig from cfg_. The depth and generation are updated
// along with the name so that the board matches the library.
void Session::choose_core(const std::string& name) {
  if (opts_.core_given) return;  // the command line's choice wins
  if (loaded()) throw std::runtime_error("the core is already loaded; 'core' comes first");
  const CoreInfo* c = find_core(name);
  if (!c) throw std::runtime_error("unknown core '" + name + "' (kzrun --list-cores)");
  opts_.core = name;
  cfg_.bpp = uint8_t(c->bits);
  cfg_.generation = c->generation;
}

// The lookup cannot give null: the constructor and choose_core accept just names that find_core
// knows.
int Session::bits() const { return find_core(opts_.core)->bits; }
int Session::generation() const { return find_core(opts_.core)->generation; }

bool Session::serves(int slot) const {
  if (slot < 0 || slot >= int(core::kGen2SlotMap.size())) return false;
  // Generation is tested before depth, so gen2/kz8 uses the second generation's map and gen1/kz8
  // the 8-bit one.
  const core::SlotMap& map = generation() == 2 ? core::kGen2SlotMap
                             : bits() == 8     ? core::kGen1Depth8SlotMap
                                               : core::kGen1SlotMap;
  const core::SlotRow& row = map[size_t(slot)];
  return row.kind != core::RowKind::Empty && row.routine != core::RowRoutine::StubDecline;
}

sim::Rig& Session::rig() {
  if (!rig_) load();
  return *rig_;
}

void Session::load() {
  const std::string path = opts_.deliver_dir + "/" + opts_.core + ".so";
  // RTLD_NOW makes an unresolved function fail here rather than in the middle of a script, and
  // RTLD_LOCAL keeps the core's symbols out of the lookups of libraries loaded later.
  lib_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!lib_) throw std::runtime_error(std::string("cannot load ") + path + ": " + dlerror());
  auto load_fn = reinterpret_cast<uint32_t (*)(sim::Machine*, uint32_t)>(dlsym(lib_, "KzvdImageLoad"));
  unload_fn_ = reinterpret_cast<void (*)()>(dlsym(lib_, "KzvdImageUnload"));
  if (!load_fn || !unload_fn_ || !dlsym(lib_, "KZVD_PM_API"))
    throw std::runtime_error(path + " does not export KZVD_PM_API and its loader hook");
  // The rig comes first because the loader hook is given its machine. The log switch is set before
  // the hook runs, so it already applies to what happens during loading.
  rig_ = std::make_unique<sim::Rig>(cfg_);
  rig_->log().enabled = keep_log_;
  rig_->attach(load_fn(&rig_->m, sim::layout::kCoreImage));
  out_ << "loaded " << opts_.core << " (" << path << ")\n";
}

// The library is closed last because the unload hook is code inside it. The pointers are cleared
// afterwards, so a second call does nothing.
void Session::unload() {
  if (unload_fn_) unload_fn_();  // the image leaves the machine before the machine goes
  rig_.reset();
  if (lib_) dlclose(lib_);
  lib_ = nullptr;
  unload_fn_ = nullptr;
}

void Session::begin_line(int number, const std::string& text) {
  line_ = number;
  line_text_ = text;
  // Without this, a -1 on this line could be explained by a slot that an earlier line called.
  if (rig_) rig_->host.forget_last_slot();
}

// A line that caused no events writes nothing, and the temporary file is not created until some
// line has events. std::tmpfile removes the file when it is closed.
void Session::end_line() {
  if (!keep_log_ || !rig_ || rig_->log().events().empty()) return;
  if (!spool_ && !(spool_ = std::tmpfile())) throw std::runtime_error("cannot open a file for the command log");
  std::ostringstream o;
  write_events(o, 0);
  const std::string text = o.str();
  if (std::fwrite(text.data(), 1, text.size(), spool_) != text.size())
    throw std::runtime_error("cannot write the command log's file");
  // Reached only after the whole text was written. From here the rig's log starts again at index
  // 0, so it holds one line's events, which is what write_events assumes when it prints a single
  // heading.
  rig_->log().clear();
}

void Session::keep_log(bool keep) {
  keep_log_ = keep;
  if (rig_) rig_->log().enabled = keep;
}

void Session::report(const std::string& what, uint32_t result) {
  // 0xFFFFFFFF is -1 seen as unsigned. It has to be told apart here, as otherwise it would count
  // as served.
  const Verdict v = result == 0xFFFFFFFF ? Verdict::LeftToHost : result == 0 ? Verdict::Refused : Verdict::Served;
  report(what, result, v);
}

void Session::report(const std::string& what, uint32_t result, Verdict verdict, const std::string& given) {
  std::string reason = given;
  // A slot the core's map leaves to the host: say so, and which generation.
  if (verdict == Verdict::LeftToHost && reason.empty() && rig_) {
    const int slot = rig_->host.last_slot();
    // Explains a -1 only when the slot map accounts for it; for a slot the core does serve, the
    // line is printed without a reason.
    if (slot >= 0 && !serves(slot))
      reason = std::string(generation() == 2 ? "the second" : "the first") + " generation does not serve slot " +
               std::to_string(slot);
  }
  last_result_ = result;
  ++tally_.calls;
  const char* label = "served";
  switch (verdict) {
    case Verdict::Served: ++tally_.served; break;
    case Verdict::Refused: ++tally_.refused, label = "refused"; break;
    case Verdict::LeftToHost: ++tally_.left, label = "left to the host"; break;
  }
  if (line_) out_ << "line " << line_ << ": ";
  out_ << what << " -> " << hex32(result) << " " << label;
  if (!reason.empty()) out_ << ": " << reason;
  out_ << "\n";
}

void Session::note(const std::string& text) {
  if (line_) out_ << "line " << line_ << ": ";
  out_ << text << "\n";
}

std::string Session::summary() const {
  return "summary: " + std::to_string(tally_.calls) + " calls, " + std::to_string(tally_.served) + " served, " +
         std::to_string(tally_.refused) + " refused, " + std::to_string(tally_.left) + " left to the host";
}

const sim::DeviceBitmap& Session::bitmap(const std::string& name) const {
  auto it = bitmaps_.find(name);
  if (it == bitmaps_.end()) throw std::runtime_error("no device bitmap '" + name + "'");
  return it->second;
}

void Session::settle() {
  // Without a rig nothing has been drawn, so this does not load the core just to wait for it.
  if (rig_) rig_->chip_idle();
}

void Session::write_png(const std::string& name, const std::string& path) {
  // Loads the core if no line has done so. The wait must come before the reads below, or drawing
  // still in progress would be missing from the image.
  sim::Rig& r = rig();
  settle();
  sim::LinearMemory& mem = r.m.mem;
  // The palette of 8-bit pixels: the chip's colour table once a core has uploaded one (slot 3),
  // else the core's HwColorTable once set up, else a grey ramp.
  Palette palette;
  const uint32_t table = mem.read32(r.host.host_shared() + core::hsb::kColorTable);
  const sim::ColourTableModel* chip = r.engine.model<sim::ColourTableModel>(sim::kColourTableHandle);
  const bool uploaded = chip && chip->uploads() > 0;
  // In the grey ramp, index 128 becomes 0x808080. The palette is filled at every depth, though it
  // matters for 8-bit pixels.
  for (uint32_t i = 0; i < 256; ++i)
    palette[i] = uploaded ? chip->entry(i) : table ? mem.read32(table + 4 * i) : i * 0x010101;

  int w, h, bpp;
  std::function<uint32_t(int, int)> pixel;
  if (auto it = memory_bitmaps_.find(name); it != memory_bitmaps_.end()) {
    const sim::MemoryBitmap& b = it->second;
    w = b.w, h = b.h, bpp = b.bpp;
    pixel = [&mem, &b](int x, int y) { return sim::read_pixel(mem, b, x, y); };
  } else {
    // The screen, or a device bitmap wherever its header says its bits are now (host memory, or
    // video memory once placed).
    uint32_t first = r.host.vram_base();
    int64_t pitch = r.host.pitch();
    w = r.host.config().width, h = r.host.config().height;
    if (name != "screen") {
      const sim::DeviceBitmap& b = bitmap(name);
      const uint32_t x = b.header_lin;
      // The header holds the address of the bits as selector and offset; the descriptor's base
      // plus the offset gives the linear address the pixels are read from.
      const sim::Descriptor* d = r.m.desc.lookup(mem.read16(x + de::kBitsSelector));
      if (!d) throw std::runtime_error("the bits of '" + name + "' have no selector");
      first = d->base + mem.read32(x + de::kBitsOffset);
      // Read as signed so that lines can run downwards in memory: 0xFFFFF800 is a step of -2048
      // bytes.
      pitch = int32_t(mem.read32(x + de::kDeltaScan));
      w = b.w, h = b.h;
    }
    // Screen and device bitmaps are read at the core's depth, while a memory bitmap carries its
    // own.
    bpp = bits();
    pixel = [&mem, first, pitch, bpp](int x, int y) -> uint32_t {
      // The line offset is worked out in 64 bits because the pitch may be negative, then cut to a
      // 32-bit address. With first 0x10000, pitch -2048 and 16 bits, pixel (3, 2) is at 0x10000 -
      // 4096 + 6 = 0xF006.
      const uint32_t at = uint32_t(first + y * pitch) + uint32_t(x) * uint32_t(bpp / 8);
      return bpp == 32 ? mem.read32(at) : bpp == 16 ? mem.read16(at) : mem.read8(at);
    };
  }
  std::vector<uint8_t> rgb(size_t(w) * size_t(h) * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t c = pixel_rgb(pixel(x, y), bpp, generation(), palette);
      uint8_t* o = &rgb[(size_t(y) * size_t(w) + size_t(x)) * 3];
      o[0] = uint8_t(c >> 16), o[1] = uint8_t(c >> 8), o[2] = uint8_t(c);
    }
  // The namespace is spelled out because the member function of the same name hides the free one.
  const std::string err = runner::write_png(path, uint32_t(w), uint32_t(h), rgb);
  if (!err.empty()) throw std::runtime_error(err);
  note((name == "screen" ? std::string("screen") : "bitmap " + name) + " written to " + path);
}

// Needs a loaded rig: end_line tests for it and the log writers get it through open_log. When
// `from` is past the last event nothing is written, not even the heading.
void Session::write_events(std::ostream& o, size_t from) const {
  const auto& events = rig_->log().events();
  if (from >= events.size()) return;
  if (line_) o << "# line " << line_ << ": " << line_text_ << "\n";
  for (size_t i = from; i < events.size(); ++i) {
    o << sim::to_string(events[i]);
    const std::string name = generation() == 2 ? sim::describe_gen2(events[i]) : sim::describe_gen1(events[i]);
    if (!name.empty()) o << "  # " << name;
    o << "\n";
  }
}

// Returns either the session's own output or the caller's file, so the caller must keep `file`
// alive while it uses the stream. The rig is loaded first because the writers read its log next.
std::ostream& Session::open_log(const std::string& path, std::ofstream& file) {
  rig();
  if (!keep_log_) throw std::runtime_error("internal: the command log was not kept");
  if (path == "-") return out_;
  file.open(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot write " + path);
  return file;
}

void Session::write_log(const std::string& path) {
  std::ofstream f;
  std::ostream& o = open_log(path, f);
  if (spool_) {
    // C streams need a flush or a seek between writing and reading. The seek to the end afterwards
    // lets end_line go on appending, so the log can be written in mid-script and again later.
    std::fflush(spool_);
    std::rewind(spool_);
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, spool_)) > 0;) o.write(buf, std::streamsize(n));
    std::fseek(spool_, 0, SEEK_END);
  }
  // Events of the current line are not in the temporary file until end_line, so they follow it
  // here.
  write_events(o, 0);
  if (path != "-") {
    // Forces buffered data out, so that a full disk is reported before the note claims success.
    if (!f.flush()) throw std::runtime_error("cannot write " + path);
    note("command log written to " + path);
  }
}

// Earlier lines are out of reach here, as end_line has moved their events away; `from` counts
// within the current line.
void Session::write_line_log(const std::string& path, size_t from) {
  std::ofstream f;
  std::ostream& o = open_log(path, f);
  write_events(o, from);
  if (path != "-") {
    if (!f.flush()) throw std::runtime_error("cannot write " + path);
    note("command log written to " + path);
  }
}

// Drops both halves of the log. With spool_ null again, the next end_line that has events opens a
// fresh file.
void Session::clear_log() {
  rig().log().clear();
  if (spool_) std::fclose(spool_);
  spool_ = nullptr;
}

}  // namespace kz::runner
