// StretchBlt (slot 40) and StretchDIBits (slot 42): a bitmap or a DIB stretched onto the screen
// or a device bitmap in video memory, with a drawing mode made for the call.
#include <stdexcept>
#include <string>

#include "cores/common/records/drawmode.h"
#include "sim/runner/command.h"
#include "sim/runner/dib_file.h"
#include "sim/runner/session.h"
#include "sim/runner/value_kinds.h"

namespace kz::runner {

namespace {

// The call's clip RECT in a block of host memory (none: handle 0); the caller frees it.
sim::HostMemory::Block ClipRect(sim::Rig& r, const Args& a) {
  // An absent clip gives a default block, whose zero handle both callers test twice: to pass a
  // null clip pointer and to skip the free.
  if (!a.has("clip")) return {};
  const Rect16 c = unpack_rect(a.num("clip"));
  // Eight bytes are four 16-bit words, written below in the order left, top, right, bottom.
  const sim::HostMemory::Block b = r.host.heap().alloc_block(8);
  if (!b.handle) throw std::runtime_error("the host is out of memory");
  const int16_t v[4] = {c.left, c.top, c.right, c.bottom};
  // The cast keeps the two's-complement bits, so a left of -5 is stored as 0xFFFB.
  for (int i = 0; i < 4; ++i) r.m.mem.write16(b.linear + 2 * uint32_t(i), uint16_t(v[i]));
  return b;
}

}  // namespace

// Both entries are filled by position: name, parameters, help line, then the function that runs
// the call. Neither gives a check function, so the ranges in the parameter tables are what keeps
// the casts to 16 bits in the run functions lossless.
std::vector<Command> stretch_commands() {
  return {
      {"stretch-blt",
       {{"dest", "bitmap", true, "destination: screen or a device bitmap"},
        {"x", "number", true, "destination left", kS16},
        {"y", "number", true, "destination top", kS16},
        {"width", "number", true, "destination width", kS16},
        {"height", "number", true, "destination height", kS16},
        {"src", "bitmap", true, "the source bitmap: screen, a memory bitmap or a device bitmap"},
        {"sx", "number", true, "source left", kS16},
        {"sy", "number", true, "source top", kS16},
        {"swidth", "number", true, "source width", kS16},
        {"sheight", "number", true, "source height", kS16},
        {"rop", "number", false, "the raster operation as the dword GDI passes (SRCCOPY 0xCC0020, the default; 0xCC4B5A the chip marker)", kU32},
        {"mode", "number", false, "the DRAWMODE's StretchBltMode (0)", {0, 0xFFFF}},
        {"bk", "colour", false, "bkColor (the colour of 1 bits of a 1-bpp source)"},
        {"text", "colour", false, "TextColor (the colour of 0 bits)"},
        {"clip", "rect", false, "the clip RECT (none)"}},
       "StretchBlt through slot 40; equal extents go on to the BitBlt rows.",
       [](Session& s, const Args& a) {
         sim::Rig& r = s.rig();
         // Both names are resolved before the first allocation, so no block is held yet if a
         // lookup throws.
         const uint32_t dest = header_of(s, a.text("dest"));
         const uint32_t src = header_of(s, a.text("src"));
         sim::HostMemory::Block dm_block{};
         // The 2 is GDI's OPAQUE, in the argument that run_text fills from its bkmode parameter.
         // With it the background colour is drawn too, which a 1-bpp source needs for its two
         // colours.
         const sim::FarPtr16 dm = sim::make_drawmode(r.host, 2, a.u32("bk"), a.u32("text"), &dm_block);
         if (!dm_block.handle) throw std::runtime_error("the host is out of memory");
         // make_drawmode has no argument for the stretch mode, so the word is written into the
         // finished block, and this must happen before the call reads it.
         r.m.mem.write16(dm_block.linear + core::drawmode::kStretchBltMode, uint16_t(a.num("mode")));
         const sim::HostMemory::Block clip_block = ClipRect(r, a);
         // The RECT starts its own block, so its far pointer is offset 0 in the block's selector.
         const sim::FarPtr16 clip = clip_block.handle ? sim::FarPtr16{0, clip_block.selector} : sim::FarPtr16{};
         sim::FrameArgs f;
         // The order and width of these arguments are the frame the entry reads, so one moved or
         // resized shifts all that follow. Extents go in signed, so a negative width reaches the
         // driver unchanged. The null pointer after the raster operation stands where the BitBlt
         // frame in run_text has its brush.
         f.d(dest).sw(int16_t(a.num("x"))).sw(int16_t(a.num("y"))).sw(int16_t(a.num("width")))
             .sw(int16_t(a.num("height"))).d(src).sw(int16_t(a.num("sx"))).sw(int16_t(a.num("sy")))
             .sw(int16_t(a.num("swidth"))).sw(int16_t(a.num("sheight")))
             .d(a.u32("rop", 0x00CC0020)).ptr({}).ptr(dm).ptr(clip);
         const uint32_t result = r.host.call(40, f);
         // The driver reads the drawing mode and the clip through pointers in the frame, so both
         // blocks have to outlive the call.
         r.host.heap().free_block(dm_block.handle);
         if (clip_block.handle) r.host.heap().free_block(clip_block.handle);
         s.report("stretch-blt", result);
       }},
      {"stretch-dibits",
       {{"dest", "bitmap", true, "destination: screen or a device bitmap"},
        {"x", "number", true, "destination left", kS16},
        {"y", "number", true, "destination top", kS16},
        {"width", "number", true, "destination width", kS16},
        {"height", "number", true, "destination height", kS16},
        {"dib", "dib", true, "a DIB (the dib call)"},
        {"sx", "number", true, "source left", kS16},
        {"sy", "number", true, "source origin y, in lines from the DIB's bottom", kS16},
        {"swidth", "number", true, "source width", kS16},
        {"sheight", "number", true, "source height", kS16},
        {"rop", "number", false, "the raster operation as the dword GDI passes (SRCCOPY 0xCC0020, the default)", kU32},
        {"mode", "number", false, "the DRAWMODE's StretchBltMode (0)", {0, 0xFFFF}},
        {"clip", "rect", false, "the clip RECT (none)"}},
       "StretchDIBits through slot 42; an unstretched SRCCOPY from column 0 goes on to SetDIBitsToDevice.",
       [](Session& s, const Args& a) {
         sim::Rig& r = s.rig();
         // The DIB stays in the session's table for later calls; just the drawing mode and the
         // clip are freed here.
         const LoadedDib& d = s.dibs().at(a.text("dib"));
         sim::HostMemory::Block dm_block{};
         // This call has no colour parameters, so both colours of the drawing mode are 0.
         const sim::FarPtr16 dm = sim::make_drawmode(r.host, 2, 0, 0, &dm_block);
         if (!dm_block.handle) throw std::runtime_error("the host is out of memory");
         r.m.mem.write16(dm_block.linear + core::drawmode::kStretchBltMode, uint16_t(a.num("mode")));
         const sim::HostMemory::Block rect = ClipRect(r, a);
         const sim::FarPtr16 clip = rect.handle ? sim::FarPtr16{0, rect.selector} : sim::FarPtr16{};
         sim::FrameArgs f;
         // Unlike the StretchBlt frame, a word follows the destination and the source pointers
         // come after all the coordinates. BitsPointer with offset 0 gives the start of the bits'
         // own block and allocates no selector, so there is none to release; sy alone says which
         // lines are used.
         f.d(header_of(s, a.text("dest"))).w(0).sw(int16_t(a.num("x"))).sw(int16_t(a.num("y")))
             .sw(int16_t(a.num("width"))).sw(int16_t(a.num("height"))).sw(int16_t(a.num("sx")))
             .sw(int16_t(a.num("sy"))).sw(int16_t(a.num("swidth"))).sw(int16_t(a.num("sheight")))
             .d(BitsPointer(r.host, d, 0)).d(d.info).d(0).d(a.u32("rop", 0x00CC0020)).d(0).ptr(dm).ptr(clip);
         const uint32_t result = r.host.call(42, f);
         // The same lifetime rule as in stretch-blt: the frees come after the driver has returned.
         r.host.heap().free_block(dm_block.handle);
         if (rect.handle) r.host.heap().free_block(rect.handle);
         s.report("stretch-dibits", result);
       }},
  };
}

}  // namespace kz::runner
