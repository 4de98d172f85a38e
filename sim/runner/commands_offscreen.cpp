// Offscreen video memory: device bitmaps in host memory, slots 16 to 20, and a look at the heap's
// lists in the core's data area.
#include <cstdio>
#include <stdexcept>
#include <string>

#include "cores/common/image_layout.h"
#include "cores/common/offscreen/offscreen_node.h"
#include "cores/common/records/gdi_headers.h"
#include "sim/runner/command.h"
#include "sim/runner/session.h"

namespace kz::runner {

namespace {

namespace nd = core::offscreen::node;
namespace de = core::dibengine;

std::string hex(uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08X", v);
  return buf;
}

uint32_t call_with_bitmap(Session& s, int slot, const std::string& name) {
  return s.rig().host.call_dword(slot, s.bitmap(name).header);
}

// The heap's lists as the records in the core's data area hold them.
void print_heap(Session& s) {
  sim::Rig& r = s.rig();
  sim::LinearMemory& mem = r.m.mem;
  const uint32_t state = r.host.image_base() + core::image::kCoreData + core::core_data::kOffscreen;
  const uint32_t free_head = mem.read32(state + core::offscreen::kFreeHead);
  const uint32_t spare_head = mem.read32(state + core::offscreen::kSpareHead);
  std::ostream& o = s.out();
  if (!free_head || !spare_head) o << "offscreen heap disabled\n";
  const uint32_t vram = r.host.vram_base();
  auto block = [&](uint32_t n) {
    return "offset " + hex(mem.read32(n + nd::kAddress) - vram) + " size " +
           std::to_string(mem.read32(n + nd::kSize));
  };
  int guard = 0;
  for (uint32_t n = free_head; n && guard < 256; n = mem.read32(n + nd::kForward), ++guard)
    o << "  free      " << block(n) << "\n";
  for (uint32_t n = mem.read32(state + core::offscreen::kAllocHead); n && guard < 256;
       n = mem.read32(n + nd::kBack), ++guard) {
    const uint32_t owner = mem.read32(n + nd::kOwner);
    std::string who = owner == core::offscreen::kRawBlockTag ? "raw block" : owner ? hex(owner) : "none";
    for (const auto& [name, b] : s.bitmaps())
      if (b.header == owner) who = "bitmap " + name;
    o << "  allocated " << block(n) << " (" << who << ")\n";
  }
  int spare = 0;
  for (uint32_t n = spare_head; n && guard < 256; n = mem.read32(n + nd::kForward), ++guard) ++spare;
  o << "  spare nodes " << spare << "\n";
}

}  // namespace

std::vector<Command> offscreen_commands() {
  return {
      {"device-bitmap",
       {{"name", "text", true, "the name later calls give it by"},
        {"width", "number", true, "pixels"},
        {"height", "number", true, "lines"},
        {"pitch", "number", false, "bytes per line in host memory, negative for the top row last"},
        {"skew", "number", false, "bytes between the start of the bits' block and the bits"},
        {"fill", "number", false, "the value of every byte of the bits (0)"}},
       "Creates a device bitmap of the core's depth in host memory, as the DIB engine does.",
       [](Session& s, const Args& a) {
         const std::string name = a.text("name");
         if (s.bitmaps().count(name)) throw std::runtime_error("bitmap '" + name + "' exists already");
         const sim::DeviceBitmap b =
             sim::make_device_bitmap(s.rig().host, int(a.num("width")), int(a.num("height")),
                                     int32_t(a.num("pitch")), a.u32("skew"), uint8_t(a.num("fill")));
         if (!b.header) throw std::runtime_error("the host is out of memory");
         s.bitmaps()[name] = b;
         s.out() << "device-bitmap " << name << ": header " << hex(b.header) << "\n";
       }},
      {"offscreen-init",
       {{"lines", "number", true, "the lines of video memory the host now reports"}},
       "Slot 16 (OffscreenHeapInit) with a host record holding the line count.",
       [](Session& s, const Args& a) {
         sim::Rig& r = s.rig();
         const sim::HostMemory::Block rec = r.host.heap().alloc_block(16);
         r.m.mem.write16(rec.linear + 6, uint16_t(a.num("lines")));
         const uint32_t result = r.host.call_dword(16, sim::FarPtr16{0, rec.selector}.dword());
         r.host.heap().free_block(rec.handle);
         s.report("offscreen-init", result);
       }},
      {"offscreen-place",
       {{"name", "text", true, "a device bitmap"}},
       "Slot 18 (OffscreenAllocBitmap): places the bitmap in video memory; prints where.",
       [](Session& s, const Args& a) {
         const uint32_t result = call_with_bitmap(s, 18, a.text("name"));
         s.report("offscreen-place " + a.text("name"), result);
         if (result != 1) return;
         const sim::DeviceBitmap& b = s.bitmap(a.text("name"));
         sim::LinearMemory& mem = s.rig().m.mem;
         s.out() << "  offset " << hex(mem.read32(b.header_lin + de::kDriverReserved)) << " pitch "
                 << mem.read32(b.header_lin + de::kDeltaScan) << "\n";
       }},
      {"offscreen-free",
       {{"name", "text", true, "a device bitmap"}},
       "Slot 19 (OffscreenFreeBitmap): gives the bitmap's video memory back and restores its header.",
       [](Session& s, const Args& a) {
         s.report("offscreen-free " + a.text("name"), call_with_bitmap(s, 19, a.text("name")));
       }},
      {"offscreen-evict-all",
       {{"copy", "number", false, "non-zero (the default): copy the bitmaps back into host memory"}},
       "Slot 17 (OffscreenEvictAll): takes every bitmap out of video memory and disables the heap.",
       [](Session& s, const Args& a) {
         s.report("offscreen-evict-all", s.rig().host.call_dword(17, a.u32("copy", 1)));
       }},
      {"offscreen-notify",
       {{"code", "number", true, "3: give video memory up, 2: video memory is back"}},
       "Slot 20 (OffscreenNotify), near-called from the system's flat context.",
       [](Session& s, const Args& a) {
         s.report("offscreen-notify " + a.text("code"), s.rig().host.notify(a.u32("code")));
       }},
      {"offscreen-heap", {}, "Prints the offscreen heap's free and allocated blocks and its spare nodes.",
       [](Session& s, const Args&) { print_heap(s); }},
  };
}

}  // namespace kz::runner
