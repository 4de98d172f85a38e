// Calls of the host protocol: choosing the core and the screen, the export's functions, slot
// calls through row 46 with raw frames, the chip's free-space policy, and the outputs.
#include <stdexcept>
#include <string>

#include "cores/common/slot_map.h"
#include "sim/host/host_frame.h"
#include "sim/runner/command.h"
#include "sim/runner/session.h"

namespace kz::runner {

namespace {

struct NamedValue {
  const char* name;
  int64_t value;
};

// The platform's ternary raster operations by their names.
constexpr NamedValue kRop3Names[] = {
    {"BLACKNESS", 0x00},   {"NOTSRCERASE", 0x11}, {"NOTSRCCOPY", 0x33}, {"SRCERASE", 0x44},
    {"DSTINVERT", 0x55},   {"PATINVERT", 0x5A},   {"SRCINVERT", 0x66},  {"SRCAND", 0x88},
    {"MERGEPAINT", 0xBB},  {"MERGECOPY", 0xC0},   {"SRCCOPY", 0xCC},    {"SRCPAINT", 0xEE},
    {"PATCOPY", 0xF0},     {"PATPAINT", 0xFB},    {"WHITENESS", 0xFF},
};

// Brush styles of the platform's logical brushes, which the physical brush keeps.
constexpr NamedValue kBrushStyleNames[] = {
    {"BS_SOLID", 0},       {"BS_HOLLOW", 1},       {"BS_NULL", 1},          {"BS_HATCHED", 2},
    {"BS_PATTERN", 3},     {"BS_INDEXED", 4},      {"BS_DIBPATTERN", 5},    {"BS_DIBPATTERNPT", 6},
    {"BS_PATTERN8X8", 7},  {"BS_DIBPATTERN8X8", 8},
};

// Background modes of the DRAWMODE; the low byte's bit 2 asks for a transparent blit.
constexpr NamedValue kBkModeNames[] = {
    {"TRANSPARENT", 1}, {"OPAQUE", 2}, {"TRANSPARENT+BLT", 5}, {"OPAQUE+BLT", 6},
};

constexpr NamedValue kRop2Names[] = {
    {"R2_BLACK", 1},   {"R2_NOTMERGEPEN", 2}, {"R2_MASKNOTPEN", 3}, {"R2_NOTCOPYPEN", 4},
    {"R2_MASKPENNOT", 5}, {"R2_NOT", 6},      {"R2_XORPEN", 7},     {"R2_NOTMASKPEN", 8},
    {"R2_MASKPEN", 9}, {"R2_NOTXORPEN", 10},  {"R2_NOP", 11},       {"R2_MERGENOTPEN", 12},
    {"R2_COPYPEN", 13}, {"R2_MERGEPENNOT", 14}, {"R2_MERGEPEN", 15}, {"R2_WHITE", 16},
};

std::optional<int64_t> ranged(const std::string& s, int64_t lo, int64_t hi) {
  auto v = parse_number(s);
  if (!v || *v < lo || *v > hi) return std::nullopt;
  return v;
}

template <size_t N>
std::optional<int64_t> named_or_ranged(const std::string& s, const NamedValue (&names)[N], int64_t lo,
                                       int64_t hi) {
  for (const auto& n : names)
    if (s == n.name) return n.value;
  return ranged(s, lo, hi);
}

// A slot by number, or by the name of the one row that carries it.
std::optional<int64_t> parse_slot(const std::string& s) {
  if (auto v = ranged(s, 0, 47)) return v;
  std::optional<int64_t> found;
  for (const core::SlotMap* map : {&core::kGen1SlotMap, &core::kGen1Depth8SlotMap, &core::kGen2SlotMap}) {
    int hits = 0;
    int slot = -1;
    for (int i = 0; i < 48; ++i)
      if (s == (*map)[i].name) ++hits, slot = i;
    if (hits > 1) return std::nullopt;  // a stub that several rows share: give the number
    if (hits == 1) {
      if (found && *found != slot) return std::nullopt;
      found = slot;
    }
  }
  return found;
}

// w:VALUE pushes a 16-bit argument, d:VALUE a 32-bit one, p:SEL:OFF a 16:16 pointer.
std::optional<sim::FrameArgs::Arg> parse_frame_arg(const std::string& s) {
  if (s.size() < 3 || s[1] != ':') return std::nullopt;
  const std::string v = s.substr(2);
  if (s[0] == 'w') {
    auto n = ranged(v, -32768, 0xFFFF);
    if (!n) return std::nullopt;
    return sim::FrameArgs::Arg{false, uint32_t(*n) & 0xFFFF};
  }
  if (s[0] == 'd') {
    auto n = ranged(v, -0x80000000ll, 0xFFFFFFFFll);
    if (!n) return std::nullopt;
    return sim::FrameArgs::Arg{true, uint32_t(*n)};
  }
  if (s[0] == 'p') {
    const size_t c = v.find(':');
    if (c == std::string::npos) return std::nullopt;
    auto sel = ranged(v.substr(0, c), 0, 0xFFFF), off = ranged(v.substr(c + 1), 0, 0xFFFF);
    if (!sel || !off) return std::nullopt;
    return sim::FrameArgs::Arg{true, uint32_t(*sel) << 16 | uint32_t(*off)};
  }
  return std::nullopt;
}

}  // namespace

std::vector<ValueKind> protocol_kinds() {
  return {
      {"number", "a number (decimal, or hexadecimal with 0x)",
       [](const std::string& s) { return parse_number(s); }},
      {"text", "text", nullptr},
      {"slot", "a slot number 0-47 or the name of an operation (EngineSetup, SwBitBltSrc, ...)",
       parse_slot},
      {"function", "an export function number 0-0xFFFF",
       [](const std::string& s) { return ranged(s, 0, 0xFFFF); }},
      {"rop3", "a ROP3 code 0-255 or its name (SRCCOPY, PATINVERT, ...)",
       [](const std::string& s) { return named_or_ranged(s, kRop3Names, 0, 255); }},
      {"rop2", "a ROP2 code 1-16 or its name (R2_COPYPEN, R2_XORPEN, ...)",
       [](const std::string& s) { return named_or_ranged(s, kRop2Names, 1, 16); }},
      {"brush-style", "a brush style 0-0xFFFF or its name (BS_SOLID, BS_HOLLOW, BS_HATCHED, BS_PATTERN, ...)",
       [](const std::string& s) { return named_or_ranged(s, kBrushStyleNames, 0, 0xFFFF); }},
      {"bkmode", "a bkMode word 0-0xFFFF or TRANSPARENT, OPAQUE, TRANSPARENT+BLT, OPAQUE+BLT",
       [](const std::string& s) { return named_or_ranged(s, kBkModeNames, 0, 0xFFFF); }},
      {"policy", "a free-space policy: generous, stingy or random",
       [](const std::string& s) -> std::optional<int64_t> {
         if (s == "generous") return 0;
         if (s == "stingy") return 1;
         if (s == "random") return 2;
         return std::nullopt;
       }},
      {"frame-arg", "a frame argument: w:VALUE (16 bits), d:VALUE (32 bits) or p:SEL:OFF (16:16)",
       [](const std::string& s) -> std::optional<int64_t> {
         auto a = parse_frame_arg(s);
         if (!a) return std::nullopt;
         return a->value;
       }},
  };
}

std::vector<Command> protocol_commands() {
  return {
      {"core",
       {{"name", "text", true, "gen1/kz16 (the default), gen1/kz32, gen1/kz8, gen2/kz16, gen2/kz32, gen2/kz8"}},
       "Chooses the core; only before the first call that needs it.",
       [](Session& s, const Args& a) { s.choose_core(a.text("name")); }},
      {"screen",
       {{"width", "number", false, "visible pixels (1024)"},
        {"height", "number", false, "visible lines (768)"},
        {"pitch", "number", false, "bytes per line of video memory (width times bytes per pixel)"},
        {"vram", "number", false, "bytes of video memory (4 MiB)"},
        {"lines", "number", false, "lines of video memory the host reports at start (height)"}},
       "Sets up the host's screen; only before the core is loaded.",
       [](Session& s, const Args& a) {
         if (s.loaded()) throw std::runtime_error("the core is already loaded; 'screen' comes first");
         auto& c = s.host_config();
         c.width = uint16_t(a.num("width", c.width));
         c.height = uint16_t(a.num("height", c.height));
         c.pitch = a.u32("pitch", c.pitch);
         c.vram_size = a.u32("vram", c.vram_size);
         c.vram_lines = uint16_t(a.num("lines", c.vram_lines));
       }},
      {"export",
       {{"function", "function", true, "the function number (only its low 15 bits count)"},
        {"event", "number", false, "function 4: the event number"}},
       "Calls KZVD_PM_API. Function 4 samples the counters into a record of the host's.",
       [](Session& s, const Args& a) {
         sim::Rig& r = s.rig();
         sim::Regs in;
         uint32_t record = 0;
         if ((a.num("function") & 0x7FFF) == 4) {
           auto b = r.host.heap().alloc_block(24);
           record = b.linear;
           in.record_selector = b.selector;
           in.event_number = uint16_t(a.num("event"));
         }
         sim::Regs out = r.host.call_export(a.u32("function"), in);
         s.report("export " + a.text("function"), out.result);
         if (record) {
           char buf[96];
           std::snprintf(buf, sizeof buf, "  TSC 0x%016llX  counter 1 0x%016llX  counter 0 0x%016llX\n",
                         (unsigned long long)r.m.mem.read64(record),
                         (unsigned long long)r.m.mem.read64(record + 8),
                         (unsigned long long)r.m.mem.read64(record + 16));
           s.out() << buf;
           r.host.heap().free_selector(in.record_selector);
         }
       }},
      {"slot",
       {{"slot", "slot", true, "the slot, by number or operation name"}},
       "Calls a slot through row 46 with a HostFrame of the given arguments, first declared first.",
       [](Session& s, const Args& a) {
         sim::FrameArgs f;
         for (const auto& t : a.rest()) {
           auto arg = parse_frame_arg(t);
           if (arg->dword) f.d(arg->value);
           else f.w(uint16_t(arg->value));
         }
         s.report("slot " + a.text("slot"), s.rig().host.call(int(a.num("slot")), f));
       },
       "frame-arg"},
      {"fifo",
       {{"policy", "policy", true, "how fast the command FIFO drains between reads of its free space"},
        {"seed", "number", false, "seed of the random policy"}},
       "Sets the chip's free-space policy.",
       [](Session& s, const Args& a) {
         s.rig().fifo.set_policy(sim::ChannelFifo::Policy(a.num("policy")), a.u32("seed", 1));
       }},
      {"expect",
       {{"result", "number", true, "the value the previous call must have returned"}},
       "Stops the script with an error unless the previous call returned this value.",
       [](Session& s, const Args& a) {
         if (s.last_result() != a.u32("result"))
           throw std::runtime_error("expected " + a.text("result") + ", the call returned " +
                                    std::to_string(s.last_result()));
       }},
      {"png",
       {{"file", "text", true, "the PNG file to write"}},
       "Writes the screen as it is now.",
       [](Session& s, const Args& a) { s.write_screen_png(a.text("file")); }},
      {"log",
       {{"file", "text", true, "the file to write, or - for standard output"}},
       "Writes the chip's command log so far: one method write, free-space read, fence or notification a line.",
       [](Session& s, const Args& a) { s.write_log(a.text("file")); }},
      {"clear-log", {}, "Forgets the chip's command log so far.",
       [](Session& s, const Args&) { s.clear_log(); }},
  };
}

}  // namespace kz::runner
