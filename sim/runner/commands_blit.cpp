// BitBlt: memory bitmaps and physical brushes in host memory, BitBlt calls through the slots the
// host would choose (the chip's for the screen and device bitmaps in video memory), the cleared
// screen, and memory bitmaps written out as PNG.
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "cores/common/host_shared_block.h"
#include "cores/common/records/gdi_headers.h"
#include "cores/gen1/hw_info_block.h"
#include "cores/gen1/rop/rop3_definition.h"
#include "sim/runner/bitmaps.h"
#include "sim/runner/command.h"
#include "sim/runner/png_writer.h"
#include "sim/runner/session.h"

namespace kz::runner {

namespace {

namespace de = core::dibengine;

const sim::MemoryBitmap& memory_bitmap(Session& s, const std::string& name) {
  auto it = s.memory_bitmaps().find(name);
  if (it == s.memory_bitmaps().end()) throw std::runtime_error("no memory bitmap '" + name + "'");
  return it->second;
}

sim::MemoryLayout layout_of(const std::string& t) {
  if (t == "bitmap" || t.empty()) return sim::MemoryLayout::Bitmap;
  if (t == "dib") return sim::MemoryLayout::DibTopDown;
  if (t == "dib-bottom") return sim::MemoryLayout::DibBottomUp;
  throw std::runtime_error("layout '" + t + "' is not bitmap, dib or dib-bottom");
}

// RGB of a pixel of `bpp` bits of the first generation (5-5-5 at 16 bits; palette at 8 bits).
void rgb_of(Session& s, int bpp, uint32_t p, uint8_t* o) {
  uint32_t rr, gg, bb;
  if (bpp == 1) {
    rr = gg = bb = p ? 255 : 0;
  } else if (bpp == 32) {
    rr = p >> 16 & 0xFF, gg = p >> 8 & 0xFF, bb = p & 0xFF;
  } else if (bpp == 16) {
    rr = (p >> 10 & 31) * 255 / 31, gg = (p >> 5 & 31) * 255 / 31, bb = (p & 31) * 255 / 31;
  } else {
    sim::LinearMemory& mem = s.rig().m.mem;
    const uint32_t palette = mem.read32(s.rig().host.host_shared() + core::hsb::kColorTable);
    const uint32_t e = palette ? mem.read32(palette + 4 * (p & 0xFF)) : (p & 0xFF) * 0x010101;
    rr = e >> 16 & 0xFF, gg = e >> 8 & 0xFF, bb = e & 0xFF;
  }
  o[0] = uint8_t(rr), o[1] = uint8_t(gg), o[2] = uint8_t(bb);
}

}  // namespace

uint32_t header_of(Session& s, const std::string& name) {
  if (name == "screen") return s.rig().host.screen_header().dword();
  if (auto it = s.memory_bitmaps().find(name); it != s.memory_bitmaps().end()) return it->second.header;
  if (auto it = s.bitmaps().find(name); it != s.bitmaps().end()) return it->second.header;
  throw std::runtime_error("no bitmap '" + name + "'");
}

bool on_chip(Session& s, uint32_t header) {
  sim::Rig& r = s.rig();
  if (header == r.host.screen_header().dword()) return true;
  const sim::FarPtr16 p = sim::FarPtr16::from_dword(header);
  const uint32_t lin = r.m.desc.linear(p, de::kSize);
  return r.m.mem.read16(lin + de::kType) == de::kTypeValue &&
         r.m.mem.read32(lin + de::kReserved1) == r.host.config().vram_tag;
}

std::vector<Command> blit_commands() {
  return {
      {"memory-bitmap",
       {{"name", "text", true, "the name later calls give it by"},
        {"width", "number", true, "pixels"},
        {"height", "number", true, "lines"},
        {"bpp", "number", false, "bits per pixel: 1, 8, 16 or 32 (the core's depth)"},
        {"layout", "text", false, "bitmap (a GDI BITMAP, the default), dib or dib-bottom"},
        {"segment", "number", false, "a huge BITMAP: lines per 64 KB segment"}},
       "Creates a zero-filled memory bitmap in host memory.",
       [](Session& s, const Args& a) {
         const std::string name = a.text("name");
         if (s.memory_bitmaps().count(name) || s.bitmaps().count(name))
           throw std::runtime_error("bitmap '" + name + "' exists already");
         const int bpp = int(a.num("bpp", s.bits()));
         if (bpp != 1 && bpp != 8 && bpp != 16 && bpp != 32)
           throw std::runtime_error("bpp must be 1, 8, 16 or 32");
         const sim::MemoryBitmap b =
             sim::make_memory_bitmap(s.rig().host, int(a.num("width")), int(a.num("height")), bpp,
                                     layout_of(a.text("layout")), a.u32("segment"));
         if (!b.header) throw std::runtime_error("the host is out of memory, or a segment holds no line");
         s.memory_bitmaps()[name] = b;
       }},
      {"bitmap-fill",
       {{"name", "text", true, "a memory bitmap"},
        {"value", "number", true, "the pixel value"},
        {"x", "number", false, "left (0)"},
        {"y", "number", false, "top (0)"},
        {"width", "number", false, "pixels (to the right edge)"},
        {"height", "number", false, "lines (to the bottom)"}},
       "Sets pixels of a memory bitmap from the host's side, without the core.",
       [](Session& s, const Args& a) {
         const sim::MemoryBitmap& b = memory_bitmap(s, a.text("name"));
         const int x0 = int(a.num("x")), y0 = int(a.num("y"));
         const int x1 = std::min(b.w, x0 + int(a.num("width", b.w))),
                   y1 = std::min(b.h, y0 + int(a.num("height", b.h)));
         for (int y = std::max(y0, 0); y < y1; ++y)
           for (int x = std::max(x0, 0); x < x1; ++x)
             sim::write_pixel(s.rig().m.mem, b, x, y, a.u32("value"));
       }},
      {"bitmap-png",
       {{"name", "text", true, "a memory bitmap"}, {"file", "text", true, "the PNG file to write"}},
       "Writes a memory bitmap as a PNG (1-bit: black and white).",
       [](Session& s, const Args& a) {
         const sim::MemoryBitmap& b = memory_bitmap(s, a.text("name"));
         std::vector<uint8_t> rgb(size_t(b.w) * size_t(b.h) * 3);
         for (int y = 0; y < b.h; ++y)
           for (int x = 0; x < b.w; ++x)
             rgb_of(s, b.bpp, sim::read_pixel(s.rig().m.mem, b, x, y),
                    &rgb[(size_t(y) * size_t(b.w) + size_t(x)) * 3]);
         const std::string err = write_png(a.text("file"), uint32_t(b.w), uint32_t(b.h), rgb);
         if (!err.empty()) throw std::runtime_error(err);
       }},
      {"brush",
       {{"name", "text", true, "the name later calls give it by"},
        {"style", "brush-style", true, "BS_SOLID (0), BS_HOLLOW (1), BS_HATCHED (2), BS_PATTERN (3) to 8"},
        {"flags", "number", false, "flags byte: 1 solid colour, 2 solid monochrome, 4 colours from the drawing mode"},
        {"fg", "number", false, "colour of the 1 bits (+0x04)"},
        {"bg", "number", false, "colour of the 0 bits (+0x0A)"},
        {"rows", "text", false, "the 8 monochrome rows as 16 hex digits, row 0 first (both row sets)"},
        {"colour", "number", false, "the colour pattern's pixels of 1 bits in rows (the solid colour)"},
        {"colour0", "number", false, "the colour pattern's pixels of 0 bits in rows (colour)"}},
       "Realizes a physical brush in host memory.",
       [](Session& s, const Args& a) {
         sim::BrushFields b;
         b.style = uint16_t(a.num("style"));
         b.flags = uint8_t(a.num("flags"));
         b.fg = a.u32("fg");
         b.bg = a.u32("bg");
         const std::string rt = a.text("rows", "0");
         char* end = nullptr;
         const uint64_t rows = std::strtoull(rt.c_str(), &end, 16);
         if (*end) throw std::runtime_error("rows: '" + rt + "' is not 16 hex digits");
         const uint32_t one = a.u32("colour"), zero = a.u32("colour0", one);
         for (int r = 0; r < 8; ++r) {
           b.mono_rows[r] = b.mask_rows[r] = uint8_t(rows >> (56 - 8 * r));
           for (int c = 0; c < 8; ++c) b.colour[r][c] = (b.mono_rows[r] >> (7 - c)) & 1 ? one : zero;
         }
         if (!a.has("rows")) b.colour[0][0] = one;
         s.brushes()[a.text("name")] = sim::make_brush(s.rig().host, b, s.bits());
       }},
      {"clear-screen",
       {},
       "Slot 47 (ClearScreen): the chip fills the visible screen with black.",
       [](Session& s, const Args&) { s.report("clear-screen", s.rig().host.call(47, {})); }},
      {"bitblt",
       {{"dest", "text", true, "destination: screen, a memory bitmap or a device bitmap"},
        {"x", "number", true, "destination left"},
        {"y", "number", true, "destination top"},
        {"width", "number", true, "pixels"},
        {"height", "number", true, "lines"},
        {"rop", "rop3", true, "the raster operation"},
        {"src", "text", false, "the source bitmap (none)"},
        {"sx", "number", false, "source left"},
        {"sy", "number", false, "source top"},
        {"brush", "text", false, "a brush (none)"},
        {"bkmode", "bkmode", false, "bkMode word: TRANSPARENT (1), OPAQUE (2, the default); +BLT (+4) for a transparent blit"},
        {"bk", "number", false, "bkColor"},
        {"text", "number", false, "TextColor"},
        {"slot", "slot", false, "the slot; by default the one the host would choose"}},
       "BitBlt with a drawing mode made for the call; the slot by the destination and the operands "
       "the raster operation reads, as the host chooses it.",
       [](Session& s, const Args& a) {
         sim::Rig& r = s.rig();
         const uint32_t dest = header_of(s, a.text("dest"));
         const uint32_t src = a.has("src") ? header_of(s, a.text("src")) : 0;
         sim::FarPtr16 brush;
         if (a.has("brush")) {
           auto it = s.brushes().find(a.text("brush"));
           if (it == s.brushes().end()) throw std::runtime_error("no brush '" + a.text("brush") + "'");
           brush = it->second;
         }
         const uint8_t rop = uint8_t(a.num("rop"));
         const uint8_t usage = gen1::Rop3OperandUsage[rop];
         int slot = (usage & gen1::kRopReadsSource ? 1 : 0) + (usage & gen1::kRopReadsPattern ? 2 : 0);
         slot += on_chip(s, dest) ? 4 : 8;
         if (a.has("slot")) slot = int(a.num("slot"));
         const sim::FarPtr16 dm =
             sim::make_drawmode(r.host, uint16_t(a.num("bkmode", 2)), a.u32("bk"), a.u32("text"));
         sim::FrameArgs f;
         f.d(dest).sw(int16_t(a.num("x"))).sw(int16_t(a.num("y"))).d(src)
             .sw(int16_t(a.num("sx"))).sw(int16_t(a.num("sy"))).sw(int16_t(a.num("width")))
             .sw(int16_t(a.num("height"))).d(uint32_t(rop) << 16).ptr(brush).ptr(dm);
         const uint32_t result = slot == 12 ? r.host.call_near(12, f) : r.host.call(slot, f);
         s.report("bitblt slot " + std::to_string(slot), result);
       }},
  };
}

}  // namespace kz::runner
