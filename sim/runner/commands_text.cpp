// Text: raster fonts loaded into host memory, the host's own glyph sets made from them, the glyph
// cache (slot 13) and ExtTextOut (slot 14) with the drawing mode, clip and options made for the call.
#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "cores/gen1/text/text_records.h"
#include "sim/host/host_fonts.h"
#include "sim/runner/command.h"
#include "sim/runner/destinations.h"
#include "sim/runner/plan.h"
#include "sim/runner/session.h"
#include "sim/runner/value_kinds.h"

namespace kz::runner {

namespace {

namespace gs = gen1::glyph_slot;

// The script's text as the bytes of ISO 8859-1 (UTF-8 code points up to 0xFF); null for a code
// point beyond or a broken sequence.
std::optional<std::string> latin1(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // Plain char may be signed, so the byte is widened as unsigned before it is compared with
    // 0x80.
    const uint8_t c = uint8_t(s[i]);
    if (c < 0x80) {
      out += char(c);
    } else if ((c & 0xE0) == 0xC0 && i + 1 < s.size() && (uint8_t(s[i + 1]) & 0xC0) == 0x80) {
      // The lead byte gives five bits and the next byte six; ++i also consumes that second byte.
      // C3 A9 gives 3 << 6 | 0x29 = 0xE9, which is kept, while C4 80 gives 0x100, which is refused
      // on the next line.
      const uint32_t cp = (c & 0x1Fu) << 6 | (uint8_t(s[++i]) & 0x3Fu);
      if (cp > 0xFF) return std::nullopt;
      out += char(cp);
    } else {
      // Leads of three- and four-byte sequences, stray continuation bytes and a lead without its
      // continuation all end here.
      return std::nullopt;
    }
  }
  return out;
}

// "a,b,c": numbers within lo..hi.
std::optional<std::vector<int64_t>> number_list(const std::string& s, int64_t lo, int64_t hi) {
  std::vector<int64_t> v;
  size_t start = 0;
  // Each pass takes one piece, and the last is the one with no comma after it. For "5,7" the first
  // comma is at 1, so "5" is read and start becomes 2; then no comma is found, "7" is read and the
  // list returned. An empty text or a trailing comma hands ranged an empty piece.
  for (;;) {
    const size_t end = s.find(',', start);
    auto n = ranged(s.substr(start, end == std::string::npos ? std::string::npos : end - start), lo, hi);
    if (!n) return std::nullopt;
    v.push_back(*n);
    if (end == std::string::npos) return v;
    start = end + 1;
  }
}

// A font file this reads: the 3.00 header, and the character table within the file.
std::optional<std::string> why_not_font(const std::vector<uint8_t>& f) {
  // The size test has to come first, because the lines below index the header without a check of
  // their own.
  if (f.size() < 0x94) return "it is too short for a raster font's header";
  // The version word is stored low byte first, so 3.00 is the bytes 00 03.
  if (f[0] != 0x00 || f[1] != 0x03) return "it is not a raster font of version 3.00";
  const uint32_t first = f[sim::kFontInfoOffset + 0x1D], last = f[sim::kFontInfoOffset + 0x1E];
  // This also keeps the unsigned last - first in the next test from wrapping.
  if (last < first) return "its last character comes before its first";
  // The table has six bytes an entry and one entry more than there are characters. For characters
  // 32 to 255 that is 225 entries, 1350 bytes, so the file needs at least 148 + 1350 = 1498 bytes.
  if (0x94 + 6 * (last - first + 2) > f.size()) return "its character table runs past its end";
  return std::nullopt;
}

// Owns the host blocks of one text call and frees them when run_text ends, by return or by
// exception. Blocks made elsewhere, the drawing mode and the brush, join by having their handles
// pushed onto the list. It must not be copied, or two destructors would free the same handles.
struct Host {
  Session& s;
  std::vector<uint16_t> handles;
  ~Host() {
    for (uint16_t h : handles) s.rig().host.heap().free_block(h);
  }
  // Bytes in a block of the host's own for the call.
  sim::FarPtr16 block(const void* data, size_t n) {
    // At least one byte is asked for, so an empty string still has a block and a selector of its
    // own.
    const sim::HostMemory::Block b = s.rig().host.heap().alloc_block(uint32_t(std::max<size_t>(n, 1)));
    if (!b.handle) throw std::runtime_error("the host is out of memory");
    // With n at 0 the data pointer of an empty vector may be null, so nothing is written.
    if (n) s.rig().m.mem.write_block(b.linear, data, n);
    handles.push_back(b.handle);
    return {0, b.selector};
  }
};

// What the call's text is: the string's bytes, or the glyph indices.
std::vector<uint32_t> characters(const Args& a) {
  // Both value() calls count on the command's check having parsed the same text already; an
  // unparsable one would throw here.
  std::vector<uint32_t> chars;
  if (a.has("indices")) {
    const std::vector<int64_t> indices = number_list(a.text("indices"), 0, 0xFFFF).value();
    for (int64_t i : indices) chars.push_back(uint32_t(i));
  } else {
    const std::string bytes = latin1(a.text("string")).value();
    // Going through uint8_t keeps 0xE9 at 233 where a signed char would extend to 0xFFFFFFE9.
    for (char c : bytes) chars.push_back(uint8_t(c));
  }
  return chars;
}

// Gathers the arguments into one TextOutArgs, with each buffer it points to in a block held by
// host. The opaque rectangle, if any, is filled before slot 14 is called, since the other order
// would paint over the text.
void run_text(Session& s, const Args& a) {
  sim::Rig& r = s.rig();
  Host host{s, {}};
  const std::string dest_name = a.text("dest");
  const uint32_t dest = header_of(s, dest_name);
  // Decides just which BitBlt entry fills the opaque rectangle; the text goes through slot 14
  // either way.
  const bool chip = on_chip(s, dest);
  sim::TextOutArgs t;
  t.dest = sim::FarPtr16::from_dword(dest);
  t.x = int16_t(a.num("x"));
  t.y = int16_t(a.num("y"));

  const std::string font = a.text("font");
  // Glyph sets are searched first, so a name present in both tables means the glyph set. The
  // option bit tells the entry which of the two layouts the pointer leads to.
  if (auto it = s.glyph_sets().find(font); it != s.glyph_sets().end()) {
    t.font = it->second.ptr;
    t.options |= gen1::text_frame::kHostGlyphSet;
  } else {
    t.font = s.fonts().at(font).font.info;
  }
  const std::vector<uint32_t> chars = characters(a);
  std::vector<uint8_t> bytes;
  for (uint32_t c : chars) {
    // A string character takes one byte, an index two with the low byte first: index 0x0141
    // becomes 41 01.
    bytes.push_back(uint8_t(c));
    if (a.has("indices")) bytes.push_back(uint8_t(c >> 8));
  }
  if (a.has("indices")) t.options |= gen1::text_frame::kGlyphIndices;
  if (a.num("blend")) t.options |= gen1::text_frame::kBlended;
  // The script's bits are ORed in, so they can add options but not clear those set above.
  t.options |= uint16_t(a.num("options"));
  t.string = host.block(bytes.data(), bytes.size());
  // The count is in characters, not bytes: three indices fill six bytes and still count 3. The
  // limit of 32767 in the check keeps it positive.
  t.count = int16_t(chars.size());

  // A clip is present even when the script gave none, because the check then sets it to the whole
  // destination.
  const Rect16 clip = unpack_rect(a.num("clip"));
  const int16_t clip_words[4] = {clip.left, clip.top, clip.right, clip.bottom};
  t.clip_rect = host.block(clip_words, sizeof clip_words);

  sim::HostMemory::Block dm_block{};
  t.drawmode = sim::make_drawmode(r.host, uint16_t(a.num("bkmode", 1)), a.u32("bk"), a.u32("colour"), &dm_block);
  if (!dm_block.handle) throw std::runtime_error("the host is out of memory");
  // From here the destructor of host frees the drawing mode, also when a later step throws.
  host.handles.push_back(dm_block.handle);
  // The extra is signed and stored as its 16-bit pattern, so -1 becomes 0xFFFF.
  r.m.mem.write16(dm_block.linear + gen1::kDrawModeCharExtra, uint16_t(int16_t(a.num("extra"))));
  if (a.has("widths")) {
    std::vector<int16_t> w;
    const std::vector<int64_t> values = number_list(a.text("widths"), -0x8000, 0x7FFF).value();
    for (int64_t v : values) w.push_back(int16_t(v));
    // One 16-bit advance a character; the check has made their number equal to the count, so the
    // driver does not read past the block.
    t.char_widths = host.block(w.data(), 2 * w.size());
  }

  if (a.has("opaque")) {
    // The host fills the opaque rectangle itself, inside the clip, in the background colour: a
    // PATCOPY with a solid brush through the BitBlt entry it would choose for the destination.
    const Rect16 o = unpack_rect(a.num("opaque"));
    const int16_t words[4] = {o.left, o.top, o.right, o.bottom};
    // The rectangle and its option go to slot 14 unclipped, even when the intersection below is
    // empty and no fill is made.
    t.opaque_rect = host.block(words, sizeof words);
    t.options |= 0x0002;  // ETO_OPAQUE
    // The fill is the intersection of the two rectangles, with right and bottom exclusive. An
    // opaque 10 to 50 under a clip 0 to 40 gives l = 10 and rt = 40, a width of 30.
    const int l = std::max(o.left, clip.left), tp = std::max(o.top, clip.top);
    const int rt = std::min(o.right, clip.right), b = std::min(o.bottom, clip.bottom);
    // Rectangles that merely touch or lie apart leave no area, and the BitBlt is skipped.
    if (l < rt && tp < b) {
      sim::BrushFields solid;
      solid.flags = 1;
      solid.colour[0][0] = a.u32("bk");
      sim::HostMemory::Block brush_block{};
      const sim::FarPtr16 brush = sim::make_brush(r.host, solid, s.bits(), nullptr, &brush_block);
      if (!brush.sel) throw std::runtime_error("the host is out of memory");
      host.handles.push_back(brush_block.handle);
      sim::FrameArgs f;
      // Just the operation byte 0xF0 of PATCOPY is given, in the high word, with the low word 0.
      // The operation uses no source, so the source pointer and its origin are 0.
      f.d(dest).sw(int16_t(l)).sw(int16_t(tp)).d(0).sw(0).sw(0).sw(int16_t(rt - l)).sw(int16_t(b - tp))
          .d(uint32_t(0xF0) << 16).ptr(brush).ptr(t.drawmode);
      const int slot = chip ? 6 : 10;
      s.report("text opaque rectangle, bitblt slot " + std::to_string(slot), r.host.call(slot, f));
    }
  }
  s.report("text slot 14", r.host.call(14, sim::ext_text_out_frame(t)));
}

// The reasons slot 13 refuses a set, as far as the runner can tell them from the set.
std::string why_refused(Session& s, const sim::GlyphSetContents& contents, uint32_t key) {
  // The tests run in order and the first that holds is the reason given, so a set with several
  // faults shows one.
  if (key == 0) return "its key is 0";
  if (contents.glyphs.size() > gs::kMaxGlyphs) return "it has more than 256 glyphs";
  if (contents.height > gs::kMaxHeight) return "it is taller than 16 lines";
  const uint32_t slots = s.rig().host.notifier_area() + 0x8000;
  bool free = false;
  // A record whose first dword is 0 counts as free; one such record among them is enough.
  for (uint32_t i = 0; i < gs::kRecords; ++i) free |= s.rig().m.mem.read32(slots + i * gs::kRecordSize) == 0;
  if (!free) return "all eight records are taken";
  // Reached by elimination: neither of these two causes is tested here.
  return "the largest glyph needs more than 512 bytes, or the host gave no page";
}

}  // namespace

// Each command pairs a run function with, for all but glyph-cache, a check that works on the plan.
// The two loaders set makes_call to false because they only build host memory, while the others
// call slots 13 and 14.
std::vector<Command> text_commands() {
  return {
      {.name = "font",
       .params = {{"name", "text", true, "the name later calls give it by"},
                  {"file", "font-file", true, "a raster font file (misc-fixed-9x15.fnt, ...; a bare name is taken from fonts/)"}},
       .help = "Loads a raster font (the platform's FONTINFO) into host memory.",
       .run =
           [](Session& s, const Args& a) {
             Session::Font f;
             // The file's bytes are kept beside the loaded font because glyph-set builds its
             // glyphs from them.
             f.file = sim::read_file(font_path(a.text("file")));
             f.font = sim::load_font(s.rig().host, f.file);
             if (!f.font.handle) throw std::runtime_error("the host is out of memory");
             // Stored only once the load has succeeded; a name used again replaces the earlier
             // entry.
             s.fonts()[a.text("name")] = std::move(f);
           },
       .check =
           [](Plan& p, Args& a) {
             const std::vector<uint8_t> f = sim::read_file(font_path(a.text("file")));
             if (auto why = why_not_font(f)) p.fail("file: '" + a.text("file") + "': " + *why);
             // The name is recorded with its kind, so the plan can tell a raster font, which
             // glyph-set needs, from a glyph set.
             p.add_font(a.text("name"), Plan::FontKind::Raster);
           },
       .makes_call = false},
      {.name = "glyph-set",
       .params = {{"name", "text", true, "the name later calls give it by"},
                  {"font", "raster-font", true, "the font whose glyphs it takes"},
                  {"wide", "number", false, "1: wide records (flag 0x0080); 0, narrow, by default", {0, 1}},
                  {"usable", "number", false, "0: without the flag 0x0002 that ExtTextOut needs (1)", {0, 1}},
                  {"key", "number", false, "the key identifying the set (1)", kU32}},
       .help = "Makes a glyph set of the host's own layout from a font's 256 characters (the baseline at "
               "the font's ascent).",
       .run =
           [](Session& s, const Args& a) {
             sim::GlyphSetContents contents = sim::glyph_set_from_font(s.fonts().at(a.text("font")).file);
             // By default the flags are 0x0002; wide=1 makes them 0x0082, and usable=0 with narrow
             // records leaves 0.
             contents.flags = uint16_t((a.num("usable", 1) ? 0x0002 : 0) | (a.num("wide") ? 0x0080 : 0));
             // The default is 1 and not 0, since a key of 0 is one of the grounds for refusal in
             // why_refused.
             contents.key = a.u32("key", 1);
             const sim::HostGlyphSet set = sim::make_glyph_set(s.rig().host, contents);
             if (!set.handle) throw std::runtime_error("the host is out of memory");
             s.glyph_sets()[a.text("name")] = set;
           },
       .check = [](Plan& p, Args& a) { p.add_font(a.text("name"), Plan::FontKind::GlyphSet); },
       .makes_call = false},
      {.name = "glyph-cache",
       .params = {{"set", "glyph-set", true, "the glyph set"}},
       .help = "Slot 13 (GlyphCacheRealize): caches a glyph set; prints the record it fills.",
       .run =
           [](Session& s, const Args& a) {
             sim::Rig& r = s.rig();
             const sim::HostGlyphSet& set = s.glyph_sets().at(a.text("set"));
             // The result has three cases: 0 is a refusal, 0xFFFFFFFF is reported as it stands,
             // and any other value is the linear address of the record.
             const uint32_t rec = r.host.call_dword(13, set.ptr.dword());
             if (!rec) {
               // The session keeps no copy of the contents, so key, height and glyph count are
               // read back from the set's header in host memory. The glyphs are resized for their
               // number alone and stay blank.
               const uint32_t key = r.m.mem.read32(set.linear + 0x12);
               sim::GlyphSetContents contents;
               contents.height = r.m.mem.read16(set.linear + 0x0E);
               contents.glyphs.resize(r.m.mem.read16(set.linear + 0x04));
               s.report("glyph-cache", 0, Verdict::Refused, why_refused(s, contents, key));
               return;
             }
             // This value is no address, so the function returns before the record is read.
             if (rec == 0xFFFFFFFF) return s.report("glyph-cache", rec);
             s.report("glyph-cache", rec, Verdict::Served);
             sim::LinearMemory& m = r.m.mem;
             // Nonzero when the record has a copy in video memory; only then is the offset
             // printed.
             const uint32_t vram = m.read32(rec + gs::kVramCopy);
             s.note("record " + hex32(rec) + ": " + std::to_string(m.read16(rec + gs::kCount)) + " glyphs, stride " +
                    std::to_string(m.read16(rec + gs::kStride)) + ", host copy at " + hex32(m.read32(rec + gs::kHostCopy)) +
                    (vram ? ", video-memory copy at offset " + hex32(m.read32(rec + gs::kVramOffset))
                          : ", no video-memory copy"));
           }},
      {.name = "text",
       .params = {{"dest", "bitmap", true, "destination: screen, a device bitmap (or a memory bitmap: left to the host)"},
                  {"x", "number", true, "the pen's start: left", kS16},
                  {"y", "number", true, "the pen's start: the top of a font's cell, the baseline of a glyph set", kS16},
                  {"string", "text", false, "the characters (ISO 8859-1; quote blanks)"},
                  {"font", "font", true, "a font (FONTINFO) or a glyph set (option 0x0200)"},
                  {"colour", "colour", false, "TextColor (black)"},
                  {"bk", "colour", false, "bkColor: the opaque rectangle's colour"},
                  {"bkmode", "bkmode", false, "bkMode word (TRANSPARENT); 3, 4, 5 with blend=1: three levels"},
                  {"extra", "number", false, "CharExtra: added to every advance of a font", kS16},
                  {"clip", "rect", false, "the clip rectangle (the whole destination)"},
                  {"opaque", "rect", false, "an opaque rectangle, filled by the host in bk before the text"},
                  {"widths", "text", false, "lpCharWidths: one advance a character, a,b,c"},
                  {"indices", "text", false, "16-bit glyph indices a,b,c in place of the string (option 0x0010)"},
                  {"blend", "number", false, "1: the blending object (option 0x1000)", {0, 1}},
                  {"options", "number", false, "more wOptions bits", kU16}},
       .help = "ExtTextOut (slot 14) with a drawing mode, clip and string made for the call.",
       .run = run_text,
       .check =
           [](Plan& p, Args& a) {
             // Equal answers mean that both were given or neither, and one comparison catches the
             // two cases.
             if (a.has("string") == a.has("indices")) p.fail("give the string or indices=, one of the two");
             size_t n = 0;
             if (a.has("string")) {
               auto s = latin1(a.text("string"));
               // p.fail must not return here, because the next line dereferences the empty
               // optional.
               if (!s) p.fail("string: only characters of ISO 8859-1 (up to U+00FF) are drawn");
               // The count is taken after conversion, so an accented letter of two UTF-8 bytes
               // counts once and needs one advance in widths.
               n = s->size();
             } else {
               auto v = number_list(a.text("indices"), 0, 0xFFFF);
               if (!v) p.fail("indices: '" + a.text("indices") + "' is not a list of numbers 0 to 65535");
               n = v->size();
             }
             if (n > 0x7FFF) p.fail("more than 32767 characters");
             if (a.has("widths")) {
               auto w = number_list(a.text("widths"), -0x8000, 0x7FFF);
               if (!w) p.fail("widths: '" + a.text("widths") + "' is not a list of signed 16-bit numbers");
               if (w->size() != n)
                 p.fail("widths: " + std::to_string(w->size()) + " advances for " + std::to_string(n) + " characters");
             }
             if (!a.has("clip")) {
               const PlannedBitmap b = *p.bitmap(a.text("dest"));
               // RECT coordinates are signed 16-bit, so a bitmap 40000 wide gets a clip that ends
               // at 32767.
               a.set("clip", *parse_rect("0,0," + std::to_string(std::min(b.w, 0x7FFF)) + "," +
                                         std::to_string(std::min(b.h, 0x7FFF))));
             }
           }},
  };
}

}  // namespace kz::runner
