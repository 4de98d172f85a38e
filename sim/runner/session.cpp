#include "sim/runner/session.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <ostream>
#include <stdexcept>

#include "cores/common/host_shared_block.h"
#include "sim/host/host_layout.h"
#include "sim/runner/png_writer.h"

namespace kz::runner {

namespace {
struct CoreName {
  int generation = 0;
  int bits = 0;
};

CoreName parse_core_name(const std::string& n) {
  for (int g : {1, 2})
    for (int b : {8, 16, 32})
      if (n == "gen" + std::to_string(g) + "/kz" + std::to_string(b)) return {g, b};
  return {};
}
}  // namespace

Session::Session(Options opts, std::ostream& out) : opts_(std::move(opts)), out_(out) {
  choose_core(opts_.core);
}

Session::~Session() {
  unload();
  if (spool_) std::fclose(spool_);
}

void Session::choose_core(const std::string& name) {
  if (loaded()) throw std::runtime_error("the core is already loaded; 'core' comes first");
  const CoreName c = parse_core_name(name);
  if (!c.bits) throw std::runtime_error("unknown core '" + name + "' (gen1/kz16, gen2/kz8, ...)");
  opts_.core = name;
  cfg_.bpp = uint8_t(c.bits);
}

int Session::bits() const { return parse_core_name(opts_.core).bits; }
int Session::generation() const { return parse_core_name(opts_.core).generation; }

sim::Rig& Session::rig() {
  if (!rig_) load();
  return *rig_;
}

void Session::load() {
  const std::string path = opts_.deliver_dir + "/" + opts_.core + ".so";
  lib_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!lib_) throw std::runtime_error(std::string("cannot load ") + path + ": " + dlerror());
  auto load_fn = reinterpret_cast<uint32_t (*)(sim::Machine*, uint32_t)>(dlsym(lib_, "KzvdImageLoad"));
  unload_fn_ = reinterpret_cast<void (*)()>(dlsym(lib_, "KzvdImageUnload"));
  if (!load_fn || !unload_fn_ || !dlsym(lib_, "KZVD_PM_API"))
    throw std::runtime_error(path + " does not export KZVD_PM_API and its loader hook");
  rig_ = std::make_unique<sim::Rig>(cfg_);
  rig_->attach(load_fn(&rig_->m, sim::layout::kCoreImage));
  out_ << "loaded " << opts_.core << " (" << path << ")\n";
}

void Session::unload() {
  if (unload_fn_) unload_fn_();  // the image leaves the machine before the machine goes
  rig_.reset();
  if (lib_) dlclose(lib_);
  lib_ = nullptr;
  unload_fn_ = nullptr;
}

void Session::report(const std::string& what, uint32_t result) {
  last_result_ = result;
  char buf[32];
  std::snprintf(buf, sizeof buf, "0x%08X", result);
  out_ << what << " -> " << buf;
  if (result == 0xFFFFFFFF) out_ << " (left to the host)";
  out_ << "\n";
}

const sim::DeviceBitmap& Session::bitmap(const std::string& name) const {
  auto it = bitmaps_.find(name);
  if (it == bitmaps_.end()) throw std::runtime_error("no bitmap '" + name + "'");
  return it->second;
}

void Session::write_screen_png(const std::string& path) {
  sim::Rig& r = rig();
  const sim::HostConfig& c = r.host.config();
  sim::LinearMemory& mem = r.m.mem;
  // The palette of an 8-bit screen: the core's HwColorTable once set up, else a grey ramp.
  const uint32_t palette = mem.read32(r.host.host_shared() + core::hsb::kColorTable);
  std::vector<uint8_t> rgb(size_t(c.width) * c.height * 3);
  for (uint32_t y = 0; y < c.height; ++y) {
    const uint32_t row = r.host.vram_base() + y * r.host.pitch();
    for (uint32_t x = 0; x < c.width; ++x) {
      uint8_t* o = &rgb[(size_t(y) * c.width + x) * 3];
      uint32_t rr, gg, bb;
      if (c.bpp == 32) {
        const uint32_t p = mem.read32(row + 4 * x);
        rr = p >> 16 & 0xFF, gg = p >> 8 & 0xFF, bb = p & 0xFF;
      } else if (c.bpp == 16) {
        const uint32_t p = mem.read16(row + 2 * x);
        if (generation() == 1) {  // 5-5-5
          rr = (p >> 10 & 31) * 255 / 31, gg = (p >> 5 & 31) * 255 / 31, bb = (p & 31) * 255 / 31;
        } else {  // 5-6-5
          rr = (p >> 11 & 31) * 255 / 31, gg = (p >> 5 & 63) * 255 / 63, bb = (p & 31) * 255 / 31;
        }
      } else {
        const uint32_t i = mem.read8(row + x);
        const uint32_t e = palette ? mem.read32(palette + 4 * i) : i * 0x010101;
        rr = e >> 16 & 0xFF, gg = e >> 8 & 0xFF, bb = e & 0xFF;
      }
      o[0] = uint8_t(rr), o[1] = uint8_t(gg), o[2] = uint8_t(bb);
    }
  }
  const std::string err = write_png(path, c.width, c.height, rgb);
  if (!err.empty()) throw std::runtime_error(err);
  out_ << "screen written to " << path << "\n";
}

size_t Session::log_mark() const { return spooled_ + (rig_ ? rig_->fifo.log().events().size() : 0); }

void Session::spool_log() {
  if (!rig_) return;
  sim::ChipLog& log = rig_->fifo.log();
  if (log.events().empty()) return;
  if (!spool_ && !(spool_ = std::tmpfile())) throw std::runtime_error("cannot open a file for the command log");
  for (const sim::ChipEvent& e : log.events()) {
    const std::string line = sim::to_string(e) + "\n";
    std::fwrite(line.data(), 1, line.size(), spool_);
  }
  spooled_ += log.events().size();
  log.clear();
}

void Session::clear_log() {
  if (rig_) rig_->fifo.log().clear();
  if (spool_) std::fclose(spool_);
  spool_ = nullptr;
  spooled_ = 0;
}

void Session::write_log(const std::string& path, size_t from) {
  sim::Rig& r = rig();
  std::ofstream f;
  std::ostream* o = &out_;
  if (path != "-") {
    f.open(path);
    if (!f) throw std::runtime_error("cannot write " + path);
    o = &f;
  }
  size_t index = 0;
  if (spool_) {
    std::fflush(spool_);
    std::rewind(spool_);
    char buf[256];
    while (std::fgets(buf, sizeof buf, spool_)) {
      const bool whole = std::strchr(buf, '\n') != nullptr;
      if (index >= from) *o << buf;
      if (whole) ++index;
    }
    std::fseek(spool_, 0, SEEK_END);
  }
  const auto& events = r.fifo.log().events();
  for (size_t i = 0; i < events.size(); ++i, ++index)
    if (index >= from) *o << sim::to_string(events[i]) << "\n";
  if (path != "-") out_ << "command log written to " << path << "\n";
}

}  // namespace kz::runner
