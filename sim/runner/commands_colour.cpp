// The chip's colour table and the saved screen: the 8-bit build's palette upload and
// retranslation (slots 3 and 45), the gamma ramp of the other builds (slot 21), and screen save,
// restore and discard (slot 39).
#include <algorithm>
#include <array>
#include <optional>
#include <stdexcept>
#include <string>

#include "cores/common/host_shared_block.h"
#include "cores/common/records/gdi_headers.h"
#include "sim/host/output_records.h"
#include "sim/runner/colour.h"
#include "sim/runner/command.h"
#include "sim/runner/plan.h"
#include "sim/runner/session.h"
#include "sim/runner/value_kinds.h"

namespace kz::runner {

namespace {

namespace de = core::dibengine;

constexpr uint32_t kSaveDescriptor = 0x16E;  // the save descriptor in HostScratchArea

// "OLD:NEW", both palette indices.
std::optional<std::pair<uint8_t, uint8_t>> parse_mapping(const std::string& s) {
  // Splits at the first colon. A second one, as in "1:2:3", leaves "2:3" as the new index, which
  // is then refused because it is not wholly a number.
  const size_t colon = s.find(':');
  if (colon == std::string::npos) return std::nullopt;
  auto index = [](const std::string& t) -> std::optional<uint8_t> {
    // The length limit keeps the text so short that its number cannot overflow stoul.
    if (t.empty() || t.size() > 5) return std::nullopt;
    size_t used = 0;
    unsigned long v = 0;
    try {
      // Base 0 lets the prefix choose the notation: "16" and "0x10" both give 16, and "010" is
      // octal and gives 8. Text that does not start with a number makes stoul throw, which becomes
      // an empty result.
      v = std::stoul(t, &used, 0);
    } catch (const std::exception&) {
      return std::nullopt;
    }
    // stoul stops at the first character it cannot use, so "12a" would pass as 12 without the
    // comparison of lengths. A negative number wraps to a huge value and fails the range test.
    if (used != t.size() || v > 0xFF) return std::nullopt;
    return uint8_t(v);
  };
  const auto from = index(s.substr(0, colon)), to = index(s.substr(colon + 1));
  if (!from || !to) return std::nullopt;
  return std::make_pair(*from, *to);
}

// Reads the linear address of the colour table from the block the host shares with the core. Zero
// means there is no table, and the palette command then writes no colours.
uint32_t colour_table(Session& s) {
  sim::Rig& r = s.rig();
  return r.m.mem.read32(r.host.host_shared() + core::hsb::kColorTable);
}

// A block of host memory for one call, freed when it ends.
class HostBlock {
 public:
  HostBlock(sim::HostDriver& host, uint32_t bytes) : host_(host), b_(host.heap().alloc_block(bytes)) {
    // When the constructor throws, the destructor does not run, so a failed allocation is never
    // handed to free_block.
    if (!b_.handle) throw std::runtime_error("the host is out of memory");
  }
  // Frees the block on normal return and also when an exception leaves the command. The object
  // must therefore stay in scope until the call that uses its pointer has returned and its results
  // are read.
  ~HostBlock() { host_.heap().free_block(b_.handle); }
  // Copying is ruled out because two objects holding the same handle would free it twice.
  HostBlock(const HostBlock&) = delete;
  HostBlock& operator=(const HostBlock&) = delete;
  sim::FarPtr16 ptr() const { return {0, b_.selector}; }
  uint32_t linear() const { return b_.linear; }

 private:
  sim::HostDriver& host_;
  sim::HostMemory::Block b_;
};

// Shared by the three screen commands: 0 saves, 1 restores and 2 discards. The rectangle is
// optional because a discard has none, and the core then gets a null pointer.
uint32_t call_save(Session& s, uint16_t command, std::optional<Rect16> rect) {
  sim::HostDriver& host = s.rig().host;
  sim::HostMemory::Block blk{};
  const sim::FarPtr16 lp = rect ? sim::make_rect(host, rect->left, rect->top, rect->right, rect->bottom, &blk)
                                : sim::FarPtr16{};
  // An empty handle counts as a failure when a rectangle was asked for; for a discard it is the
  // normal state, and the same test before free_block skips it.
  if (rect && !blk.handle) throw std::runtime_error("the host is out of memory");
  const uint32_t result = host.call(39, sim::FrameArgs().ptr(lp).w(command));
  if (blk.handle) host.heap().free_block(blk.handle);
  return result;
}

// Where the last save went, as the save descriptor tells it.
bool save_in_video_memory(Session& s) {
  sim::Rig& r = s.rig();
  const uint32_t d = r.host.scratch_area_linear() + kSaveDescriptor;
  return r.m.mem.read32(d + de::kDriverReserved) != 0;
}

std::string rect_text(const Rect16& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

}  // namespace

std::vector<Command> colour_commands() {
  return {
      {.name = "palette",
       .params = {{"start", "number", true, "the first entry to upload", kU16},
                  {"count", "number", true, "how many entries", kU16}},
       .help = "Slot 3 (HwSetPalette, 8-bit build): the colours listed (rgb(R,G,B) or 0xRRGGBB) go into "
               "HwColorTable from entry start on, as the host fills its palette, then the core uploads "
               "entries start to start + count - 1 to the chip. The other builds answer 1 and do nothing.",
       .run =
           [](Session& s, const Args& a) {
             const uint32_t table = colour_table(s);
             sim::LinearMemory& mem = s.rig().m.mem;
             uint32_t i = a.u32("start");
             // The slot is called even without a table, so the answer of a build that has no
             // palette is still reported.
             if (table) {
               s.settle();  // an upload still queued reads the table
               // Colours go to consecutive entries of four bytes each: start 10 with three colours
               // fills entries 10, 11 and 12 at offsets 40, 44 and 48. The mask clears the top
               // byte.
               for (const std::string& c : a.rest())
                 if (i < 256) mem.write32(table + 4 * i++, uint32_t(*parse_colour(c)) & 0xFFFFFF);
             }
             // The palette pointer is null because the colours reach the core through the table
             // written above. Count is passed as given and need not equal the number of colours
             // listed, so entries already in the table can be uploaded again.
             s.report("palette", s.rig().host.call(3, sim::FrameArgs().w(uint16_t(a.num("start")))
                                                         .w(uint16_t(a.num("count"))).ptr({})));
           },
       .rest_kind = "colour",
       .check =
           [](Plan& p, Args& a) {
             // Start 254 with two colours ends at entry 255 and passes; a third colour would be
             // refused. The test concerns the colours listed, not count.
             if (int64_t(a.num("start")) + int64_t(a.rest().size()) > 256)
               p.fail("the colours listed run past entry 255");
           }},
      {.name = "update-colors",
       .params = {{"x", "number", true, "left", kS16},
                  {"y", "number", true, "top", kS16},
                  {"width", "number", true, "pixels", kS16},
                  {"height", "number", true, "lines", kS16}},
       .help = "Slot 45 (HwUpdateColors, 8-bit build): every pixel of the rectangle on the screen takes "
               "its new index from a translate table; the pairs OLD:NEW listed change entries of the table, "
               "every other index keeps its value.",
       .run =
           [](Session& s, const Args& a) {
             // 512 bytes hold 256 entries of one 16-bit word each.
             HostBlock table(s.rig().host, 512);
             sim::LinearMemory& mem = s.rig().m.mem;
             std::array<uint8_t, 256> to{};
             // Starting from the identity keeps the indices that no pair names unchanged.
             for (uint32_t i = 0; i < 256; ++i) to[i] = uint8_t(i);
             for (const std::string& m : a.rest()) {
               const auto pair = parse_mapping(m);
               // Pairs are not chained: "1:2" and "2:3" send 1 to 2 and 2 to 3, not 1 to 3. If an
               // old index is listed twice, the later pair wins. The check has already refused
               // text that parse_mapping cannot read, so pair is used here without a test.
               to[pair->first] = pair->second;
             }
             // The table takes words, so each index is widened with a zero high byte.
             for (uint32_t i = 0; i < 256; ++i) mem.write16(table.linear() + 2 * i, to[i]);
             s.report("update-colors",
                      s.rig().host.call(45, sim::FrameArgs().sw(int16_t(a.num("x"))).sw(int16_t(a.num("y")))
                                                .sw(int16_t(a.num("width"))).sw(int16_t(a.num("height")))
                                                .ptr(table.ptr())));
           },
       .rest_kind = "text",
       .check =
           [](Plan& p, Args& a) {
             for (const std::string& m : a.rest())
               if (!parse_mapping(m)) p.fail("'" + m + "' is not a pair OLD:NEW of palette indices 0-255");
           }},
      {.name = "gamma-set",
       .params = {{"red", "number", false, "value i of the red ramp is i times this, at most 0xFFFF (0x101)", kU16},
                  {"green", "number", false, "the same for green (0x101)", kU16},
                  {"blue", "number", false, "the same for blue (0x101)", kU16}},
       .help = "Slot 21 (GammaRamp, 16- and 32-bit builds), setting: a ramp of three linear colours; the core "
               "keeps the high byte of each value and uploads the table to the chip. The 8-bit build answers "
               "1 and does nothing.",
       .run =
           [](Session& s, const Args& a) {
             // 0x600 bytes are three colours of 256 words, red at 0, green at 0x200 and blue at
             // 0x400. gamma-read uses the same layout.
             HostBlock ramp(s.rig().host, 0x600);
             sim::LinearMemory& mem = s.rig().m.mem;
             // The default step 0x101 repeats the index in both bytes, 0x80 becoming 0x8080, so
             // the high byte the core keeps equals the index and the ramp changes nothing.
             const uint32_t step[3] = {a.u32("red", 0x101), a.u32("green", 0x101), a.u32("blue", 0x101)};
             // The product is formed in 32 bits and capped before it is narrowed to a word. With
             // step 0x200, entry 127 is 0xFE00, while entry 128 would be 0x10000 and is stored as
             // 0xFFFF instead of wrapping to 0.
             for (uint32_t c = 0; c < 3; ++c)
               for (uint32_t i = 0; i < 256; ++i)
                 mem.write16(ramp.linear() + 0x200 * c + 2 * i, uint16_t(std::min<uint32_t>(0xFFFF, i * step[c])));
             s.report("gamma-set", s.rig().host.call(21, sim::FrameArgs().w(1).ptr(ramp.ptr())));
           }},
      {.name = "gamma-read",
       .params = {},
       .help = "Slot 21 (GammaRamp), reading back: prints entries 0, 64, 128, 192 and 255 of each colour.",
       .run =
           [](Session& s, const Args&) {
             HostBlock ramp(s.rig().host, 0x600);
             // The first word selects the direction: 0 asks the core to fill the block, where
             // gamma-set passes 1 to have it read.
             const uint32_t result = s.rig().host.call(21, sim::FrameArgs().w(0).ptr(ramp.ptr()));
             s.report("gamma-read", result);
             // Any other result means no ramp was delivered, so the block's contents are not
             // printed.
             if (result != 1) return;
             sim::LinearMemory& mem = s.rig().m.mem;
             const char* names[3] = {"red", "green", "blue"};
             for (uint32_t c = 0; c < 3; ++c) {
               s.out() << "  " << names[c];
               for (const uint32_t i : {0u, 64u, 128u, 192u, 255u})
                 s.out() << " " << i << ":" << hex32(mem.read16(ramp.linear() + 0x200 * c + 2 * i)).substr(6);
               s.out() << "\n";
             }
           }},
      {"save-screen",
       {{"rect", "rect", true, "the rectangle to save"}},
       "Slot 39 (HwSaveScreenBitmap), command 0: saves the rectangle of the screen, in offscreen video "
       "memory when it can (offscreen-init first), else in host memory.",
       [](Session& s, const Args& a) {
         const Rect16 r = unpack_rect(a.num("rect"));
         const uint32_t result = call_save(s, 0, r);
         // Where the pixels are held is looked up after a successful save alone; otherwise the
         // descriptor would not describe this rectangle.
         if (result != 1) return s.report("save-screen " + rect_text(r), result);
         s.report("save-screen " + rect_text(r), result, Verdict::Served,
                  save_in_video_memory(s) ? "held in video memory" : "held in host memory");
       }},
      {"restore-screen",
       {{"rect", "rect", true, "the rectangle saved"}},
       "Slot 39, command 1: puts the saved rectangle back where it came from and gives the save up.",
       [](Session& s, const Args& a) {
         const Rect16 r = unpack_rect(a.num("rect"));
         s.report("restore-screen " + rect_text(r), call_save(s, 1, r));
       }},
      {"discard-screen",
       {},
       "Slot 39, command 2: gives up what a save holds.",
       [](Session& s, const Args&) { s.report("discard-screen", call_save(s, 2, std::nullopt)); }},
  };
}

}  // namespace kz::runner
