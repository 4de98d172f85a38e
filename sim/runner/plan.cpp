/*
 * Tracks what the script's lines would create without running them: no library is opened and no
 * call is made, and a problem leaves through fail() as a CheckFailure. The core and the screen can
 * change until load() checks the screen, finds the library's file and freezes both. Each named
 * object is entered once, and a name already taken in its group is refused. Bitmaps and DIBs also
 * add to one total of host memory that nothing here lowers.
 */
#include "sim/runner/plan.h"

#include <filesystem>

#include "sim/runner/colour.h"

namespace kz::runner {

namespace {

// Picks the largest unit that divides the size exactly, so a message never shows a rounded limit:
// 65536 gives "64 KiB", while 1536 is no whole number of KiB and gives "1536 bytes".
std::string mib(uint64_t bytes) {
  if (bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  if (bytes % (1u << 10) == 0) return std::to_string(bytes >> 10) + " KiB";
  return std::to_string(bytes) + " bytes";
}

}  // namespace

// The list is built on the first call and lives until the process ends, so the pointers find_core
// hands out, such as Plan's core_, stay valid.
const std::vector<CoreInfo>& cores() {
  static const std::vector<CoreInfo> list = {
      {"gen1/kz16", 1, 16, "5-5-5"}, {"gen1/kz32", 1, 32, "8-8-8"}, {"gen1/kz8", 1, 8, "palette"},
      {"gen2/kz16", 2, 16, "5-6-5"}, {"gen2/kz32", 2, 32, "8-8-8"}, {"gen2/kz8", 2, 8, "palette"},
  };
  return list;
}

const CoreInfo* find_core(const std::string& name) {
  for (const auto& c : cores())
    if (name == c.name) return &c;
  return nullptr;
}

Plan::Plan(const Options& opts) : opts_(opts), core_(find_core(opts.core)) {
  if (!core_) fail("unknown core '" + opts.core + "' (kzrun --list-cores)");
  screen_.bpp = uint8_t(core_->bits);
}

// Does not consult core_given(), unlike Session::choose_core. The name and the loaded state are
// both tested before anything is stored, so a failure leaves the former core in place.
void Plan::choose_core(const std::string& name) {
  const CoreInfo* c = find_core(name);
  if (!c) fail("unknown core '" + name + "' (kzrun --list-cores)");
  if (loaded_) fail("the core is loaded already; 'core' comes before the first call that needs it");
  core_ = c;
  screen_.bpp = uint8_t(c->bits);
  // A screen set by an earlier line may not fit at the new depth: 1024 pixels take 2048 bytes at
  // 16 bits but 4096 at 32. With no screen line so far, the check waits for load().
  if (screen_line_) check_screen();
}

void Plan::load() {
  if (loaded_) return;
  // Runs before loaded_ is set, so after a failure the plan still counts as not loaded and the
  // next line that needs the core checks again.
  check_screen();
  const std::string path = opts_.deliver_dir + "/" + core_->name + ".so";
  if (!std::filesystem::is_regular_file(path)) fail("the core " + std::string(core_->name) + " is not built: no " + path);
  loaded_ = true;
}

sim::HostConfig& Plan::screen() {
  if (loaded_) fail("the core is loaded already; 'screen' comes before the first call that needs it");
  // Remembered so that check_screen can name this line when the problem shows up later. The caller
  // changes the settings through the returned reference, so nothing can be checked here yet.
  screen_line_ = line;
  return screen_;
}

void Plan::check_screen() const {
  const sim::HostConfig& c = screen_;
  const uint32_t bytes = c.bpp / 8u;
  const uint64_t row = uint64_t(c.width) * bytes;
  // A pitch or vram_lines of 0 means "derive it": from the width at the core's depth, or from the
  // visible height. The sums are in 64 bits so that large settings do not wrap and pass the tests
  // below.
  const uint64_t pitch = c.pitch ? c.pitch : row;
  const uint64_t lines = c.vram_lines ? c.vram_lines : c.height;
  const std::string where = screen_line_ && screen_line_ != line
                                ? "the screen of line " + std::to_string(screen_line_) + ": "
                                : std::string("screen: ");
  // The lower bound also catches a size of 0, which the remainder test alone would let through.
  if (c.vram_size < kVramGranule || c.vram_size > kMaxVram || c.vram_size % kVramGranule)
    fail(where + "video memory must be a multiple of 64 KiB from 64 KiB to 64 MiB, not " + mib(c.vram_size));
  if (pitch < row)
    fail(where + "a pitch of " + std::to_string(pitch) + " bytes is less than a line of " +
         std::to_string(c.width) + " pixels at " + std::to_string(c.bpp) + " bits (" + std::to_string(row) + " bytes)");
  // At 32 bits a pitch of 4098 bytes fails, since 4098 % 4 is 2.
  if (pitch % bytes || pitch / bytes > 0xFFFF)
    fail(where + "the pitch must be a whole number of pixels, at most 65535 of them");
  if (lines < c.height)
    fail(where + "the host reports " + std::to_string(lines) + " lines of video memory, fewer than the " +
         std::to_string(c.height) + " visible ones");
  // Counts all reported lines, not just the visible ones. 1024 by 768 at 16 bits with nothing else
  // set needs 2048 * 768 = 1572864 bytes, shown as "1536 KiB".
  if (pitch * lines > c.vram_size)
    fail(where + std::to_string(lines) + " lines of " + std::to_string(pitch) + " bytes need " + mib(pitch * lines) +
         "; the board has " + mib(c.vram_size) + " of video memory");
}

void Plan::add_bitmap(const std::string& name, PlannedBitmap b, uint64_t host_bytes) {
  if (name == "screen") fail("'screen' names the screen; give the bitmap another name");
  if (bitmaps_.count(name)) fail("bitmap '" + name + "' exists already");
  // Added before the test, so the message includes the bitmap that went over the limit.
  host_bytes_ += host_bytes;
  if (host_bytes_ > kHostMemoryForScripts)
    fail("the bitmaps so far need " + mib(host_bytes_) + " of host memory; the host has " +
         mib(kHostMemoryForScripts));
  bitmaps_[name] = b;
}

std::optional<PlannedBitmap> Plan::bitmap(const std::string& name) const {
  // Answered from the current settings rather than the map, so it follows later screen and core
  // lines. add_bitmap refuses this name, so no entry can be hidden by it.
  if (name == "screen") return PlannedBitmap{PlannedBitmap::Screen, screen_.width, screen_.height, core_->bits};
  auto it = bitmaps_.find(name);
  if (it == bitmaps_.end()) return std::nullopt;
  return it->second;
}

void Plan::add_brush(const std::string& name) {
  if (!brushes_.insert(name).second) fail("brush '" + name + "' exists already");
}

void Plan::add_pen(const std::string& name) {
  if (!pens_.insert(name).second) fail("pen '" + name + "' exists already");
}

void Plan::add_font(const std::string& name, FontKind kind) {
  if (!fonts_.emplace(name, kind).second) fail("font '" + name + "' exists already");
}

std::optional<Plan::FontKind> Plan::font(const std::string& name) const {
  auto it = fonts_.find(name);
  if (it == fonts_.end()) return std::nullopt;
  return it->second;
}

// DIB names are a set of their own, so a DIB and a bitmap may share a name, but both draw on the
// same host memory total.
void Plan::add_dib(const std::string& name, uint64_t host_bytes) {
  if (!dibs_.insert(name).second) fail("DIB '" + name + "' exists already");
  host_bytes_ += host_bytes;
  if (host_bytes_ > kHostMemoryForScripts)
    fail("the bitmaps so far need " + mib(host_bytes_) + " of host memory; the host has " +
         mib(kHostMemoryForScripts));
}

int64_t Plan::colour(const std::string& param, int64_t value, int bits) const {
  if (is_rgb(value)) return device_colour(uint32_t(value & 0xFFFFFF), bits, core_->generation);
  // The cast turns a negative value into a huge one, so this single comparison refuses both ends
  // of the range: -1 becomes 2^64 - 1.
  if (uint64_t(value) > pixel_mask(bits))
    fail(param + ": " + std::to_string(value) + " is not a pixel of " + std::to_string(bits) +
         " bits (0 to " + std::to_string(pixel_mask(bits)) + "); rgb(R,G,B) is converted for any depth");
  return value;
}

}  // namespace kz::runner
