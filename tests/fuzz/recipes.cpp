// The stored inputs that are written from recipes: the seed corpus of every target and the
// reproducers of the faults mended so far (regressions/). A core recipe names its fields as the
// decoders of core/ take them; a value not given takes the field's default (see fields.h).
#include <stdexcept>

#include "tests/fuzz/core/board.h"
#include "tests/fuzz/core/slots.h"
#include "tests/fuzz/fields.h"
#include "tests/fuzz/targets.h"

namespace kz::fuzz {

namespace {

using V = Encoder::Values;

// A core input, built call by call through the target's own decoders.
class CoreInput {
 public:
  explicit CoreInput(V header) : enc_({}) {
    enc_.next(std::move(header));
    const core::Header h = core::DecodeHeader(enc_);
    done("the header");
    const core::CoreKind& k = core::kCoreKinds[h.core];
    ctx_ = {uint32_t(h.pool.size()), k.bits, k.generation, k.map};
  }
  CoreInput& call(const char* op, V v = {}) {
    const int i = core::EntryIndex(op);
    if (i < 0) throw std::invalid_argument(std::string("no entry ") + op);
    v["op"] = {i};
    enc_.next(std::move(v));
    core::DecodeCall(enc_, ctx_);
    done(op);
    return *this;
  }
  std::vector<uint8_t> bytes() { return enc_.bytes(); }

 private:
  void done(const std::string& what) {
    const std::string u = enc_.unused();
    if (!u.empty()) throw std::invalid_argument("recipe of " + what + ": " + u + " is not a field it reads");
  }
  Encoder enc_;
  core::Context ctx_;
};

// Fields of a text.
void Put(V& v, const std::string& name, const std::string& s) {
  v[name + ".length"] = {int64_t(s.size())};
  for (unsigned char c : s) v[name].push_back(c);
}

// The header of a board: core 0 gen1/kz16, 1 gen1/kz32, 2 gen1/kz8, 3 gen2/kz16, 4 gen2/kz32,
// 5 gen2/kz8; a screen of 64 x 48; the drawing policy 3 to 5 on the ring with the port write;
// surfaces (kind, w, h, depth index: 0 one bit, 1 the build's) after the screen.
struct Surf {
  int kind, w, h, bpp = 1, extra = 0;
};
V Board(int core, std::vector<Surf> pool = {}, int policy = 0, int drawing = 0) {
  V v{{"core", {core}},          {"screen.width", {64}},       {"screen.height", {48}},
      {"fifo.policy", {policy}}, {"fifo.drawing", {drawing}}, {"seed", {7}},
      {"setup", {1}},            {"pool.count", {int64_t(pool.size())}}};
  for (const Surf& s : pool) {
    v["pool.kind"].push_back(s.kind - 1);
    const bool wide = s.w > 80;
    v["pool.wide"].push_back(wide ? 7 : 0);
    v[wide ? "pool.w.wide" : "pool.w"].push_back(s.w);
    v[wide ? "pool.h.wide" : "pool.h"].push_back(s.h);
    v["pool.bpp"].push_back(s.bpp);
    v["pool.extra"].push_back(s.extra);
  }
  return v;
}
enum { Screen, Bitmap, Huge, DibTop, DibBottom, HostDevice, VramDevice };

// A BitBlt call: destination and source pool surfaces, the rectangle, the ROP, a drawing mode
// (opaque unless given) and what else.
V Blt(int dest, int x, int y, int w, int h, int rop, V more = {}) {
  V v{{"dest.pool", {dest}}, {"dx.value", {x}},      {"dy.value", {y}},           {"w.value", {w}},
      {"h.value", {h}},      {"rop", {rop}},         {"drawmode.form", {1}},      {"drawmode.rop2", {13}},
      {"drawmode.mode.any", {0}}, {"drawmode.mode.known", {1}}};
  for (auto& [k, vals] : more) v[k] = vals;
  return v;
}
V With(V v, V more) {
  for (auto& [k, vals] : more) v[k] = vals;
  return v;
}
V Without(V v, std::initializer_list<const char*> names) {
  for (const char* n : names) v.erase(n);
  return v;
}
// A brush of the build: style, flags and its colour.
V Brush(int style, int flags, uint32_t colour, bool patterned = false) {
  V v{{"brush.form", {1}}, {"brush.style", {style}}, {"brush.flags", {flags}}, {"brush.colour", {colour}},
      {"brush.fg", {colour}}, {"brush.bg", {0x1234}}};
  v["brush.mono"] = {0xF0, 0x0F, 0xAA, 0x55, 0xFF, 0x00, 0x81, 0x42};
  v["brush.mask"] = {0x18, 0x24, 0x42, 0x81, 0x81, 0x42, 0x24, 0x18};
  if (patterned) v["brush.patterned"] = {1}, v["brush.seed"] = {0x1357};
  return v;
}
// One run of spans on line y, the clip given, Output's place in the scratch buffer.
V Spans(std::vector<int> clip, int y, std::vector<int> xs, bool spans_mode = true) {
  V v{{"spans", {1}},         {"spans.left.value", {clip[0]}},  {"spans.top.value", {clip[1]}},
      {"spans.right.value", {clip[2]}}, {"spans.bottom.value", {clip[3]}}, {"spans.runs", {1}},
      {"spans.y.value", {y}}, {"spans.n", {int64_t(xs.size() / 2)}}};
  for (size_t i = 0; i < xs.size(); i += 2) {
    v["spans.x0.value"].push_back(xs[i]);
    v["spans.x1.value"].push_back(xs[i + 1]);
  }
  if (spans_mode) v["drawmode.mode.known"] = {5};  // opaque, the source field a span list
  return v;
}
// The header of pool surface `s` as a copy with one field changed (size index: 0 byte, 1 word,
// 2 dword).
V Edited(const char* role, int at, int size, uint32_t value) {
  const std::string r = role;
  return {{r + ".form", {6}}, {r + ".edits", {1}}, {r + ".edit.at", {at}}, {r + ".edit.size", {size}},
          {r + ".edit.value", {value}}};
}
// A placement other than a block of its own.
V Placed(const char* role, int kind, uint32_t at = 0, int cut = 0) {
  const std::string r = role;
  V v{{r + ".placed", {0}}, {r + ".placement", {kind}}};
  if (kind == 1 || kind == 2) v[r + ".at"] = {at}, v[r + ".cut"] = {cut};
  if (kind == 3) v[r + ".cut"] = {cut};
  if (kind == 4 || kind == 5) v[r + ".at"] = {at};
  if (kind == 7) v[r + ".bits"] = {at};
  return v;
}
enum { PBlock, PAtLimit, PReadOnly, PWide, PFlat, PScratch, PNull, PWild };

Recipe Core(const char* file, bool regression, CoreInput in) { return {"core", file, regression, in.bytes()}; }
Recipe Text(const char* target, const char* file, bool regression, const std::string& s) {
  return {target, file, regression, std::vector<uint8_t>(s.begin(), s.end())};
}

std::vector<Recipe> CoreSeeds() {
  std::vector<Recipe> v;
  for (int core = 0; core < 3; ++core) {
    const std::string suffix = core == 0 ? "16" : core == 1 ? "32" : "8";
    // The chip BitBlt entries on the screen and on a device bitmap in video memory.
    CoreInput chip(Board(core, {{Bitmap, 16, 12, 1}, {VramDevice, 24, 16, 1}}, core, core));
    chip.call("slot47")
        .call("slot4", Blt(0, 3, 4, 20, 10, 0x55))
        .call("slot5", Blt(0, 10, 10, 16, 12, 0xCC, {{"src.pool", {1}}}))
        .call("slot5", Blt(0, 30, 5, 20, 20, 0xCC, {{"src.pool", {0}}, {"sx.value", {2}}, {"sy.value", {3}}}))
        .call("slot6", With(Blt(0, 5, 20, 40, 9, 0xF0), Brush(3, 0, 0x1F, true)))
        .call("slot6", With(Blt(0, 0, 0, 0, 0, 0xF0, Spans({0, 0, 64, 48}, 30, {2, 40, 5, 9})), Brush(0, 1, 0x7C00)))
        .call("slot7", With(Blt(2, 1, 1, 20, 12, 0xB8, {{"src.pool", {0}}}), Brush(2, 4, 0x3E0)))
        .call("compare")
        .call("slot2")
        .call("slot1");
    v.push_back(Core(("chip-blits-" + suffix).c_str(), false, chip));
    // The processor BitBlt entries into memory bitmaps of every layout.
    CoreInput cpu(Board(core, {{Bitmap, 30, 20, 1}, {DibTop, 17, 9, 1}, {DibBottom, 12, 33, 1}, {Huge, 20, 40, 1, 3},
                              {Bitmap, 33, 7, 0}, {DibTop, 19, 5, 0}}));
    cpu.call("slot8", Blt(1, 2, 3, 20, 10, 0x55))
        .call("slot9", Blt(1, 1, 1, 15, 8, 0xCC, {{"src.pool", {2}}}))
        .call("slot10", With(Blt(3, 0, 0, 12, 30, 0xF0), Brush(3, 0, 0x10, true)))
        .call("slot11", With(Blt(4, 1, 2, 18, 30, 0xB8, {{"src.pool", {1}}}), Brush(2, 4, 0x22)))
        .call("slot9", Blt(2, 0, 0, 12, 20, 0xCC, {{"src.pool", {0}}, {"sx.value", {5}}}))
        .call("slot32", Blt(5, 0, 0, 33, 7, 0xCC, {{"src.pool", {1}}}))
        .call("slot12", Blt(6, 1, 0, 18, 5, 0x66, {{"src.pool", {5}}}))
        .call("slot10", With(Blt(1, 0, 0, 0, 0, 0xF0, Spans({0, 0, 30, 20}, 3, {1, 9, 4, 29})), Brush(0, 1, 0x1F)))
        .call("compare");
    v.push_back(Core(("cpu-blits-" + suffix).c_str(), false, cpu));
  }
  // Output, text and the glyph cache, and the offscreen heap's life, on the 16-bit core.
  CoreInput out(Board(0, {{Bitmap, 40, 30, 1}}));
  V poly{{"dest.pool", {0}}, {"style.any", {0}}, {"style.known", {0}}, {"points", {4}}, {"pen.form", {1}},
         {"pen.style", {2}}, {"pen.colour", {0x7FFF}}, {"drawmode.form", {1}}, {"drawmode.rop2", {13}},
         {"drawmode.mode.known", {0}}, {"points.form", {1}}};
  poly["x.any"] = {1, 1, 1, 1};
  poly["x"] = {2, 60, 30, 2};
  poly["y.any"] = {1, 1, 1, 1};
  poly["y"] = {2, 10, 45, 2};
  out.call("slot33", poly)
      .call("slot33", With(poly, {{"dest.pool", {1}}, {"pen.style", {0}}}))
      // A rectangle (style 6) and scanlines (style 4), their interiors through the BitBlt slots.
      .call("slot33", With(With(poly, {{"style.known", {5}}, {"points", {2}}, {"x", {3, 30}}, {"y", {4, 20}},
                                       {"x.any", {1, 1}}, {"y.any", {1, 1}}}),
                           Brush(3, 0, 0x3E0, true)))
      .call("slot33", With(With(Without(poly, {"pen.style", "pen.colour"}), {{"dest.pool", {1}}, {"style.known", {1}}, {"points", {3}}, {"pen.form", {0}},
                                       {"x", {5, 2, 20}}, {"y", {0, 9, 30}}, {"x.any", {1, 1, 1}}, {"y.any", {1, 1, 1}}}),
                           Brush(0, 1, 0x1F)))
      .call("compare");
  v.push_back(Core("output-16", false, out));
  CoreInput text(Board(0));
  V t{{"dest.pool", {0}}, {"x.any", {1}}, {"x", {3}}, {"y.any", {1}}, {"y", {15}}, {"font", {0}},
      {"drawmode.form", {1}}, {"drawmode.mode.known", {1}}, {"drawmode.text", {0x7FFF}}};
  t["clip.any"] = {1, 1, 1, 1};
  t["clip"] = {0, 0, 64, 48};
  Put(t, "string", "Kz 0123");
  text.call("slot14", t)
      .call("slot14", With(t, {{"font.file", {1}}, {"y", {35}}}))
      .call("slot13", {{"set.form", {1}}, {"set.height", {10}}, {"set.glyphs", {3}}, {"glyph.width", {5, 7, 3}},
                       {"glyph.height", {8, 9, 4}}, {"glyph.y", {8, 9, 4}}, {"glyph.advance", {6, 8, 4}}})
      .call("compare");
  v.push_back(Core("text-16", false, text));
  CoreInput off(Board(0, {{HostDevice, 20, 10, 1}, {HostDevice, 33, 7, 1, 0x45}}));
  off.call("slot16", {{"lines.any", {0}}, {"lines.near", {400}}})
      .call("slot18", {{"bitmap.pool", {1}}})
      .call("slot18", {{"bitmap.pool", {2}}})
      .call("slot6", With(Blt(1, 2, 2, 10, 5, 0xF0), Brush(0, 1, 0x1F)))
      .call("slot5", Blt(0, 0, 0, 20, 10, 0xCC, {{"src.pool", {1}}}))
      .call("slot20", {{"code", {0}}})
      .call("slot20", {{"code", {1}}})
      .call("slot19", {{"bitmap.pool", {2}}})
      .call("slot17", {{"copy", {1}}})
      .call("compare");
  v.push_back(Core("offscreen-16", false, off));
  // The second generation's slots on the ring, under each reading policy, with and without the
  // port write before every put store.
  for (int core = 3; core < 6; ++core) {
    const int bits = core == 3 ? 16 : core == 4 ? 32 : 8;
    const std::string suffix = std::to_string(bits);
    const int screen_rows = 64 * 48 * bits / 8 / 32;  // where the raw blocks start
    V mono = Blt(1, 2, 1, 30, 10, 0xCC, {{"src.pool", {0}}, {"sx.value", {3}}, {"sy.value", {5}}});
    mono["drawmode.bk"] = {0x1234};
    CoreInput ring(Board(core, {{Bitmap, 40, 12, 0}, {VramDevice, 24, 16, 1}, {HostDevice, 20, 10, 1}}, core - 3,
                         core == 4 ? 4 : core - 3));
    ring.call("slot3", {{"start.near", {4}}, {"count.near", {16}}})
        .call("slot21", {{"set.on", {1}}, {"ramp.form", {1}}, {"ramp.seed", {99}}})
        .call("slot21", {{"ramp.form", {1}}})
        .call("slot8", mono)
        .call("slot8", With(mono, {{"src.pool", {2}}, {"sx.value", {0}}, {"sy.value", {0}}, {"w.value", {24}}}))
        .call("slot16", {{"lines.any", {0}}, {"lines.near", {400}}})
        .call("slot22", {{"size.form", {2}}, {"size.rows", {8}}})
        .call("slot22", {{"size", {100}}})
        .call("slot23", {{"offset", {screen_rows}}})
        .call("slot18", {{"bitmap.pool", {3}}})
        .call("slot20", {{"code", {0}}})
        .call("slot20", {{"code", {1}}})
        .call("slot19", {{"bitmap.pool", {3}}})
        .call("slot17", {{"copy", {1}}})
        .call("compare")
        .call("slot2")
        .call("slot1", {{"edit", {4}}, {"edit.ring", {1}}, {"edit.place", {2}}})
        .call("slot1");
    v.push_back(Core(("ring-" + suffix).c_str(), false, ring));
  }
  // Setting DIB bits, stretching and the colour update on both generations of every build.
  for (int core = 0; core < 6; ++core) {
    const V dib{{"info.colours", {16}}, {"info.width.value", {8}}, {"info.height.value", {8}}, {"info.bits", {2}},
                {"bits.size.small", {64}}, {"drawmode.form", {1}}, {"drawmode.rop2", {13}}};
    const V clip{{"clip", {1, 0, 0, 64, 48}}, {"clip.any", {1, 1, 1, 1}}};
    CoreInput images(Board(core, {{Bitmap, 16, 12, 1}, {VramDevice, 16, 12, 1}}));
    images.call("slot36", With(dib, {{"dx.value", {2}}, {"dy.value", {3}}, {"scans.value", {8}}, {"colours.form", {1}}}))
        .call("slot40", With(clip, {{"dest.x.value", {10}}, {"dest.y.value", {5}}, {"dest.w.value", {30}},
                                    {"dest.h.value", {20}}, {"src.pool", {1}}, {"src.w.value", {16}},
                                    {"src.h.value", {12}}, {"drawmode.form", {1}}}))
        .call("slot40", With(clip, {{"dest.x.value", {40}}, {"dest.y.value", {20}}, {"dest.w.value", {16}},
                                    {"dest.h.value", {12}}, {"src.pool", {2}}, {"src.w.value", {16}},
                                    {"src.h.value", {12}}, {"drawmode.form", {1}}}))
        .call("slot42", With(dib, {{"dest.x.value", {5}}, {"dest.y.value", {25}}, {"dest.w.value", {40}},
                                   {"dest.h.value", {20}}, {"src.w.value", {8}}, {"src.h.value", {8}},
                                   {"translate.form", {1}}, {"clip", clip.at("clip")},
                                   {"clip.any", clip.at("clip.any")}}))
        .call("slot45", {{"w.value", {30}}, {"h.value", {20}}, {"table.form", {1}}})
        .call("compare");
    const char* name[] = {"images-16", "images-32", "images-8", "ring-images-16", "ring-images-32", "ring-images-8"};
    v.push_back(Core(name[core], false, images));
  }
  // Every row of each build's slot map without an entry of its own, through entry "row", with a
  // frame of a surface, a rectangle of coordinates, a brush, a drawing mode, a bitmap information
  // header and a block of bits.
  for (int core = 0; core < 6; ++core) {
    CoreInput rows(Board(core, {{Bitmap, 24, 16, 1}, {DibTop, 20, 10, 2}}));
    for (int slot = 0; slot < 48; ++slot) {
      const kz::core::SlotRow& row = (*core::kCoreKinds[size_t(core)].map)[size_t(slot)];
      if (core::EntryIndex(("slot" + std::to_string(slot)).c_str()) >= 0 || row.kind == kz::core::RowKind::Empty ||
          row.routine == kz::core::RowRoutine::PrivateStackCall)
        continue;
      V frame{{"row", {slot}}, {"frame.args", {9}}, {"arg", {0, 9, 9, 9, 9, 2, 3, 6, 7}},
              {"arg.surface.pool", {slot % 3}}, {"arg.coordinate.value", {2, 3, 20, 12}}, {"brush.form", {1}},
              {"drawmode.form", {1}}, {"drawmode.rop2", {13}}, {"arg.info.colours", {16}},
              {"arg.info.width.value", {20}}, {"arg.info.height.value", {10}}, {"arg.info.bits", {2}},
              {"arg.bits.size.small", {200}}};
      rows.call("row", frame);
    }
    rows.call("compare");
    const char* name[] = {"rows-16", "rows-32", "rows-8", "rows-gen2-16", "rows-gen2-32", "rows-gen2-8"};
    v.push_back(Core(name[core], false, rows));
  }
  return v;
}

// Reproducers of the faults mended, named by their fault's number in the issue that listed them.
std::vector<Recipe> CoreRegressions() {
  std::vector<Recipe> v;
  // 1: a DIB whose deDeltaScan is INT32_MIN, one line, in slots 8 and 32.
  v.push_back(Core("fault-01-delta-scan-int32-min", true,
                   CoreInput(Board(0, {{DibTop, 8, 1, 1}, {DibTop, 8, 1, 0}}))
                       .call("slot8", Blt(1, 0, 0, 4, 1, 0x00, Edited("dest", 0x0E, 2, 0x80000000)))
                       .call("slot32", Blt(2, 0, 0, 4, 1, 0xCC, With(Edited("dest", 0x0E, 2, 0x80000000), {{"src.pool", {1}}})))));
  // 2: 16-bit extents that overflow the chip's 16-bit sizes.
  v.push_back(Core("fault-02-colour-brush-upload-32767", true,
                   CoreInput(Board(0)).call("slot6", With(Blt(0, 0, 0, 32767, 1, 0xF0), Brush(3, 0, 0x1F, true)))));
  v.push_back(Core("fault-02-source-upload-32767", true,
                   CoreInput(Board(0, {{Bitmap, 32767, 1, 1}}))
                       .call("slot5", Blt(0, 0, 0, 32767, 1, 0xCC, {{"src.pool", {1}}}))));
  v.push_back(Core("fault-02-span-0-to-32767", true,
                   CoreInput(Board(0)).call("slot6", With(Blt(0, 0, 0, 0, 0, 0xF0, Spans({0, 0, 32767, 48}, 3, {0, 32767})),
                                                          Brush(0, 1, 0x1F)))));
  // 3: a span list with its clip upside down.
  v.push_back(Core("fault-03-span-clip-inverted", true,
                   CoreInput(Board(0)).call("slot6", With(Blt(0, 0, 0, 0, 0, 0xF0, Spans({0, 20, 64, 5}, 3, {2, 40})),
                                                          Brush(0, 1, 0x1F)))));
  // 4: tagged source headers whose offset or pitch runs past video memory.
  v.push_back(Core("fault-04-tagged-offset", true,
                   CoreInput(Board(0, {{VramDevice, 16, 8, 1}}))
                       .call("slot5", Blt(0, 0, 0, 16, 8, 0xCC, With(Edited("src", 0x2C, 2, 0x800FF000), {{"src.pool", {1}}})))));
  v.push_back(Core("fault-04-tagged-pitch", true,
                   CoreInput(Board(0, {{VramDevice, 16, 8, 1}}))
                       .call("slot5", Blt(0, 0, 0, 16, 8, 0xCC, With(Edited("src", 0x0E, 2, 0xFFFFFFE0), {{"src.pool", {1}}})))));
  // 5: headers written through selectors that allow only reading.
  v.push_back(Core("fault-05-read-only-headers", true,
                   CoreInput(Board(0, {{HostDevice, 16, 8, 1}}))
                       .call("slot16", {{"lines.any", {0}}, {"lines.near", {400}}})
                       .call("slot18", With({{"bitmap.pool", {1}}, {"bitmap.form", {7}}}, Placed("bitmap", PReadOnly)))
                       .call("slot18", {{"bitmap.pool", {1}}})
                       .call("slot19", With({{"bitmap.pool", {1}}, {"bitmap.form", {7}}}, Placed("bitmap", PReadOnly)))
                       .call("slot17", {{"copy", {1}}})));
  // 6: readers that trust a selector's coverage alone (the flat selector, a selector wider than
  // its block).
  v.push_back(Core("fault-06-flat-and-wide-selectors", true,
                   CoreInput(Board(0, {{Bitmap, 8, 8, 1}}))
                       .call("slot8", Blt(1, 0, 0, 4, 4, 0x55, With({{"dest.form", {7}}}, Placed("dest", PWide, 0, 0x30))))
                       .call("slot4", Blt(0, 0, 0, 4, 4, 0x55, With({{"dest.form", {7}}}, Placed("dest", PWide, 0, 0x20))))
                       .call("slot6", With(Blt(0, 0, 0, 4, 4, 0xF0), With(Brush(3, 0, 1), Placed("brush", PFlat, 0x100))))
                       .call("slot16", Placed("record", PFlat, 0x100))));
  // 6 again, found by fuzzing after the others were mended: text's own records (its clip
  // rectangle, its font) behind the flat selector at an address nothing maps.
  {
    V t{{"dest.pool", {0}}, {"x.any", {1}}, {"x", {3}}, {"y.any", {1}}, {"y", {15}}, {"font", {0}},
        {"drawmode.form", {1}}, {"drawmode.mode.known", {1}}, {"drawmode.text", {0x7FFF}}};
    t["clip.any"] = {1, 1, 1, 1};
    t["clip"] = {0, 0, 64, 48};
    Put(t, "string", "Kz");
    v.push_back(Core("fault-06-text-records-behind-the-flat-selector", true,
                     CoreInput(Board(0))
                         .call("slot14", With(t, Placed("clip", PFlat, 0xFCFC)))
                         .call("slot14", With(t, Placed("font", PFlat, 0xFCFC)))));
  }
  // Found by fuzzing: slot 9 reading the screen back onto itself drew a chunk while the chip
  // still copied the next one from the lines it drew.
  v.push_back(Core("fault-12-screen-read-back-onto-itself", true,
                   CoreInput(Board(0)).call("slot9", Blt(0, 0, 1, 64, 47, 0xCC, {{"src.pool", {0}}}))));
  // 7: slot 1 with RAM named as the FIFO, and export function 4 with a record nowhere.
  v.push_back(Core("fault-07-setup-fifo-in-ram", true,
                   CoreInput(Board(0)).call("slot2").call("slot1", {{"edit", {1}}, {"edit.fifo", {2}}})
                       .call("slot1", {{"edit", {2}}, {"edit.notifier", {2}}})
                       .call("export4", With({{"event", {0x29}}}, Placed("record", PWild, 0x00100000)))
                       .call("export4", Placed("record", PReadOnly))));
  // Found by fuzzing the second generation: reset rebinds subchannel 7 and left the host the
  // handle slot 3 had bound there.
  v.push_back(Core("fault-15-reset-keeps-a-stale-subchannel-7-handle", true,
                   CoreInput(Board(3)).call("slot3", {{"count.near", {4}}}).call("slot2")));
  // Found by fuzzing slot 36: its destination header and clip rectangle behind the flat
  // selector at addresses nothing maps.
  {
    const V dib{{"info.colours", {16}}, {"info.width.value", {8}}, {"info.height.value", {8}}, {"info.bits", {2}},
                {"bits.size.small", {64}}, {"drawmode.form", {1}}, {"scans.value", {8}}};
    v.push_back(Core("fault-14-dib-records-behind-the-flat-selector", true,
                     CoreInput(Board(0))
                         .call("slot36", With(dib, With({{"dest.form", {7}}}, Placed("dest", PFlat, 0x7000))))
                         .call("slot36", With(dib, With({{"clip", {1, 0, 0, 64, 48}}, {"clip.any", {1, 1, 1, 1}}},
                                                        Placed("clip", PFlat, 0x57))))));
  }
  // 9: one huge rectangle (the chip's blit model took memory for all of it before clipping).
  v.push_back(Core("fault-09-huge-blit", true,
                   CoreInput(Board(0)).call("slot5", Blt(0, 0, 0, 32767, 32767, 0xCC, {{"src.pool", {0}}}))));
  return v;
}

}  // namespace

std::vector<Recipe> Recipes() {
  std::vector<Recipe> v = CoreSeeds();
  for (Recipe& r : CoreRegressions()) v.push_back(std::move(r));

  // The runner: the demonstration (without the lines that write files) and scripts of every area.
  v.push_back(Text("runner", "blits.kzs", false,
                   "screen width=320 height=200\nsetup\nclear-screen\nbrush red BS_SOLID flags=1 colour=rgb(255,0,0)\n"
                   "bitblt screen 10 10 100 50 PATCOPY brush=red\nbitblt screen 40 40 60 60 SRCCOPY src=screen sx=0 sy=0\n"
                   "memory-bitmap m 40 30\nbitmap-fill m 5 x=2 width=10\nbitblt m 0 0 40 30 SRCCOPY src=screen\n"
                   "bitblt screen 200 100 40 30 SRCCOPY src=m\nreset\n"));
  v.push_back(Text("runner", "offscreen-output-text.kzs", false,
                   "screen width=320 height=200\nsetup\noffscreen-init 800\ndevice-bitmap tile 32 32\n"
                   "offscreen-place tile\npen p PS_DOT colour=rgb(0,255,0)\npolyline tile 0,0 31,31 pen=p\n"
                   "rectangle screen 5 5 60 40 pen=p\nscanlines screen 50 3,30\nfont fixed misc-fixed-9x15.fnt\n"
                   "text screen 4 100 \"Kz\" font=fixed colour=rgb(255,255,255)\nglyph-set g fixed\nglyph-cache g\n"
                   "offscreen-notify 3\noffscreen-notify 2\noffscreen-free tile\noffscreen-evict-all\n"));
  // 8: numbers outside their ranges, checked before the run.
  v.push_back(Text("runner", "fault-08-bitmap-fill-x", true, "memory-bitmap m 8 8\nbitmap-fill m 1 x=0x7FFFFFFF\n"));
  v.push_back(Text("runner", "fault-08-device-bitmap-pitch", true, "setup\ndevice-bitmap a 1 1 pitch=-2147483648\n"));
  v.push_back(Text("runner", "fault-08-screen-size", true, "screen width=70000 height=-5\nsetup\n"));
  v.push_back(Text("runner", "fault-08-memory-bitmap-height", true, "memory-bitmap m 7 -1\nbitblt m 0 0 7 1 BLACKNESS\n"));

  // The extension's parsers: strict readers, replies, the registry's values.
  auto strict = [](const std::string& text, int form, int lo, int hi, int fields, bool blank) {
    V v{{"part", {0}}, {"form", {form}}, {"lo.any", {0}}, {"lo.near", {lo}}, {"hi.any", {0}}, {"hi.near", {hi}},
        {"fields", {fields - 1}}, {"separator", {blank}}};
    v["text.length"] = {int64_t(text.size())};
    static const std::string kAlphabet = "0123456789abcdefABCDEF-, x+ ";
    for (char c : text) {
      const size_t k = kAlphabet.find(c);
      v["text.any"].push_back(k == std::string::npos);
      v["text"].push_back(k == std::string::npos ? int64_t(uint8_t(c)) : int64_t(k));
    }
    return v;
  };
  auto cpl = [&](const char* file, bool regression, V values) {
    Encoder e(std::move(values));
    CplInput(e);
    if (!e.unused().empty()) throw std::invalid_argument(std::string(file) + ": " + e.unused() + " is not a field");
    v.push_back({"cpl", file, regression, e.bytes()});
  };
  cpl("strict-levels", false, strict("-12 0 64", 0, -64, 64, 3, true));
  cpl("strict-centring", false, strict("0f,1a,00,ff,7c", 2, 0, 255, 5, false));
  cpl("strict-tv", false, strict("0,1F,A,3", 1, 0, 300, 4, false));
  cpl("replies", false, {{"part", {1}}, {"reply.result", {0, 4, 0, 0, 0, 0, 0, 0}}, {"reply.value", {0x12345}},
                         {"reply.bytes", {16, 4, 4, 12, 4, 2}}});
  V reg{{"part", {2}}, {"value.form", {1, 1, 1, 1}}};
  for (const char* t : {"800,600", "16", "0f,1a,00,ff,7c", "1,2,3,4"}) {
    reg["value.text.length"].push_back(int64_t(std::string(t).size()));
    static const std::string kAlphabet = "0123456789abcdefABCDEF-, x+ ";
    for (char c : std::string(t)) {
      reg["value.text.any"].push_back(0);
      reg["value.text"].push_back(int64_t(kAlphabet.find(c)));
    }
  }
  cpl("registry", false, reg);
  // 11: the strict readers took more than their writers write.
  cpl("fault-11-minus-zero", true, strict("-0", 0, -300, 300, 1, false));
  cpl("fault-11-leading-zeros", true, strict("0007", 0, -300, 300, 1, false));
  cpl("fault-11-centring-one-digit", true, strict("f,1a,00,ff,7c", 2, 0, 255, 5, false));
  cpl("fault-11-tv-counts-lower-case", true, strict("0A,1,2,3", 1, 0, 255, 4, false));
  cpl("fault-11-tv-counts-leading-zero", true, strict("a,01,2,3", 1, 0, 255, 4, false));

  // The programs: a registry file, a calibration record.
  v.push_back(Text("programs", "registry-file", false,
                   "\x01# a registry\nHKLM\\Software\\Kz\tName\tsz\tvalue\nHKCU\\Empty\n"
                   "HKLM\\Software\\Kz\tBin\t3\t0102ff\n=484B43555C61\n"));
  {
    V rec{{"x", {500}}, {"y", {300}}, {"r", {20}}, {"rudder", {1}}};
    rec["record.length"] = {112};
    for (int i = 0; i < 112; ++i) rec["record"].push_back(i == 36 || i == 40 || i == 48 ? 0xE8 : i == 37 || i == 41 || i == 49 ? 3 : 0);
    Encoder e(rec);
    CalibrationInput(e);
    std::vector<uint8_t> bytes{0};
    bytes.insert(bytes.end(), e.bytes().begin(), e.bytes().end());
    v.push_back({"programs", "calibration-record", false, bytes});
  }
  // 10: a key name ending in CR.
  v.push_back(Text("programs", "fault-10-key-ending-in-cr", true, "\x01HKCU\\Key\r\r\n"));
  return v;
}

}  // namespace kz::fuzz
