// BitBlt: memory bitmaps and physical brushes in host memory, BitBlt calls through the slots the
// host would choose (the chip's for the screen and device bitmaps in video memory), the cleared
// screen, and bitmaps written out as PNG.
#include <algorithm>
#include <stdexcept>
#include <string>

#include "cores/common/records/gdi_headers.h"
#include "cores/gen1/rop/rop3_definition.h"
#include "sim/runner/bitmaps.h"
#include "sim/runner/command.h"
#include "sim/runner/destinations.h"
#include "sim/runner/plan.h"
#include "sim/runner/session.h"

namespace kz::runner {

namespace {

namespace de = core::dibengine;

// Looks the name up with find instead of the index operator, so an unknown name ends in an error
// and does not leave an empty entry in the session's map. The reference points into that map, so
// bitmap-fill works on the stored bitmap itself.
const sim::MemoryBitmap& memory_bitmap(Session& s, const std::string& name) {
  auto it = s.memory_bitmaps().find(name);
  if (it == s.memory_bitmaps().end()) throw std::runtime_error("no memory bitmap '" + name + "'");
  return it->second;
}

// Indexed by the numeric value of the layout argument, so the order is fixed: 0 is a BITMAP, 1 a
// top-down DIB, 2 a bottom-up DIB. memory_line_bytes and the check of memory-bitmap rely on 0
// being the BITMAP layout.
constexpr sim::MemoryLayout kLayouts[] = {sim::MemoryLayout::Bitmap, sim::MemoryLayout::DibTopDown,
                                          sim::MemoryLayout::DibBottomUp};

// Bytes per line of a memory bitmap: BITMAP lines are whole words, DIB lines whole dwords.
int64_t memory_line_bytes(int64_t w, int64_t bpp, int64_t layout) {
  // Bits are rounded up to whole bytes first, then bytes to the layout's unit. Five pixels at 8
  // bits per pixel make a row of 5 bytes, which becomes 6 for a BITMAP and 8 for a DIB.
  const int64_t row = (w * bpp + 7) / 8;
  return layout == 0 ? (row + 1) & ~1 : (row + 3) & ~3;
}

}  // namespace

// Turns a name into the dword far pointer of its header, which the calls take as destination or
// source. The search order decides between equal names: "screen" comes first, then memory bitmaps,
// then device bitmaps.
uint32_t header_of(Session& s, const std::string& name) {
  if (name == "screen") return s.rig().host.screen_header().dword();
  if (auto it = s.memory_bitmaps().find(name); it != s.memory_bitmaps().end()) return it->second.header;
  if (auto it = s.bitmaps().find(name); it != s.bitmaps().end()) return it->second.header;
  throw std::runtime_error("no bitmap '" + name + "'");
}

// Decides between the chip's slots and the memory slots for bitblt, pixel and scan-lr. The answer
// comes from the header's present contents at each call and is not cached, so it follows a device
// bitmap whose bits move between host and video memory.
bool on_chip(Session& s, uint32_t header) {
  sim::Rig& r = s.rig();
  if (header == r.host.screen_header().dword()) return true;
  // The screen was settled above by comparing pointers. Any other header has to be read, so its
  // selector and offset are first translated to a linear address, for a read of the whole header.
  const sim::FarPtr16 p = sim::FarPtr16::from_dword(header);
  const uint32_t lin = r.m.desc.linear(p, de::kSize, sim::Access::Read);
  // Both fields must match: the type word that marks a device header, and the tag the host is
  // configured to use for video memory. A header that fails either test is treated as host memory.
  return r.m.mem.read16(lin + de::kType) == de::kTypeValue &&
         r.m.mem.read32(lin + de::kReserved1) == r.host.config().vram_tag;
}

// Builds the command table. A check works on the Plan and may rewrite an argument, as bitmap-fill
// does with its value, and the run function then passes that argument on as it stands. Entries
// with makes_call set to false do their work without calling a slot; clear-screen and bitblt do
// call one and leave the field at its default.
std::vector<Command> blit_commands() {
  return {
      {.name = "memory-bitmap",
       .params = {{"name", "text", true, "the name later calls give it by"},
                  {"width", "number", true, "pixels", {1, 0x7FFF}},
                  {"height", "number", true, "lines", {1, 0x7FFF}},
                  {"bpp", "bpp", false, "bits per pixel: 1, 8, 16 or 32 (the core's depth)"},
                  {"layout", "layout", false, "bitmap (a GDI BITMAP, the default), dib or dib-bottom"},
                  {"segment", "number", false, "a huge BITMAP: lines per 64 KB segment", {1, 0xFFFF}}},
       .help = "Creates a zero-filled memory bitmap in host memory.",
       .run =
           [](Session& s, const Args& a) {
             const sim::MemoryBitmap b = sim::make_memory_bitmap(
                 s.rig().host, int(a.num("width")), int(a.num("height")), int(a.num("bpp", s.bits())),
                 kLayouts[a.num("layout")], a.u32("segment"));
             // A zero header means that the allocation failed. Testing it before the store keeps a
             // bitmap without memory out of the session's map.
             if (!b.header) throw std::runtime_error("the host is out of memory");
             s.memory_bitmaps()[a.text("name")] = b;
           },
       .check =
           [](Plan& p, Args& a) {
             // The depth falls back to the plan's bits here and to the session's bits in the run
             // function. The two must agree, or the sizes checked would not be those of the bitmap
             // created.
             const int64_t w = a.num("width"), h = a.num("height"), bpp = a.num("bpp", p.bits());
             const int64_t layout = a.num("layout");
             const int64_t line = memory_line_bytes(w, bpp, layout);
             // At 32 bits per pixel, 16383 pixels take 65532 bytes and pass, while 16384 take
             // 65536 and are refused.
             if (line > 0xFFFF)
               p.fail("a line of " + std::to_string(line) + " bytes does not fit the header's 16-bit width in bytes");
             int64_t bytes = line * h;
             if (a.has("segment")) {
               if (layout != 0) p.fail("segment: only a BITMAP (layout=bitmap) is huge");
               const int64_t seg = a.num("segment");
               // The lines of one segment together must stay within 64 KB. With lines of 640
               // bytes, 102 lines take 65280 bytes and pass, but 103 take 65920 and fail.
               if (seg * line > 0x10000)
                 p.fail("segment: " + std::to_string(seg) + " lines of " + std::to_string(line) +
                        " bytes do not fit 64 KB");
               // A bitmap taller than one segment is counted in whole 64 KB segments, because the
               // tail left over in each is occupied too. With 102 lines per segment, 250 lines
               // need (250 + 101) / 102 = 3 segments, or 196608 bytes. A bitmap that fits one
               // segment keeps the plain line * h.
               if (h > seg) bytes = (h + seg - 1) / seg * 0x10000;
             }
             // Records size and depth under the name before the bitmap exists, so that checks of
             // later commands, such as the one of bitmap-fill, can look up its depth.
             p.add_bitmap(a.text("name"), {PlannedBitmap::Memory, int(w), int(h), int(bpp)}, uint64_t(bytes) + 0x40);
           },
       .makes_call = false},
      {.name = "bitmap-fill",
       .params = {{"name", "memory-bitmap", true, "a memory bitmap"},
                  {"value", "pixel", true, "the colour, for the bitmap's depth"},
                  {"x", "number", false, "left (0)", kS16},
                  {"y", "number", false, "top (0)", kS16},
                  {"width", "number", false, "pixels (to the right edge)", kU16},
                  {"height", "number", false, "lines (to the bottom)", kU16}},
       .help = "Sets pixels of a memory bitmap from the host's side, without the core.",
       .run =
           [](Session& s, const Args& a) {
             const sim::MemoryBitmap& b = memory_bitmap(s, a.text("name"));
             const int64_t x0 = a.num("x"), y0 = a.num("y");
             // The far edges are computed from the unclipped x and y and then cut to the bitmap.
             // With x = 5 and no width, 5 + b.w is cut back to b.w, so the fill ends at the right
             // edge.
             const int64_t x1 = std::min<int64_t>(b.w, x0 + a.num("width", b.w)),
                           y1 = std::min<int64_t>(b.h, y0 + a.num("height", b.h));
             // Negative starts are raised to 0 without moving the far edge: x = -3 with width 10
             // fills columns 0 to 6. A rectangle wholly outside the bitmap makes the loops run
             // zero times.
             for (int64_t y = std::max<int64_t>(y0, 0); y < y1; ++y)
               for (int64_t x = std::max<int64_t>(x0, 0); x < x1; ++x)
                 sim::write_pixel(s.rig().m.mem, b, int(x), int(y), a.u32("value"));
           },
       .check =
           [](Plan& p, Args& a) {
             const int bpp = p.bitmap(a.text("name"))->bpp;
             // The converted colour replaces the argument, so the run function can hand it to
             // write_pixel without knowing the depth.
             a.set("value", p.colour("value", a.num("value"), bpp));
           },
       .makes_call = false},
      {.name = "bitmap-png",
       .params = {{"name", "bitmap", true, "screen, a memory bitmap or a device bitmap"},
                  {"file", "out-file", true, "the PNG file to write"}},
       .help = "Writes a bitmap as a PNG as it is now (1-bit: black and white; a device bitmap wherever its "
               "bits are: host memory, or video memory once placed).",
       .run = [](Session& s, const Args& a) { s.write_png(a.text("name"), a.text("file")); },
       .makes_call = false},
      {.name = "brush",
       .params = {{"name", "text", true, "the name later calls give it by"},
                  {"style", "brush-style", true, "BS_SOLID (0), BS_HOLLOW (1), BS_HATCHED (2), BS_PATTERN (3) to 8"},
                  {"flags", "number", false, "flags byte: 1 solid colour, 2 solid monochrome, 4 colours from the drawing mode", kU8},
                  {"fg", "colour", false, "colour of the 1 bits (+0x04)"},
                  {"bg", "colour", false, "colour of the 0 bits (+0x0A)"},
                  {"rows", "rows", false, "the 8 monochrome rows, row 0 first (both row sets; 0 by default)"},
                  {"colour", "colour", false, "the colour pattern's pixels of 1 bits in rows (the solid colour)"},
                  {"colour0", "colour", false, "the colour pattern's pixels of 0 bits in rows (colour)"}},
       .help = "Realizes a physical brush in host memory.",
       .run =
           [](Session& s, const Args& a) {
             sim::BrushFields b;
             b.style = uint16_t(a.num("style"));
             b.flags = uint8_t(a.num("flags"));
             b.fg = a.u32("fg");
             b.bg = a.u32("bg");
             const uint64_t rows = uint64_t(a.num("rows"));
             // Without colour0 both kinds of pixel take the same colour, which makes the colour
             // pattern solid whatever the rows are.
             const uint32_t one = a.u32("colour"), zero = a.u32("colour0", one);
             for (int r = 0; r < 8; ++r) {
               // Row 0 sits in the top byte of the 64-bit value and row 7 in the lowest, so the
               // shift falls from 56 to 0. A value starting with 0xAA gives row 0 the bits
               // 10101010.
               b.mono_rows[r] = b.mask_rows[r] = uint8_t(rows >> (56 - 8 * r));
               // Bit 7 is the leftmost column: a row of 0x80 gives column 0 the colour of the 1
               // bits and the other seven columns the colour of the 0 bits.
               for (int c = 0; c < 8; ++c) b.colour[r][c] = (b.mono_rows[r] >> (7 - c)) & 1 ? one : zero;
             }
             // With no rows the mask bits are all 0, so the loop has filled the pattern with
             // colour0. The first cell is set back to colour so that it holds the solid colour
             // even when colour0 differs.
             if (!a.has("rows")) b.colour[0][0] = one;
             const sim::FarPtr16 brush = sim::make_brush(s.rig().host, b, s.bits());
             if (!brush.sel) throw std::runtime_error("the host is out of memory");
             s.brushes()[a.text("name")] = brush;
           },
       .check = [](Plan& p, Args& a) { p.add_brush(a.text("name")); },
       .makes_call = false},
      {"clear-screen",
       {},
       "Slot 47 (ClearScreen): the chip fills the visible screen with black.",
       [](Session& s, const Args&) { s.report("clear-screen", s.rig().host.call(47, {})); }},
      {"bitblt",
       {{"dest", "bitmap", true, "destination: screen, a memory bitmap or a device bitmap"},
        {"x", "number", true, "destination left", kS16},
        {"y", "number", true, "destination top", kS16},
        {"width", "number", true, "pixels", kS16},
        {"height", "number", true, "lines", kS16},
        {"rop", "rop3", true, "the raster operation"},
        {"src", "bitmap", false, "the source bitmap (none)"},
        {"sx", "number", false, "source left", kS16},
        {"sy", "number", false, "source top", kS16},
        {"brush", "brush", false, "a brush (none)"},
        {"bkmode", "bkmode", false, "bkMode word: TRANSPARENT (1), OPAQUE (2, the default); +BLT (+4) for a transparent blit"},
        {"bk", "colour", false, "bkColor"},
        {"text", "colour", false, "TextColor"},
        {"slot", "slot", false, "the slot; by default the one the host would choose"}},
       "BitBlt with a drawing mode made for the call; the slot by the destination and the operands "
       "the raster operation reads, as the host chooses it.",
       [](Session& s, const Args& a) {
         sim::Rig& r = s.rig();
         const uint32_t dest = header_of(s, a.text("dest"));
         const uint32_t src = a.has("src") ? header_of(s, a.text("src")) : 0;
         const sim::FarPtr16 brush = a.has("brush") ? s.brushes().at(a.text("brush")) : sim::FarPtr16{};
         const uint8_t rop = uint8_t(a.num("rop"));
         const uint8_t usage = gen1::Rop3OperandUsage[rop];
         // The slot is a base of 4 for the chip or 8 for host memory, plus 1 if the operation
         // reads the source and 2 if it reads the pattern. SRCCOPY (0xCC) on the screen gives 5
         // and PATCOPY (0xF0) on a memory bitmap gives 10. The operands counted are those the
         // operation reads, not those given as arguments.
         int slot = (usage & gen1::kRopReadsSource ? 1 : 0) + (usage & gen1::kRopReadsPattern ? 2 : 0);
         slot += on_chip(s, dest) ? 4 : 8;
         // An explicit slot replaces the computed one without further tests, so a call can be sent
         // to a slot that does not fit its destination.
         if (a.has("slot")) slot = int(a.num("slot"));
         sim::HostMemory::Block dm_block{};
         const sim::FarPtr16 dm =
             sim::make_drawmode(r.host, uint16_t(a.num("bkmode", 2)), a.u32("bk"), a.u32("text"), &dm_block);
         if (!dm_block.handle) throw std::runtime_error("the host is out of memory");
         sim::FrameArgs f;
         // The order of the pushes is the parameter order of BitBlt and must not change. The
         // raster operation's index byte belongs in the high word of its dword, so 0xCC is passed
         // as 0x00CC0000.
         f.d(dest).sw(int16_t(a.num("x"))).sw(int16_t(a.num("y"))).d(src)
             .sw(int16_t(a.num("sx"))).sw(int16_t(a.num("sy"))).sw(int16_t(a.num("width")))
             .sw(int16_t(a.num("height"))).d(uint32_t(rop) << 16).ptr(brush).ptr(dm);
         // The computed slots run from 4 to 11, so slot 12, which needs a near call, is reached
         // through the slot argument alone.
         const uint32_t result = slot == 12 ? r.host.call_near(12, f) : r.host.call(slot, f);
         // The drawing mode must live until the call returns, since the frame holds a far pointer
         // to it.
         r.host.heap().free_block(dm_block.handle);
         s.report("bitblt slot " + std::to_string(slot), result);
       }},
  };
}

}  // namespace kz::runner
