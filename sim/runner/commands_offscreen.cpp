// Offscreen video memory: device bitmaps in host memory, slots 16 to 20, and a look at the heap's
// lists in the core's data area.
#include <algorithm>
#include <stdexcept>
#include <string>

#include "cores/common/image_layout.h"
#include "cores/common/offscreen/offscreen_node.h"
#include "cores/common/records/gdi_headers.h"
#include "sim/runner/command.h"
#include "sim/runner/plan.h"
#include "sim/runner/session.h"

namespace kz::runner {

namespace {

namespace nd = core::offscreen::node;
namespace de = core::dibengine;

// Passes the bitmap's header as the slot's one dword argument. The heap's nodes hold this same
// value as their owner, which is how print_heap finds a block's name.
uint32_t call_with_bitmap(Session& s, int slot, const std::string& name) {
  return s.rig().host.call_dword(slot, s.bitmap(name).header);
}

// The heap as the records in the core's data area hold it.
struct HeapView {
  // A head of 0 stands for an empty list.
  uint32_t free_head = 0, alloc_head = 0, spare_head = 0;
  uint32_t largest_free = 0, free_bytes = 0, free_blocks = 0;
  // Needs both a free block and a spare node. The allocated list has no say, since a heap with
  // nothing placed in it has no allocated head.
  bool enabled() const { return free_head && spare_head; }
};

// Takes a snapshot from simulated memory. Nothing is cached, so a caller that wants the effect of
// a slot call has to read the view after that call.
HeapView heap_view(Session& s) {
  sim::Rig& r = s.rig();
  sim::LinearMemory& mem = r.m.mem;
  // The heap's state sits at a fixed offset inside the core's data area, which itself sits at a
  // fixed offset from where the image was loaded.
  const uint32_t state = r.host.image_base() + core::image::kCoreData + core::core_data::kOffscreen;
  HeapView v;
  v.free_head = mem.read32(state + core::offscreen::kFreeHead);
  v.alloc_head = mem.read32(state + core::offscreen::kAllocHead);
  v.spare_head = mem.read32(state + core::offscreen::kSpareHead);
  // Bounds the walk at 256 nodes, so a list that loops back on itself still ends. The totals then
  // cover the nodes visited.
  int guard = 0;
  for (uint32_t n = v.free_head; n && guard < 256; n = mem.read32(n + nd::kForward), ++guard) {
    // The sum and the largest block answer different questions: with free blocks of 512 and 4096
    // bytes, free_bytes is 4608 but no single request above 4096 can be met.
    const uint32_t size = mem.read32(n + nd::kSize);
    v.free_bytes += size;
    ++v.free_blocks;
    if (size > v.largest_free) v.largest_free = size;
  }
  return v;
}

// Prints the heap's lists.
void print_heap(Session& s) {
  // Reads the heads through heap_view, then walks each list itself, because the view keeps totals
  // and not the nodes.
  sim::Rig& r = s.rig();
  sim::LinearMemory& mem = r.m.mem;
  const HeapView v = heap_view(s);
  std::ostream& o = s.out();
  // Does not return here: the lists are still printed, so whatever a disabled heap holds can be
  // seen.
  if (!v.enabled()) o << "offscreen heap disabled\n";
  const uint32_t vram = r.host.vram_base();
  // Nodes hold linear addresses. Taking off the base of video memory gives an offset, which does
  // not depend on where that memory is mapped.
  auto block = [&](uint32_t n) {
    return "offset " + hex32(mem.read32(n + nd::kAddress) - vram) + " size " + std::to_string(mem.read32(n + nd::kSize));
  };
  // One count runs through all three walks and is not set back between them, so 256 is the limit
  // for the lists together.
  int guard = 0;
  for (uint32_t n = v.free_head; n && guard < 256; n = mem.read32(n + nd::kForward), ++guard)
    o << "  free      " << block(n) << "\n";
  // The allocated list is followed through its back links, unlike the free and spare lists, which
  // go forward.
  for (uint32_t n = v.alloc_head; n && guard < 256; n = mem.read32(n + nd::kBack), ++guard) {
    const uint32_t owner = mem.read32(n + nd::kOwner);
    // The raw block tag is tested first, because such a block has no bitmap header as its owner.
    // Any other non-zero owner is shown as a number unless a name is found below.
    std::string who = owner == core::offscreen::kRawBlockTag ? "raw block" : owner ? hex32(owner) : "none";
    // A bitmap known to the session replaces the number with its name; an owner that the script
    // did not create keeps the number.
    for (const auto& [name, b] : s.bitmaps())
      if (b.header == owner) who = "bitmap " + name;
    o << "  allocated " << block(n) << " (" << who << ")\n";
  }
  int spare = 0;
  for (uint32_t n = v.spare_head; n && guard < 256; n = mem.read32(n + nd::kForward), ++guard) ++spare;
  o << "  spare nodes " << spare << "\n";
}

// Slot 18's answer, with the reason of a refusal as far as the runner can tell it.
void report_place(Session& s, const std::string& name, uint32_t result) {
  // The slot gives only 0 for a refusal, so the reason is worked out again here from the bitmap's
  // size and the heap's present state. Conditions are tried in order and the first that holds is
  // printed.
  const std::string what = "offscreen-place " + name;
  if (result != 0) return s.report(what, result);
  // Comes before any look at the heap, as the heap's records are only consulted once the engine is
  // set up.
  if (!s.engine_set_up())
    return s.report(what, result, Verdict::Refused, "the engine is not set up (setup)");
  const sim::DeviceBitmap& b = s.bitmap(name);
  const HeapView v = heap_view(s);
  // Bytes per line in video memory, rounded up to a multiple of 16. At 16 bits, 20 pixels take 40
  // bytes, and (40 + 15) & ~15 gives 48.
  const uint32_t pitch = (uint32_t(b.w) * uint32_t(s.bits() / 8) + 15) & ~15u;
  // The block's size has a floor of 512 bytes. With a pitch of 48, 20 lines need 960 bytes, but 8
  // lines need 384 and so count as 512. This has to agree with the allocator's own rounding, or
  // the reason printed below would not match the refusal.
  const uint32_t size = std::max((uint32_t(b.h) * pitch + 15) & ~15u, 512u);
  std::string why;
  // Both sides must be at most 16: a bitmap of 17 x 1 goes on to the next tests. If no test holds,
  // the reason stays empty and the refusal is reported without one.
  if (b.w <= 16 && b.h <= 16) why = "bitmaps of at most 16 x 16 pixels stay in host memory";
  else if (!v.enabled()) why = "the offscreen heap is not built (offscreen-init)";
  else if (b.w > 2048 || b.h > 2048) why = "wider or taller than 2048 pixels";
  else if (v.largest_free < size) why = "no free block holds its " + std::to_string(size) + " bytes";
  s.report(what, result, Verdict::Refused, why);
}

}  // namespace

// Each entry joins a parameter list to code for two stages: check works on the plan, before the
// script runs, and run works on the live session. Limits that depend on several values together
// belong in check, as the ranges in the parameter list bound one value at a time.
std::vector<Command> offscreen_commands() {
  return {
      {.name = "device-bitmap",
       .params = {{"name", "text", true, "the name later calls give it by"},
                  {"width", "number", true, "pixels", {1, 0x7FFF}},
                  {"height", "number", true, "lines", {1, 0x7FFF}},
                  {"pitch", "number", false,
                   "bytes per line in host memory, negative for the top row last (0: the line rounded up to even)",
                   {-0xFFFF, 0xFFFF}},
                  {"skew", "number", false, "bytes between the start of the bits' block and the bits", kU16},
                  {"fill", "number", false, "the value of every byte of the bits (0)", kU8}},
       .help = "Creates a device bitmap of the core's depth in host memory, as the DIB engine does.",
       .run =
           [](Session& s, const Args& a) {
             const std::string name = a.text("name");
             const sim::DeviceBitmap b =
                 sim::make_device_bitmap(s.rig().host, int(a.num("width")), int(a.num("height")),
                                         int32_t(a.num("pitch")), a.u32("skew"), uint8_t(a.num("fill")));
             // Thrown before the name is entered, so a name in the session's table has a header.
             if (!b.header) throw std::runtime_error("the host is out of memory");
             s.bitmaps()[name] = b;
             s.note("device-bitmap " + name + ": header " + hex32(b.header));
           },
       .check =
           [](Plan& p, Args& a) {
             // Repeats the size arithmetic in 64 bits, from the planned depth, since no bitmap
             // exists yet.
             const int64_t w = a.num("width"), h = a.num("height"), pitch = a.num("pitch");
             const int64_t row = w * (p.bits() / 8);
             // The size of a line without its direction. A given pitch counts by its absolute
             // value; with 0, the row is rounded up to even, so 101 pixels at 8 bits take 102
             // bytes.
             const int64_t step = pitch ? (pitch < 0 ? -pitch : pitch) : (row + 1) & ~1;
             // Only a given pitch can fail this, as the default is never below the row.
             if (step < row)
               p.fail("pitch: " + std::to_string(pitch) + " bytes hold less than a line of " + std::to_string(w) +
                      " pixels (" + std::to_string(row) + " bytes)");
             // At 32 bits, 16383 pixels give 65532 bytes and pass, while 16384 give 65536 and
             // fail, although the width's own range allows both.
             if (step > 0xFFFF)
               p.fail("a line of " + std::to_string(step) + " bytes does not fit the header's 16-bit deWidthBytes");
             // Enters the name and the host memory it will need: the lines, the skew before them,
             // 4 more bytes and the header. For 102 bytes by 10 lines without skew that is 1024
             // bytes plus the header.
             p.add_bitmap(a.text("name"), {PlannedBitmap::Device, int(w), int(h), p.bits()},
                          uint64_t(step * h) + uint64_t(a.num("skew")) + 4 + de::kSize);
           },
       .makes_call = false},
      {"offscreen-init",
       {{"lines", "number", true, "the lines of video memory the host now reports", kU16}},
       "Slot 16 (OffscreenHeapInit) with a host record holding the line count. The slot's result is always "
       "-1; the runner tells from the heap whether it was built.",
       [](Session& s, const Args& a) {
         sim::Rig& r = s.rig();
         // The record lives in host memory because the slot takes a far pointer to it, which needs
         // a selector.
         const sim::HostMemory::Block rec = r.host.heap().alloc_block(16);
         if (!rec.handle) throw std::runtime_error("the host is out of memory");
         r.m.mem.write16(rec.linear + 6, uint16_t(a.num("lines")));
         // The offset is 0, as the record starts where its selector does; selector and offset
         // travel as one dword.
         const uint32_t result = r.host.call_dword(16, sim::FarPtr16{0, rec.selector}.dword());
         // Freed straight after the call, ahead of the returns below, so each way of reporting
         // leaves the host's heap as it was.
         r.host.heap().free_block(rec.handle);
         // Without an engine the heap's records are not read, and the result is reported as it
         // came.
         if (!s.engine_set_up()) return s.report("offscreen-init", result);
         // The verdict comes from this view, taken after the call, because the result is the same
         // for success and failure.
         const HeapView v = heap_view(s);
         if (v.enabled())
           s.report("offscreen-init", result, Verdict::Served,
                    "the offscreen heap is built, " + std::to_string(v.free_bytes) + " bytes free");
         else
           s.report("offscreen-init", result, Verdict::Refused,
                    "the offscreen heap stays disabled: " + a.text("lines") +
                        " lines are not more than the engine knows of");
       }},
      {"offscreen-place",
       {{"name", "device-bitmap", true, "a device bitmap"}},
       "Slot 18 (OffscreenAllocBitmap): places the bitmap in video memory; prints where.",
       [](Session& s, const Args& a) {
         // The result is used twice: report_place explains a 0, and the lines below print the
         // place only for a 1.
         const uint32_t result = call_with_bitmap(s, 18, a.text("name"));
         report_place(s, a.text("name"), result);
         if (result != 1) return;
         // Read after the call, since the slot puts the offset and line step into the bitmap's
         // header. The step is printed as signed, so a step that runs upwards shows as a negative
         // number.
         const sim::DeviceBitmap& b = s.bitmap(a.text("name"));
         sim::LinearMemory& mem = s.rig().m.mem;
         s.out() << "  offset " << hex32(mem.read32(b.header_lin + de::kDriverReserved)) << " pitch "
                 << int32_t(mem.read32(b.header_lin + de::kDeltaScan)) << "\n";
       }},
      {"offscreen-free",
       {{"name", "device-bitmap", true, "a device bitmap"}},
       "Slot 19 (OffscreenFreeBitmap): gives the bitmap's video memory back and restores its header.",
       [](Session& s, const Args& a) {
         s.report("offscreen-free " + a.text("name"), call_with_bitmap(s, 19, a.text("name")));
       }},
      {"offscreen-evict-all",
       {{"copy", "number", false, "non-zero (the default): copy the bitmaps back into host memory", kU32}},
       "Slot 17 (OffscreenEvictAll): takes every bitmap out of video memory and disables the heap.",
       [](Session& s, const Args& a) {
         // Leaving copy out means 1, so the pixels are kept. Only an explicit 0 drops the copy.
         const uint32_t result = s.rig().host.call_dword(17, a.u32("copy", 1));
         if (!s.engine_set_up()) return s.report("offscreen-evict-all", result);
         s.report("offscreen-evict-all", result, Verdict::Served, "the slot's result carries no meaning");
       }},
      {"offscreen-notify",
       {{"code", "number", true, "3: give video memory up, 2: video memory is back", kU32}},
       "Slot 20 (OffscreenNotify), near-called from the system's flat context.",
       [](Session& s, const Args& a) {
         // Passed on whatever its value, so a script can also try codes that the manager ignores.
         const uint32_t code = a.u32("code");
         const uint32_t result = s.rig().host.notify(code);
         const std::string what = "offscreen-notify " + a.text("code");
         if (code == 2 || code == 3)
           s.report(what, result, Verdict::Served, "the slot's result carries no meaning");
         else
           s.report(what, result, Verdict::Refused, "not a code the manager acts on; it comes back unchanged");
       }},
      {"offscreen-raw",
       {{"size", "number", true, "bytes", kU32}},
       "Slot 22 (OffscreenAllocForHost): a raw block of video memory for the host; prints its offset.",
       [](Session& s, const Args& a) {
         const uint32_t result = s.rig().host.call_dword(22, a.u32("size"));
         const std::string what = "offscreen-raw " + a.text("size");
         // An unserved slot and a result of all ones are ruled out first; otherwise they would be
         // printed below as an offset in video memory.
         if (!s.serves(22) || result == 0xFFFFFFFF) return s.report(what, result);
         // Because 0 stands for failure here, it is never shown as the offset of a block.
         if (result == 0)
           return s.report(what, result, Verdict::Refused,
                           "no block (a size of 0 or one that wraps, no room, or video memory given up)");
         s.report(what, result, Verdict::Served, "offset " + hex32(result) + " in video memory");
       }},
      {"offscreen-raw-free",
       {{"offset", "number", true, "the offset in video memory that offscreen-raw gave", kU32}},
       "Slot 23 (OffscreenFreeForHost): frees a raw block of video memory.",
       [](Session& s, const Args& a) {
         // Takes the offset in the form that offscreen-raw printed it; no base is added.
         const uint32_t result = s.rig().host.call_dword(23, a.u32("offset"));
         const std::string what = "offscreen-raw-free " + a.text("offset");
         // A 0 counts as a refusal only if the core serves the slot. From a core that does not, it
         // says nothing about the offset.
         if (s.serves(23) && result == 0)
           return s.report(what, result, Verdict::Refused, "no raw block starts at that offset");
         s.report(what, result);
       }},
      {.name = "offscreen-heap",
       .params = {},
       .help = "Prints the offscreen heap's free and allocated blocks and its spare nodes.",
       .run = [](Session& s, const Args&) { print_heap(s); },
       .makes_call = false},
  };
}

}  // namespace kz::runner
