// Device-independent bitmaps: BMP files loaded into host memory and transferred with
// SetDIBitsToDevice (slot 36); Pixel and ScanLR on the screen, device bitmaps and memory bitmaps
// through the slots the host would choose.
#include <algorithm>
#include <sstream>
#include <stdexcept>
#include <string>

#include "sim/host/memory_bitmap.h"
#include "sim/runner/bitmaps.h"
#include "sim/runner/command.h"
#include "sim/runner/dib_file.h"
#include "sim/runner/session.h"

namespace kz::runner {

namespace {

const LoadedDib& dib_of(Session& s, const std::string& name) {
  auto it = s.dibs().find(name);
  if (it == s.dibs().end()) throw std::runtime_error("no DIB '" + name + "'");
  return it->second;
}

// A RECT in host memory, from "LEFT,TOP,RIGHT,BOTTOM".
sim::FarPtr16 clip_rect(Session& s, const std::string& text) {
  int v[4] = {};
  char c[3] = {};
  std::istringstream in(text);
  in >> v[0] >> c[0] >> v[1] >> c[1] >> v[2] >> c[2] >> v[3];
  if (!in || c[0] != ',' || c[1] != ',' || c[2] != ',' || !in.eof())
    throw std::runtime_error("clip: '" + text + "' is not LEFT,TOP,RIGHT,BOTTOM");
  sim::HostDriver& host = s.rig().host;
  const sim::HostMemory::Block b = host.heap().alloc_block(8);
  if (!b.handle) throw std::runtime_error("the host is out of memory");
  for (int i = 0; i < 4; ++i) host.machine().mem.write16(b.linear + 2 * uint32_t(i), uint16_t(v[i]));
  return {0, b.selector};
}

}  // namespace

std::vector<Command> dib_commands() {
  return {
      {"dib",
       {{"name", "text", true, "the name later calls give it by"},
        {"file", "text", true, "a BMP file"}},
       "Loads a BMP file into host memory as a DIB: its BITMAPINFO (at 8 bits per pixel with "
       "the colour table as palette indices) and its bits.",
       [](Session& s, const Args& a) {
         const LoadedDib d = LoadBmp(s.rig().host, a.text("file"), s.bits());
         s.dibs()[a.text("name")] = d;
         s.out() << "dib " << a.text("name") << ": " << d.width << " x " << d.height << ", "
                 << d.bit_count << " bits, compression " << d.compression << "\n";
       }},
      {"set-dibits",
       {{"dest", "text", true, "destination: screen or a device bitmap"},
        {"dib", "text", true, "a DIB"},
        {"x", "number", false, "wDestX (0)"},
        {"y", "number", false, "wDestY: the top of the DIB for a bottom-up DIB, of the band for a top-down one (0)"},
        {"start", "number", false, "wStartScan, counted from the bottom (0)"},
        {"lines", "number", false, "wNumScans (the DIB's height)"},
        {"clip", "text", false, "the clip RECT as LEFT,TOP,RIGHT,BOTTOM (none)"}},
       "SetDIBitsToDevice (slot 36): lpBits points at the band's first line in the DIB's own "
       "order, as the platform passes a band (run-length-encoded DIBs: the whole stream).",
       [](Session& s, const Args& a) {
         sim::Rig& r = s.rig();
         const LoadedDib& d = dib_of(s, a.text("dib"));
         const int32_t h = d.height < 0 ? -d.height : d.height;
         const int32_t start = int32_t(a.num("start")), lines = int32_t(a.num("lines", h));
         int64_t line = 0;  // the band's first line that the DIB has, in its own order
         if (d.compression != 1 && d.compression != 2)
           line = std::max<int64_t>(d.height > 0 ? start : int64_t(h) - start - lines, 0);
         const int64_t offset = line * int64_t(d.stride);
         if (offset < 0 || offset > int64_t(d.bits_size))
           throw std::runtime_error("the band lies outside the DIB");
         const uint32_t bits = BitsPointer(r.host, d, uint32_t(offset));
         const sim::FarPtr16 clip = a.has("clip") ? clip_rect(s, a.text("clip")) : sim::FarPtr16{};
         sim::FrameArgs f;
         f.d(header_of(s, a.text("dest"))).sw(int16_t(a.num("x"))).sw(int16_t(a.num("y")))
             .sw(int16_t(start)).sw(int16_t(lines)).ptr(clip).d(0).d(bits).d(d.info).d(0);
         s.report("set-dibits", r.host.call(36, f));
       }},
      {"pixel",
       {{"dest", "text", true, "screen, a device bitmap or a memory bitmap"},
        {"x", "number", true, "x"},
        {"y", "number", true, "y"},
        {"colour", "number", false, "the colour to set (none: read the pixel)"},
        {"rop2", "rop2", false, "how the colour is combined (R2_COPYPEN)"}},
       "Pixel: reads a pixel, or sets it with a drawing mode made for the call (slot 37 on the "
       "screen and device bitmaps in video memory, 38 on memory bitmaps).",
       [](Session& s, const Args& a) {
         sim::Rig& r = s.rig();
         const uint32_t dest = header_of(s, a.text("dest"));
         sim::FarPtr16 dm;
         if (a.has("colour")) {
           dm = sim::make_drawmode(r.host, 2, 0, 0);
           r.m.mem.write16(r.m.desc.linear(dm, 2), uint16_t(a.num("rop2", 13)));
         }
         const int slot = on_chip(s, dest) ? 37 : 38;
         sim::FrameArgs f;
         f.d(dest).sw(int16_t(a.num("x"))).sw(int16_t(a.num("y"))).d(a.u32("colour")).ptr(dm);
         s.report("pixel slot " + std::to_string(slot), r.host.call(slot, f));
       }},
      {"scan-lr",
       {{"dest", "text", true, "screen, a device bitmap or a memory bitmap"},
        {"x", "number", true, "where the scan starts"},
        {"y", "number", true, "the line"},
        {"colour", "number", true, "the colour"},
        {"style", "number", false, "bit 1 scans left, bit 0 stops at the colour (else at a pixel that differs); 1"}},
       "ScanLR: the first pixel from x that is (or is not) the colour (slot 34 on the screen and "
       "device bitmaps in video memory, 35 on memory bitmaps).",
       [](Session& s, const Args& a) {
         sim::Rig& r = s.rig();
         const uint32_t dest = header_of(s, a.text("dest"));
         const int slot = on_chip(s, dest) ? 34 : 35;
         sim::FrameArgs f;
         f.d(dest).sw(int16_t(a.num("x"))).sw(int16_t(a.num("y"))).d(a.u32("colour"))
             .w(uint16_t(a.num("style", 1)));
         s.report("scan-lr slot " + std::to_string(slot), r.host.call(slot, f));
       }},
  };
}

}  // namespace kz::runner
