// Calls of the host protocol: choosing the core and the screen, the export's functions, slot
// calls through row 46 with raw frames, the chip's free-space policy, and the outputs.
#include <cstdio>
#include <stdexcept>
#include <string>

#include "sim/host/host_frame.h"
#include "sim/runner/command.h"
#include "sim/runner/plan.h"
#include "sim/runner/session.h"
#include "sim/runner/value_kinds.h"

namespace kz::runner {

namespace {

// A template because it fills both the plan's screen at checking time and the session's host
// configuration at run time. Sharing the code keeps the screen that was checked equal to the one
// that is set up.
template <class Config>
void set_screen(Config& c, const Args& a) {
  // Each field falls back on its present value, not on a constant. A screen command that gives
  // only a width, followed by one that gives only a height, therefore ends with both.
  c.width = uint16_t(a.num("width", c.width));
  c.height = uint16_t(a.num("height", c.height));
  c.pitch = a.u32("pitch", c.pitch);
  c.vram_size = a.u32("vram", c.vram_size);
  c.vram_lines = uint16_t(a.num("lines", c.vram_lines));
}

}  // namespace

// Commands marked as not needing a core can run before it is loaded; core and screen depend on
// this, as both shape what is loaded. The check functions keep the plan in step with what the run
// functions will do later.
std::vector<Command> protocol_commands() {
  return {
      {.name = "core",
       .params = {{"name", "core", true, "gen1/kz16 (the default), gen1/kz32, gen1/kz8, gen2/kz16, gen2/kz32, gen2/kz8"}},
       .help = "Chooses the core; only before the first call that needs it. A --core option wins over it.",
       .run = [](Session& s, const Args& a) { s.choose_core(a.text("name")); },
       .check =
           [](Plan& p, Args& a) {
             // If the option named a core, the plan's choice stays as it is, and the command's
             // name is only compared with it.
             if (!p.core_given()) return p.choose_core(a.text("name"));
             // A note and not a failure, so one script can be run against different cores. Naming
             // the core already chosen adds no note.
             if (a.text("name") != p.core().name)
               p.notes.push_back("line " + std::to_string(p.line) + ": core " + a.text("name") +
                                 " is not used: --core " + p.core().name + " wins");
           },
       .needs_core = false,
       .makes_call = false},
      {.name = "screen",
       .params = {{"width", "number", false, "visible pixels (1024)", {1, kMaxScreenWidth}},
                  {"height", "number", false, "visible lines (768)", {1, kMaxScreenHeight}},
                  {"pitch", "number", false, "bytes per line of video memory (0: width times bytes per pixel)", kU32},
                  {"vram", "number", false, "bytes of video memory, a multiple of 64 KiB (4 MiB)", {kVramGranule, kMaxVram}},
                  {"lines", "number", false, "lines of video memory the host reports at start (0: the height)", kU16}},
       .help = "Sets up the host's screen; only before the core is loaded. It must fit the board's video memory.",
       .run = [](Session& s, const Args& a) { set_screen(s.host_config(), a); },
       .check =
           [](Plan& p, Args& a) {
             // The values are merged before the test, because whether a screen fits depends on all
             // of them together, including those set by earlier commands.
             set_screen(p.screen(), a);
             p.check_screen();
           },
       .needs_core = false,
       .makes_call = false},
      {"export",
       {{"function", "function", true, "the function number (only its low 15 bits count)"},
        {"event", "number", false, "function 4: the event number", kU16}},
       "Calls KZVD_PM_API. Function 4 samples the counters into a record of the host's.",
       [](Session& s, const Args& a) {
         sim::Rig& r = s.rig();
         sim::Regs in;
         sim::HostMemory::Block record{};
         // Only the low 15 bits are compared, so 0x8004 also gets a record.
         if ((a.num("function") & 0x7FFF) == 4) {
           // Room for three 64-bit values, read back below at offsets 0, 8 and 16.
           record = r.host.heap().alloc_block(24);
           if (!record.handle) throw std::runtime_error("the host is out of memory");
           in.record_selector = record.selector;
           in.event_number = uint16_t(a.num("event"));
         }
         // The function number goes out unmasked, so the high bit reaches the export itself; the
         // mask serves only the runner's choice of record and text.
         sim::Regs out = r.host.call_export(a.u32("function"), in);
         const uint32_t function = a.u32("function") & 0x7FFF;
         static const char* const kGives[] = {"the interface version", "the address of HwInfoBlock",
                                              "the address of the core's data area", "the address of the EntryTable",
                                              "the counters are sampled"};
         // Also keeps the index inside the table of five texts, so a sixth function needs its text
         // added there and this limit raised.
         if (function < 5)
           s.report("export " + a.text("function"), out.result, Verdict::Served, kGives[function]);
         else
           s.report("export " + a.text("function"), out.result, Verdict::Refused, "not a function of KZVD_PM_API");
         // The handle is non-zero only for function 4, so it doubles as the test for printing. The
         // counters must be read before the record is freed.
         if (record.handle) {
           // The text has a fixed length: three numbers of 16 digits and their labels make 85
           // characters and the final zero, which leaves a few bytes to spare.
           char buf[96];
           std::snprintf(buf, sizeof buf, "  TSC 0x%016llX  counter 1 0x%016llX  counter 0 0x%016llX\n",
                         (unsigned long long)r.m.mem.read64(record.linear),
                         (unsigned long long)r.m.mem.read64(record.linear + 8),
                         (unsigned long long)r.m.mem.read64(record.linear + 16));
           s.out() << buf;
           r.host.heap().free_block(record.handle);
         }
       }},
      {"slot",
       {{"slot", "slot", true, "the slot, by number or operation name"}},
       "Calls a slot through row 46 with a HostFrame of the given arguments, first declared first.",
       [](Session& s, const Args& a) {
         // Built in the order of the script's arguments; the frame itself takes care of how they
         // are laid out.
         sim::FrameArgs f;
         for (const auto& t : a.rest()) {
           // Used without a test, so the text must already have been accepted as a "frame-arg",
           // the kind this command names for its remaining arguments.
           auto arg = parse_frame_arg(t);
           // The width comes from the argument's own notation and matters beyond its value: a word
           // where the slot expects a dword would shift its neighbours in the frame by two bytes.
           if (arg->dword) f.d(arg->value);
           else f.w(uint16_t(arg->value));
         }
         s.report("slot " + a.text("slot"), s.rig().host.call(int(a.num("slot")), f));
       },
       "frame-arg"},
      {.name = "fifo",
       .params = {{"policy", "policy", true, "how fast the command FIFO drains between reads of its free space"},
                  {"seed", "number", false, "seed of the random policies", kU32},
                  {"drawing", "drawing", false, "how much queued work the chip does between reads (lazy)"}},
       .help = "Sets the chip's free-space and drawing policies.",
       .run =
           [](Session& s, const Args& a) {
             // The same policies for either generation's channel: the FIFO's free space, or how
             // far the chip reads the ring at each look at its get offset.
             sim::Rig& r = s.rig();
             // Only the channel of the loaded generation is set; the other keeps its policies.
             if (r.second_generation()) {
               // The same number is cast to the ring's type here and to the FIFO's type below, so
               // the two enumerations have to keep the same order. Left out, the seed is 1, which
               // makes random policies repeat from run to run.
               r.ring.set_policy(sim::ChannelRing::Policy(a.num("policy")), a.u32("seed", 1));
               r.ring.set_drawing(sim::ChannelRing::Drawing(a.num("drawing", 1)));
             } else {
               r.fifo.set_policy(sim::ChannelFifo::Policy(a.num("policy")), a.u32("seed", 1));
               r.fifo.set_drawing(sim::ChannelFifo::Drawing(a.num("drawing", 1)));
             }
           },
       .makes_call = false},
      {.name = "expect",
       .params = {{"result", "number", true, "the value the previous call must have returned (-1 is 0xFFFFFFFF)", kAny32}},
       .help = "Stops the script with an error unless the previous call returned this value.",
       .run =
           [](Session& s, const Args& a) {
             // Both sides are unsigned 32-bit values, so -1 in the script matches 0xFFFFFFFF. The
             // exception ends the script at this point.
             if (s.last_result() != a.u32("result"))
               throw std::runtime_error("expected " + hex32(a.u32("result")) + ", the call returned " +
                                        hex32(s.last_result()));
           },
       .check =
           [](Plan& p, Args&) {
             // Found while planning, so a script that starts with expect is turned down before
             // anything runs.
             if (!p.made_call()) p.fail("'expect' checks the result of a call, and no call comes before it");
           },
       .needs_core = false,
       .makes_call = false},
      {.name = "png",
       .params = {{"file", "out-file", true, "the PNG file to write"}},
       .help = "Writes the screen as it is now.",
       .run = [](Session& s, const Args& a) { s.write_screen_png(a.text("file")); },
       .makes_call = false},
      {.name = "log",
       .params = {{"file", "out-file-or-stdout", true, "the file to write, or - for standard output"}},
       .help = "Writes the chip's command log so far: one method write, free-space read, fence or notification "
               "a line, each script line's part headed by the line.",
       .run = [](Session& s, const Args& a) { s.write_log(a.text("file")); },
       .check = [](Plan& p, Args&) { p.wants_log = true; },
       .makes_call = false},
      {.name = "clear-log",
       .params = {},
       .help = "Forgets the chip's command log so far.",
       .run = [](Session& s, const Args&) { s.clear_log(); },
       .makes_call = false},
  };
}

}  // namespace kz::runner
