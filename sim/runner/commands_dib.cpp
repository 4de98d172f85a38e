// Device-independent bitmaps: BMP files loaded into host memory and transferred with
// SetDIBitsToDevice (slot 36); Pixel and ScanLR on the screen, device bitmaps and memory bitmaps
// through the slots the host would choose.
#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>

#include "sim/host/memory_bitmap.h"
#include "sim/runner/bitmaps.h"
#include "sim/runner/command.h"
#include "sim/runner/dib_file.h"
#include "sim/runner/plan.h"
#include "sim/runner/session.h"
#include "sim/runner/value_kinds.h"

namespace kz::runner {

namespace {

// The colour of a Pixel or ScanLR call on `dest`, for its depth; a 1-bit bitmap's set bit is all
// of the core's PixelMask, as the host passes it.
int64_t call_colour(Plan& p, const Args& a, const std::string& param) {
  // Runs in the checks of pixel and scan-lr, where the plan knows the destination's depth. The
  // result is written back into the arguments, so the run functions pass the colour to the core
  // unchanged.
  const PlannedBitmap b = *p.bitmap(a.text("dest"));
  const int64_t c = p.colour(param, a.num(param), b.bpp);
  if (b.bpp != 1) return c;
  // The mask follows the core's depth, not the bitmap's. On a 16-bit core a set bit is passed as
  // 0x7FFF, and colour 0 stays 0 at all depths.
  return c ? (p.bits() == 8 ? 0xFF : p.bits() == 16 ? 0x7FFF : 0xFFFFFF) : 0;
}

}  // namespace

std::vector<Command> dib_commands() {
  return {
      {.name = "dib",
       .params = {{"name", "text", true, "the name later calls give it by"},
                  {"file", "in-file", true, "a BMP file"}},
       .help = "Loads a BMP file into host memory as a DIB: its BITMAPINFO (at 8 bits per pixel with "
               "the colour table as palette indices) and its bits.",
       .run =
           [](Session& s, const Args& a) {
             // The session's depth goes to the loader along with the file. The result is kept by
             // name, and set-dibits later takes size, stride, bits and header from it.
             const LoadedDib d = LoadBmp(s.rig().host, a.text("file"), s.bits());
             s.dibs()[a.text("name")] = d;
             s.note("dib " + a.text("name") + ": " + std::to_string(d.width) + " x " + std::to_string(d.height) +
                    ", " + std::to_string(d.bit_count) + " bits, compression " + std::to_string(d.compression));
           },
       .check =
           [](Plan& p, Args& a) {
             // Starts at 0 so that add_dib gets a defined size even when BmpProblem stops before
             // it has worked one out.
             uint64_t bytes = 0;
             if (const std::optional<std::string> why = BmpProblem(a.text("file"), &bytes)) p.fail(*why);
             p.add_dib(a.text("name"), bytes);
           },
       .makes_call = false},
      {.name = "set-dibits",
       .params = {{"dest", "bitmap", true, "destination: screen or a device bitmap"},
                  {"dib", "dib", true, "a DIB"},
                  {"x", "number", false, "wDestX (0)", kS16},
                  {"y", "number", false,
                   "wDestY: the row of the DIB's top (bottom-up) or of the band's top (top-down); 0", kS16},
                  {"start", "number", false, "wStartScan, counted from the bottom (0)", kS16},
                  {"lines", "number", false, "wNumScans (the DIB's height)", kS16},
                  {"clip", "rect", false, "the clip RECT (none)"}},
       .help = "SetDIBitsToDevice (slot 36): lpBits points at the band's first line in the DIB's own "
               "order, as the platform passes a band (run-length-encoded DIBs: the whole stream).",
       .run =
           [](Session& s, const Args& a) {
             sim::Rig& r = s.rig();
             const LoadedDib& d = s.dibs().at(a.text("dib"));
             // A negative height marks a top-down DIB. The sign chooses the band arithmetic below,
             // while h is the plain number of lines.
             const int32_t h = d.height < 0 ? -d.height : d.height;
             // The default line count is capped at 0x7FFF because it is passed as a signed 16-bit
             // word; a taller DIB would otherwise arrive as a wrong or negative count.
             const int32_t start = int32_t(a.num("start")), lines = int32_t(a.num("lines", std::min(h, 0x7FFF)));
             int64_t line = 0;  // the band's first line that the DIB has, in its own order
             if (d.compression != 1 && d.compression != 2)
               line = std::max<int64_t>(d.height > 0 ? start : int64_t(h) - start - lines, 0);
             // The product is formed in 64 bits and held to the size of the bits, so a start
             // beyond the last line gives a pointer to their end and not past it.
             const int64_t offset = std::min<int64_t>(line * int64_t(d.stride), d.bits_size);
             const uint32_t bits = BitsPointer(r.host, d, uint32_t(offset));
             sim::HostMemory::Block rect{};
             if (a.has("clip")) {
               const Rect16 c = unpack_rect(a.num("clip"));
               // A RECT here is four 16-bit words, hence 8 bytes, written in the order left, top,
               // right, bottom. The block is allocated when a clip is given, and its handle later
               // tells whether there is a pointer to pass and memory to free.
               rect = r.host.heap().alloc_block(8);
               if (!rect.handle) throw std::runtime_error("the host is out of memory");
               const int16_t v[4] = {c.left, c.top, c.right, c.bottom};
               for (int i = 0; i < 4; ++i) r.m.mem.write16(rect.linear + 2 * uint32_t(i), uint16_t(v[i]));
             }
             const sim::FarPtr16 clip = rect.handle ? sim::FarPtr16{0, rect.selector} : sim::FarPtr16{};
             sim::FrameArgs f;
             // The pushes follow the parameter order of SetDIBitsToDevice and must keep it. The
             // zero dword before the bits is a null drawing mode, and the last one is a null
             // translate table.
             f.d(header_of(s, a.text("dest"))).sw(int16_t(a.num("x"))).sw(int16_t(a.num("y")))
                 .sw(int16_t(start)).sw(int16_t(lines)).ptr(clip).d(0).d(bits).d(d.info).d(0);
             const uint32_t result = r.host.call(36, f);
             if (rect.handle) r.host.heap().free_block(rect.handle);
             // The special values are tested before the result is read as a line count. Without
             // that, 0xFFFFFFFF would be reported as 4294967295 lines.
             if (result == 0xFFFFFFFE)
               s.report("set-dibits", result, Verdict::Refused, "a 5-6-5 DIB needs the host's translate table");
             else if (result == 0 || result == 0xFFFFFFFF)
               s.report("set-dibits", result);
             else
               s.report("set-dibits", result, Verdict::Served, std::to_string(result) + " lines");
           },
       .check =
           [](Plan& p, Args& a) {
             // Refused while planning, because this command has one slot and does not choose
             // another by destination as pixel and scan-lr do.
             if (p.bitmap(a.text("dest"))->kind == PlannedBitmap::Memory)
               p.fail("dest: '" + a.text("dest") + "' is a memory bitmap; SetDIBitsToDevice draws on the "
                      "screen or a device bitmap");
           }},
      {.name = "pixel",
       .params = {{"dest", "bitmap", true, "screen, a device bitmap or a memory bitmap"},
                  {"x", "number", true, "x", kS16},
                  {"y", "number", true, "y", kS16},
                  {"colour", "pixel", false, "the colour to set, for the destination's depth (none: read)"},
                  {"rop2", "rop2", false, "how the colour is combined (R2_COPYPEN)"}},
       .help = "Pixel: reads a pixel, or sets it with a drawing mode made for the call (slot 37 on the "
               "screen and device bitmaps in video memory, 38 on memory bitmaps).",
       .run =
           [](Session& s, const Args& a) {
             sim::Rig& r = s.rig();
             const uint32_t dest = header_of(s, a.text("dest"));
             sim::HostMemory::Block dm_block{};
             sim::FarPtr16 dm;
             // A drawing mode is made for a write alone. For a read dm stays null and dm_block
             // empty, so there is nothing to free afterwards.
             if (a.has("colour")) {
               dm = sim::make_drawmode(r.host, 2, 0, 0, &dm_block);
               if (!dm_block.handle) throw std::runtime_error("the host is out of memory");
               // The raster operation is the first word of the drawing mode. make_drawmode takes
               // no parameter for it, so it is written after the block exists and before the call.
               // The default 13 is R2_COPYPEN, which stores the colour as it is.
               r.m.mem.write16(dm_block.linear, uint16_t(a.num("rop2", 13)));
             }
             const int slot = on_chip(s, dest) ? 37 : 38;
             sim::FrameArgs f;
             f.d(dest).sw(int16_t(a.num("x"))).sw(int16_t(a.num("y"))).d(a.u32("colour")).ptr(dm);
             const uint32_t result = r.host.call(slot, f);
             if (dm_block.handle) r.host.heap().free_block(dm_block.handle);
             const std::string what = "pixel slot " + std::to_string(slot);
             // The order of these tests matters. A slot that the session does not serve is
             // reported without reading a meaning into its result. Exactly 0x80000000 means out of
             // range and must be caught before the test of bit 31, which marks a pixel that was
             // read: 0x80123456 is reported as the pixel 0x123456.
             if (!s.serves(slot)) s.report(what, result);
             else if (result == 0x80000000) s.report(what, result, Verdict::Refused, "out of range");
             else if (!a.has("colour") && result != 0xFFFFFFFF && (result & 0x80000000))
               s.report(what, result, Verdict::Served, "the pixel is " + hex32(result & 0x00FFFFFF));
             else s.report(what, result);
           },
       .check =
           [](Plan& p, Args& a) {
             // A read has no colour to convert, so the argument stays absent and the run function
             // still sees a read.
             if (a.has("colour")) a.set("colour", call_colour(p, a, "colour"));
           }},
      {.name = "scan-lr",
       .params = {{"dest", "bitmap", true, "screen, a device bitmap or a memory bitmap"},
                  {"x", "number", true, "where the scan starts", kS16},
                  {"y", "number", true, "the line", kS16},
                  {"colour", "pixel", true, "the colour, for the destination's depth"},
                  {"style", "number", false,
                   "bit 1 scans left, bit 0 stops at the colour (else at a pixel that differs); 1", kU16}},
       .help = "ScanLR: the first pixel from x that is (or is not) the colour (slot 34 on the screen and "
               "device bitmaps in video memory, 35 on memory bitmaps).",
       .run =
           [](Session& s, const Args& a) {
             sim::Rig& r = s.rig();
             const uint32_t dest = header_of(s, a.text("dest"));
             const int slot = on_chip(s, dest) ? 34 : 35;
             sim::FrameArgs f;
             // The default style 1 scans right and stops at the colour. Style 0 scans right to the
             // first pixel that differs, and 2 and 3 do the same two searches to the left.
             f.d(dest).sw(int16_t(a.num("x"))).sw(int16_t(a.num("y"))).d(a.u32("colour"))
                 .w(uint16_t(a.num("style", 1)));
             const uint32_t result = r.host.call(slot, f);
             const std::string what = "scan-lr slot " + std::to_string(slot);
             // The two special results are singled out before the rest is printed as an x
             // position. 0xFFFFFFFF still counts as served, because the scan ran and reached the
             // edge without a match, whereas 0xFFFF8000 says the starting point was out of range.
             if (!s.serves(slot)) s.report(what, result);
             else if (result == 0xFFFF8000) s.report(what, result, Verdict::Refused, "out of range");
             else if (result == 0xFFFFFFFF) s.report(what, result, Verdict::Served, "no pixel before the edge");
             else s.report(what, result, Verdict::Served, "x = " + std::to_string(result));
           },
       .check = [](Plan& p, Args& a) { a.set("colour", call_colour(p, a, "colour")); }},
  };
}

}  // namespace kz::runner
