// StretchBlt (slot 40): a bitmap stretched onto the screen or a device bitmap in video memory,
// with a drawing mode made for the call.
#include <cstdio>
#include <stdexcept>
#include <string>

#include "cores/common/records/drawmode.h"
#include "sim/runner/command.h"
#include "sim/runner/session.h"

namespace kz::runner {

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
        {"clip", "text", false, "the clip rectangle as left,top,right,bottom (none)"}},
       "StretchBlt through slot 40; equal extents go on to the BitBlt rows.",
       [](Session& s, const Args& a) {
         sim::Rig& r = s.rig();
         const uint32_t dest = header_of(s, a.text("dest"));
         const uint32_t src = header_of(s, a.text("src"));
         sim::HostMemory::Block dm_block{};
         const sim::FarPtr16 dm = sim::make_drawmode(r.host, 2, a.u32("bk"), a.u32("text"), &dm_block);
         if (!dm_block.handle) throw std::runtime_error("the host is out of memory");
         r.m.mem.write16(dm_block.linear + core::drawmode::kStretchBltMode, uint16_t(a.num("mode")));
         sim::HostMemory::Block clip_block{};
         sim::FarPtr16 clip{};
         if (a.has("clip")) {
           int v[4];
           if (std::sscanf(a.text("clip").c_str(), "%d,%d,%d,%d", &v[0], &v[1], &v[2], &v[3]) != 4)
             throw std::runtime_error("clip: left,top,right,bottom");
           clip_block = r.host.heap().alloc_block(8);
           if (!clip_block.handle) throw std::runtime_error("the host is out of memory");
           for (int i = 0; i < 4; ++i) r.m.mem.write16(clip_block.linear + 2 * uint32_t(i), uint16_t(v[i]));
           clip = {0, clip_block.selector};
         }
         sim::FrameArgs f;
         f.d(dest).sw(int16_t(a.num("x"))).sw(int16_t(a.num("y"))).sw(int16_t(a.num("width")))
             .sw(int16_t(a.num("height"))).d(src).sw(int16_t(a.num("sx"))).sw(int16_t(a.num("sy")))
             .sw(int16_t(a.num("swidth"))).sw(int16_t(a.num("sheight")))
             .d(a.u32("rop", 0x00CC0020)).ptr({}).ptr(dm).ptr(clip);
         const uint32_t result = r.host.call(40, f);
         r.host.heap().free_block(dm_block.handle);
         if (clip_block.handle) r.host.heap().free_block(clip_block.handle);
         s.report("stretch-blt", result);
       }},
  };
}

}  // namespace kz::runner
