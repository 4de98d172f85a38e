#include "tests/fuzz/core/slots.h"

#include <cstring>
#include <string>

#include "cores/common/records/drawmode.h"
#include "cores/common/records/pbrush.h"
#include "sim/host/host_fonts.h"
#include "sim/host/host_layout.h"
#include "tests/fuzz/core/board.h"

namespace kz::fuzz::core {

namespace pb = kz::core::pbrush;
namespace lay = kz::sim::layout;

namespace {

std::string Name(const char* a, const char* b) { return std::string(a) + "." + b; }

Record Bytes(std::vector<uint8_t> bytes, Placement where, bool writable = false) {
  Record r;
  r.bytes = [bytes = std::move(bytes)](Board&) { return bytes; };
  r.where = where;
  r.writable = writable;
  return r;
}

void Put16(std::vector<uint8_t>& v, uint32_t at, uint32_t x) {
  v[at] = uint8_t(x), v[at + 1] = uint8_t(x >> 8);
}
void Put32(std::vector<uint8_t>& v, uint32_t at, uint32_t x) {
  for (int i = 0; i < 4; ++i) v[at + uint32_t(i)] = uint8_t(x >> (8 * i));
}

Arg Far(int record, uint32_t plus = 0) { return {Arg::Far, uint32_t(record), plus}; }
Arg Word(uint32_t v) { return {Arg::Word, v, 0}; }
Arg Dword(uint32_t v) { return {Arg::Dword, v, 0}; }

// The plan of a call of a slot.
CallPlan Plan(int slot, CallKind kind = CallKind::Row46) {
  CallPlan p;
  p.name = "slot " + std::to_string(slot);
  p.kind = kind;
  p.slot = slot;
  return p;
}

// A pointer that names no record: null, or bits as fuzzed.
Arg NoRecord(Fields& f, const char* name) {
  return f.flag(Name(name, "wild").c_str()) ? Dword(f.u32(Name(name, "bits").c_str())) : Dword(0);
}

// The BitBlt frame of slots 4 to 12, 32 and 47.
CallPlan BitBlt(Fields& f, const Context& c, int slot) {
  CallPlan p = Plan(slot, slot == 12 ? CallKind::Near : CallKind::Row46);
  const Arg dest = SurfaceArg(f, p, c, "dest", false, &p.dest);
  const int16_t dx = Coordinate(f, "dx"), dy = Coordinate(f, "dy");
  Arg src;
  if (f.flag("spans")) {
    src = SpanListArg(f, p);
  } else {
    int s = -1;
    src = SurfaceArg(f, p, c, "src", false, &s);
    if (s >= 0) p.sources.push_back(s);
  }
  const int16_t sx = Coordinate(f, "sx"), sy = Coordinate(f, "sy");
  const int16_t w = Coordinate(f, "w"), h = Coordinate(f, "h");
  const uint32_t rop = f.u8("rop") | f.u8("rop.high") << 8;
  const uint32_t rop_low = f.u16("rop.low");
  const Arg brush = BrushArg(f, p, c);
  const Arg dm = DrawModeArg(f, p, DrawModeKind::Plain);
  p.args = {dest, Word(uint16_t(dx)), Word(uint16_t(dy)), src, Word(uint16_t(sx)), Word(uint16_t(sy)),
            Word(uint16_t(w)), Word(uint16_t(h)), Dword(rop << 16 | rop_low), brush, dm};
  return p;
}

template <int Slot>
CallPlan BitBltSlot(Fields& f, const Context& c) {
  return BitBlt(f, c, Slot);
}

CallPlan Compare(Fields&, const Context&) {
  CallPlan p;
  p.name = "compare";
  p.kind = CallKind::Compare;
  return p;
}

CallPlan Idle(Fields&, const Context&) {
  CallPlan p;
  p.name = "idle";
  p.kind = CallKind::Idle;
  return p;
}

CallPlan Refuse(Fields& f, const Context&) {
  CallPlan p;
  p.name = "refuse";
  p.kind = CallKind::Refuse;
  p.value = uint32_t(f.range("blocks", 0, 3)) | uint32_t(f.range("pages", 0, 3)) << 8;
  return p;
}

// Slot 1, now and then with a host record that names no board (which it must refuse): a FIFO
// that is not the board's channel, a notifier area outside host memory, a record out of the
// host's segment.
CallPlan Setup(Fields& f, const Context& c) {
  CallPlan p = Plan(1, CallKind::Setup);
  p.value = f.flag("flags.given") ? f.u16("flags") : 0;
  static constexpr uint32_t kNotChannels[] = {0, 0x12345000, lay::kHostData, lay::kVram, lay::kCoreImage,
                                              lay::kNotifierArea};
  static constexpr uint32_t kNotNotifiers[] = {0, 0x12345000, lay::kVram, lay::kVram + 0xFFF00, lay::kCoreImage,
                                               lay::kChannel};
  // The second generation's record names more of the board: the ring, its three variables and
  // the staging buffer (host memory all), and the build's depth.
  static constexpr uint32_t kRingPlaces[] = {0x40, 0x44, 0x54, 0x58, 0x18};
  static constexpr uint32_t kNotHostMemory[] = {0, 0x12345000, lay::kVram, lay::kCoreImage, lay::kRingRegs,
                                                lay::kVram + 0xFFFF0};
  switch (f.pick("edit", c.generation == 2 ? 6 : 4)) {
    case 1: p.init_edits.push_back({0x0C, 4, kNotChannels[f.pick("edit.fifo", 6)]}); break;
    case 2: p.init_edits.push_back({0x20, 4, kNotNotifiers[f.pick("edit.notifier", 6)]}); break;
    case 3: p.init_edits.push_back({0x1000 + 0x2C, 2, uint32_t(f.range("edit.distance", 0xFC00, 0xFFFF))}); break;
    case 4:
      p.init_edits.push_back({kRingPlaces[f.pick("edit.ring", std::size(kRingPlaces))], 4,
                              kNotHostMemory[f.pick("edit.place", std::size(kNotHostMemory))]});
      break;
    case 5: {
      static constexpr uint32_t kDepths[] = {0, 1, 4, 8, 15, 16, 24, 32};
      const uint32_t bits = kDepths[f.pick("edit.depth", std::size(kDepths))];
      p.init_edits.push_back({0x09, 1, bits == uint32_t(c.bits) ? 0 : bits});
      break;
    }
    default: break;
  }
  return p;
}

CallPlan Reset(Fields&, const Context&) {
  CallPlan p = Plan(2, CallKind::Reset);
  return p;
}

// Export function 4 with its record pointer (a 32-bit offset) and an event number.
CallPlan Export4(Fields& f, const Context&) {
  CallPlan p;
  p.name = "export function 4";
  p.kind = CallKind::Export4;
  p.value = f.u16("event");
  p.add(Bytes(std::vector<uint8_t>(24), DecodePlacement(f, "record"), true));
  p.args.push_back({Arg::Dword, 0, f.flag("record.far") ? f.u16("record.high") << 16 : 0});
  return p;
}

// Output (slot 33): any style word, a list of points or span records, a pen, a brush, a drawing
// mode and a clip rectangle.
CallPlan Output(Fields& f, const Context& c) {
  CallPlan p = Plan(33);
  const Arg dest = SurfaceArg(f, p, c, "dest", false, &p.dest);
  static constexpr uint16_t kStyles[] = {18, 4, 80, 81, 82, 6, 7, 3, 13, 14, 15, 16, 17, 20, 22, 23,
                                         28, 30, 32, 33, 39, 49, 55, 65, 72, 90, 91, 5};
  const uint16_t style = f.flag("style.any") ? uint16_t(f.u16("style")) : kStyles[f.pick("style.known", std::size(kStyles))];
  const uint32_t n = uint32_t(f.range("points", 0, 48));
  std::vector<uint8_t> words(4 * n);
  for (uint32_t i = 0; i < n; ++i) {
    Put16(words, 4 * i, uint16_t(Coordinate(f, "x")));
    Put16(words, 4 * i + 2, uint16_t(Coordinate(f, "y")));
  }
  const int16_t count = f.flag("count.any") ? f.s16("count") : int16_t(n);
  const Arg points = f.pick("points.form", 8) ? Far(p.add(Bytes(words, DecodePlacement(f, "points")))) : Dword(0);
  Arg pen = Dword(0);
  if (f.pick("pen.form", 8)) {
    std::vector<uint8_t> v(0x0C);
    Put16(v, 0, uint32_t(f.range("pen.style", 0, 8)));
    Put32(v, 8, f.u32("pen.colour"));
    pen = Far(p.add(Bytes(v, DecodePlacement(f, "pen"))));
  }
  const Arg brush = BrushArg(f, p, c);
  const Arg dm = DrawModeArg(f, p, DrawModeKind::Plain);
  const Arg clip = f.flag("clip") ? RectArg(f, p, "clip") : Dword(0);
  p.args = {dest, Word(style), Word(uint16_t(count)), points, pen, brush, dm, clip};
  return p;
}

// ExtTextOut (slot 14): a font (one of fonts/, a glyph set, or bytes that are neither), a string
// and its count, advances, a clip rectangle, a drawing mode and the options.
CallPlan Text(Fields& f, const Context& c) {
  CallPlan p = Plan(14);
  const Arg dest = SurfaceArg(f, p, c, "dest", false, &p.dest);
  const int16_t x = Coordinate(f, "x"), y = Coordinate(f, "y");
  const Arg clip = RectArg(f, p, "clip");
  const std::string s = f.text("string", 80);
  const Arg str = Far(p.add(Bytes(std::vector<uint8_t>(s.begin(), s.end()), DecodePlacement(f, "string"))));
  uint16_t options = uint16_t(f.flag("options.any") ? f.u16("options") : 0);
  Arg font;
  switch (f.pick("font", 4)) {
    case 0:
    case 1: {
      const int which = int(f.pick("font.file", 2));
      Record r;
      r.bytes = [which](Board&) { return FontFile(which); };
      r.edits = DecodeEdits(f, "font", 0x42 + 0x52 + 6 * 256, 4);
      r.where = DecodePlacement(f, "font");
      font = Far(p.add(std::move(r)), sim::kFontInfoOffset);
      break;
    }
    case 2:
      font = GlyphSetArg(f, p);
      options |= 0x0200;
      break;
    default: font = NoRecord(f, "font"); break;
  }
  const bool wide = options & 0x0010;
  const int16_t count = f.flag("count.any") ? f.s16("count") : int16_t(wide ? s.size() / 2 : s.size());
  Arg widths = Dword(0);
  if (f.flag("widths")) {
    const uint32_t n = uint32_t(f.range("widths.count", 0, 80));
    std::vector<uint8_t> v(2 * n);
    for (uint32_t i = 0; i < n; ++i) Put16(v, 2 * i, uint16_t(f.range("width", -20, 40)));
    widths = Far(p.add(Bytes(v, DecodePlacement(f, "widths"))));
  }
  const Arg dm = DrawModeArg(f, p, DrawModeKind::Text);
  p.args = {dest, Word(uint16_t(x)), Word(uint16_t(y)), clip, str, Word(uint16_t(count)), font, dm,
            Dword(0), widths, Dword(0), Word(options)};
  return p;
}

// The glyph cache (slot 13): a glyph set, or a pointer that names none.
CallPlan GlyphCache(Fields& f, const Context&) {
  CallPlan p = Plan(13, CallKind::Dword);
  p.args = {f.pick("set.form", 4) ? GlyphSetArg(f, p) : NoRecord(f, "set")};
  return p;
}

// Slot 16: the record whose word +6 is a line count.
CallPlan HeapInit(Fields& f, const Context&) {
  CallPlan p = Plan(16, CallKind::Dword);
  std::vector<uint8_t> v(16);
  Put16(v, 6, f.flag("lines.any") ? f.u16("lines") : uint32_t(f.range("lines.near", 0, 1200)));
  p.args = {Far(p.add(Bytes(v, DecodePlacement(f, "record"))))};
  return p;
}

CallPlan EvictAll(Fields& f, const Context&) {
  CallPlan p = Plan(17, CallKind::Dword);
  const uint32_t k = f.pick("copy", 3);
  p.args = {Dword(k == 2 ? f.u32("copy.value") : k)};
  return p;
}

template <int Slot>
CallPlan PlaceOrFree(Fields& f, const Context& c) {
  CallPlan p = Plan(Slot, CallKind::Dword);
  p.args = {SurfaceArg(f, p, c, "bitmap", true, &p.dest)};
  return p;
}

CallPlan Notify(Fields& f, const Context&) {
  CallPlan p = Plan(20, CallKind::Notify);
  const uint32_t k = f.pick("code", 3);
  p.value = k == 0 ? 3 : k == 1 ? 2 : f.u32("code.value");
  return p;
}

// A record of `words` words from a seed (field NAME.seed), placed as fuzzed, or a pointer that
// names none (now and then).
Arg SeededWords(Fields& f, CallPlan& p, const char* name, uint32_t words, bool writable) {
  if (!f.pick(Name(name, "form").c_str(), 8)) return NoRecord(f, name);
  std::vector<uint8_t> v(2 * words);
  uint32_t seed = f.u16(Name(name, "seed").c_str()) + 1;
  for (uint32_t i = 0; i < words; ++i) Put16(v, 2 * i, (seed = seed * 1664525u + 1013904223u) >> 16);
  return Far(p.add(Bytes(v, DecodePlacement(f, name), writable)));
}

// HwSetPalette (slot 3): the first entry and the count (mostly within the 256), and a pointer
// the routine does not read.
CallPlan Palette(Fields& f, const Context&) {
  CallPlan p = Plan(3);
  const uint32_t start = f.flag("start.any") ? f.u16("start") : uint32_t(f.range("start.near", 0, 256));
  const uint32_t count = f.flag("count.any") ? f.u16("count") : uint32_t(f.range("count.near", 0, 257));
  p.args = {Word(start), Word(count), NoRecord(f, "colours")};
  return p;
}

// GammaRamp (slot 21): set (a ramp of three 256-word channels to the colour table) or get (the
// table back into the ramp).
CallPlan Gamma(Fields& f, const Context&) {
  CallPlan p = Plan(21);
  const uint32_t set = f.flag("set.any") ? f.u16("set") : f.flag("set.on");
  const Arg ramp = SeededWords(f, p, "ramp", 0x300, !set);
  p.args = {Word(set), ramp};
  return p;
}

// Slots 22 and 23: a raw block of video memory for the host, and its freeing (offsets on the
// 32-byte grid of the blocks, mostly).
CallPlan RawAlloc(Fields& f, const Context&) {
  CallPlan p = Plan(22, CallKind::Dword);
  const uint32_t k = f.pick("size.form", 4);
  p.args = {Dword(k == 3 ? f.u32("size.any") : k == 2 ? 32 * uint32_t(f.range("size.rows", 0, 0x2000))
                                                       : uint32_t(f.range("size", 0, 0x4000)))};
  return p;
}

CallPlan RawFree(Fields& f, const Context&) {
  CallPlan p = Plan(23, CallKind::Dword);
  p.args = {Dword(f.flag("offset.any") ? f.u32("offset.value") : 32 * uint32_t(f.range("offset", 0, 0x2000)))};
  return p;
}

// HwUpdateColors (slot 45): a rectangle of the screen and a table of 256 translations (a word
// each, the low byte the new index).
CallPlan UpdateColors(Fields& f, const Context&) {
  CallPlan p = Plan(45);
  const int16_t x = Coordinate(f, "x"), y = Coordinate(f, "y"), w = Coordinate(f, "w"), h = Coordinate(f, "h");
  const Arg table = SeededWords(f, p, "table", 0x100, false);
  p.args = {Word(uint16_t(x)), Word(uint16_t(y)), Word(uint16_t(w)), Word(uint16_t(h)), table};
  return p;
}

// The raster operation of a stretching frame: mostly a known one, now and then any.
uint32_t Rop3(Fields& f) {
  static constexpr uint32_t kRops[] = {0x00CC0020, 0x00F00021, 0x00660046, 0x008800C6, 0x00330008,
                                       0x005A0049, 0x00000042, 0x00FF0062, 0x00B8074A};
  return f.flag("rop3.any") ? f.u32("rop3") : kRops[f.pick("rop3.known", std::size(kRops))];
}

// HwSetDIBitsToDevice (slot 36): the destination, its point, the scans, a clip rectangle, a
// drawing mode, the bits, the bitmap information and a colour translation (8 bits).
CallPlan SetDIBits(Fields& f, const Context& c) {
  CallPlan p = Plan(36);
  const Arg dest = SurfaceArg(f, p, c, "dest", false, &p.dest);
  const int16_t x = Coordinate(f, "dx"), y = Coordinate(f, "dy");
  const int16_t start = Coordinate(f, "start"), scans = Coordinate(f, "scans");
  const Arg clip = f.flag("clip") ? RectArg(f, p, "clip") : Dword(0);
  const Arg dm = DrawModeArg(f, p, DrawModeKind::Plain);
  const Arg bits = BitsArg(f, p, "bits");
  const Arg info = BitmapInfoArg(f, p, "info");
  const Arg colours = SeededWords(f, p, "colours", 256, false);
  p.args = {dest, Word(uint16_t(x)), Word(uint16_t(y)), Word(uint16_t(start)), Word(uint16_t(scans)),
            clip, dm, bits, info, colours};
  return p;
}

// The four words of an extent (x, y, width, height, in the frame's order).
void Extent(Fields& f, CallPlan& p, const char* name) {
  for (const char* w : {"x", "y", "w", "h"}) p.args.push_back(Word(uint16_t(Coordinate(f, Name(name, w).c_str()))));
}

// StretchBltDispatch (slot 40): destination and source surfaces and their extents, the raster
// operation, a brush, a drawing mode and a clip rectangle.
CallPlan StretchBlt(Fields& f, const Context& c) {
  CallPlan p = Plan(40);
  p.args.push_back(SurfaceArg(f, p, c, "dest", false, &p.dest));
  Extent(f, p, "dest");
  int s = -1;
  p.args.push_back(SurfaceArg(f, p, c, "src", false, &s));
  if (s >= 0) p.sources.push_back(s);
  Extent(f, p, "src");
  p.args.push_back(Dword(Rop3(f)));
  p.args.push_back(BrushArg(f, p, c));
  p.args.push_back(DrawModeArg(f, p, DrawModeKind::Stretch));
  p.args.push_back(f.flag("clip") ? RectArg(f, p, "clip") : Dword(0));
  return p;
}

// StretchDIBitsDispatch (slot 42): the destination and its extent, the source extent in the
// DIB, its bits and bitmap information, a colour translation (8 bits), the raster operation, a
// drawing mode and a clip rectangle.
CallPlan StretchDIBits(Fields& f, const Context& c) {
  CallPlan p = Plan(42);
  p.args.push_back(SurfaceArg(f, p, c, "dest", false, &p.dest));
  p.args.push_back(Word(f.flag("usage.any") ? f.u16("usage") : 0));
  Extent(f, p, "dest");
  Extent(f, p, "src");
  p.args.push_back(BitsArg(f, p, "bits"));
  p.args.push_back(BitmapInfoArg(f, p, "info"));
  p.args.push_back(SeededWords(f, p, "translate", 256, false));
  p.args.push_back(Dword(Rop3(f)));
  p.args.push_back(Dword(0));
  p.args.push_back(DrawModeArg(f, p, DrawModeKind::Stretch));
  p.args.push_back(f.flag("clip") ? RectArg(f, p, "clip") : Dword(0));
  return p;
}

}  // namespace

int16_t Coordinate(Fields& f, const char* name) {
  if (f.pick(Name(name, "any").c_str(), 8) == 0) return f.s16(Name(name, "value").c_str());
  return int16_t(f.range(name, -64, 447));
}

Placement DecodePlacement(Fields& f, const char* name) {
  Placement p;
  if (f.pick(Name(name, "placed").c_str(), 4) != 0) return p;  // a block of its own
  p.kind = Placement::Kind(f.pick(Name(name, "placement").c_str(), Placement::kKinds));
  switch (p.kind) {
    case Placement::AtLimit:
    case Placement::ReadOnly:
      p.at = f.u16(Name(name, "at").c_str());
      p.cut = uint32_t(f.range(Name(name, "cut").c_str(), 0, 16));
      break;
    case Placement::Wide: p.cut = uint32_t(f.range(Name(name, "cut").c_str(), 0, 64)); break;
    case Placement::Flat:
    case Placement::Scratch: p.at = f.u16(Name(name, "at").c_str()); break;
    case Placement::Wild: p.at = f.u32(Name(name, "bits").c_str()); break;
    default: break;
  }
  return p;
}

std::vector<Edit> DecodeEdits(Fields& f, const char* name, uint32_t span, uint32_t max) {
  std::vector<Edit> v(f.range(Name(name, "edits").c_str(), 0, int32_t(max)));
  for (Edit& e : v) {
    e.offset = uint32_t(f.range(Name(name, "edit.at").c_str(), 0, int32_t(span - 1)));
    static constexpr uint8_t kSizes[] = {1, 2, 4};
    e.size = kSizes[f.pick(Name(name, "edit.size").c_str(), 3)];
    e.value = f.u32(Name(name, "edit.value").c_str());
  }
  return v;
}

Arg SurfaceArg(Fields& f, CallPlan& p, const Context& c, const char* role, bool writable, int* pool_index) {
  const int i = int(f.pick(Name(role, "pool").c_str(), c.pool));
  if (pool_index) *pool_index = i;
  const uint32_t form = f.pick(Name(role, "form").c_str(), 8);
  if (form < 6) return {Arg::PoolFar, uint32_t(i), 0};  // the header as the host keeps it
  if (form == 7 && f.flag(Name(role, "none").c_str())) {
    if (pool_index) *pool_index = -1;
    return NoRecord(f, role);
  }
  // A copy of the header, its fields changed, or placed near its selector's limit.
  Record r;
  r.bytes = [i](Board& b) {
    const PoolSurface& s = b.pool()[size_t(i)];
    std::vector<uint8_t> v(s.header_size);
    if (s.header_size) b.mem().read_block(s.header_linear, v.data(), v.size());
    return v;
  };
  if (form == 6) r.edits = DecodeEdits(f, role, 0x30, 4);
  r.where = DecodePlacement(f, role);
  r.writable = writable;
  return Far(p.add(std::move(r)));
}

Arg BrushArg(Fields& f, CallPlan& p, const Context& c) {
  if (f.pick("brush.form", 8) == 0) return NoRecord(f, "brush");
  const uint32_t px = c.bits == 8 ? 1 : c.bits == 16 ? 2 : 4;
  std::vector<uint8_t> v(pb::size(px));
  v[pb::kFlags] = uint8_t(f.u8("brush.flags"));
  Put16(v, pb::kStyle, uint32_t(f.range("brush.style", 0, 10)));
  Put32(v, pb::kFgColor, f.u32("brush.fg"));
  Put32(v, pb::kBgColor, f.u32("brush.bg"));
  for (uint32_t r = 0; r < 8; ++r) v[pb::kMonoRows + r * pb::kRowStride] = uint8_t(f.u8("brush.mono"));
  for (uint32_t r = 0; r < 8; ++r) v[pb::kMaskRows + r * pb::kRowStride] = uint8_t(f.u8("brush.mask"));
  // The colour pattern: one colour, or pixels from a seed.
  const uint32_t first = f.u32("brush.colour");
  uint32_t seed = f.flag("brush.patterned") ? f.u32("brush.seed") : 0;
  for (uint32_t i = 0; i < 64; ++i) {
    const uint32_t colour = seed ? (seed = seed * 1664525u + 1013904223u) >> 4 : first;
    for (uint32_t k = 0; k < px; ++k) v[pb::kColourPattern + i * px + k] = uint8_t((i ? colour : first) >> (8 * k));
  }
  if (px == 1) {
    v[pb::kDitherColor] = uint8_t(f.u8("brush.dither"));
    v[pb::kPrivate] = uint8_t(f.u8("brush.private"));
  }
  // Writable: a monochrome pattern takes the drawing mode's colours into the brush.
  return Far(p.add(Bytes(v, DecodePlacement(f, "brush"), true)));
}

Arg DrawModeArg(Fields& f, CallPlan& p, DrawModeKind kind) {
  if (f.pick("drawmode.form", 16) == 0) return NoRecord(f, "drawmode");
  const bool text = kind == DrawModeKind::Text;
  std::vector<uint8_t> v(kind == DrawModeKind::Stretch ? kz::core::drawmode::kStretchSize : text ? 0x18 : 0x0C);
  Put16(v, kz::core::drawmode::kRop2, uint32_t(f.range("drawmode.rop2", 0, 17)));
  static constexpr uint16_t kModes[] = {1, 2, 1 | 4, 2 | 4, 1 | 8, 2 | 8, 1 | 4 | 8, 3, 4, 5};
  Put16(v, kz::core::drawmode::kBkMode,
        f.flag("drawmode.mode.any") ? f.u16("drawmode.mode") : kModes[f.pick("drawmode.mode.known", std::size(kModes))]);
  Put32(v, kz::core::drawmode::kBkColor, f.u32("drawmode.bk"));
  Put32(v, kz::core::drawmode::kTextColor, f.u32("drawmode.text"));
  if (text) Put16(v, 0x16, uint16_t(f.range("drawmode.extra", -8, 8)));
  if (kind == DrawModeKind::Stretch) Put16(v, kz::core::drawmode::kStretchBltMode, uint32_t(f.range("drawmode.stretch", 0, 4)));
  return Far(p.add(Bytes(v, DecodePlacement(f, "drawmode"))));
}

Arg SpanListArg(Fields& f, CallPlan& p) {
  std::vector<uint8_t> v;
  auto word = [&](int32_t x) { v.push_back(uint8_t(x)), v.push_back(uint8_t(x >> 8)); };
  for (const char* n : {"spans.left", "spans.top", "spans.right", "spans.bottom"}) word(Coordinate(f, n));
  const uint32_t runs = uint32_t(f.range("spans.runs", 0, 4));
  for (uint32_t r = 0; r < runs; ++r) {
    word(Coordinate(f, "spans.y"));
    const uint32_t n = uint32_t(f.range("spans.n", 0, 12));
    word(f.flag("spans.n.any") ? f.s16("spans.n.value") : int16_t(n));
    for (uint32_t i = 0; i < n; ++i) word(Coordinate(f, "spans.x0")), word(Coordinate(f, "spans.x1"));
  }
  if (!f.flag("spans.open")) word(0x8000);
  // Output builds its lists in the scratch buffer; a list may also lie in a block or nowhere.
  Placement where;
  switch (f.pick("spans.where", 4)) {
    case 0: where = {Placement::Scratch, 0x5388, 0}; break;
    case 1: where = {Placement::Scratch, f.u16("spans.at"), 0}; break;
    case 2: where = {Placement::Block, 0, 0}; break;
    default: where = {Placement::Wild, f.u32("spans.bits"), 0}; break;
  }
  return {Arg::Flat, uint32_t(p.add(Bytes(v, where))), 0};
}

Arg RectArg(Fields& f, CallPlan& p, const char* name) {
  std::vector<uint8_t> v(8);
  for (uint32_t i = 0; i < 4; ++i) Put16(v, 2 * i, uint16_t(Coordinate(f, name)));
  return Far(p.add(Bytes(v, DecodePlacement(f, name))));
}

Arg GlyphSetArg(Fields& f, CallPlan& p) {
  sim::GlyphSetContents contents;
  contents.flags = f.flag("set.flags.any") ? uint16_t(f.u16("set.flags")) : uint16_t(0x0002 | (f.flag("set.wide") ? 0x0080 : 0));
  contents.key = f.flag("set.key.zero") ? 0 : 1 + f.u8("set.key");
  contents.height = uint16_t(f.range("set.height", 0, 20));
  const uint32_t n = uint32_t(f.range("set.glyphs", 0, 12));
  for (uint32_t i = 0; i < n; ++i) {
    sim::HostGlyph g;
    g.width = f.range("glyph.width", 0, 40);
    g.height = f.range("glyph.height", 0, 20);
    g.x_offset = f.range("glyph.x", -8, 8);
    g.y_offset = f.range("glyph.y", -4, 20);
    g.advance = f.range("glyph.advance", -4, 40);
    uint32_t seed = f.u16("glyph.seed") + 1;
    for (int k = 0; k < g.width * g.height; ++k) g.pixels.push_back(uint8_t(((seed = seed * 1103515245u + 12345u) >> 16) & 1));
    contents.glyphs.push_back(std::move(g));
  }
  Record r;
  r.bytes = [contents](Board& b) {
    const sim::HostGlyphSet s = sim::make_glyph_set(b.rig().host, contents);
    std::vector<uint8_t> v(s.size);
    if (s.handle) {
      b.mem().read_block(s.linear, v.data(), v.size());
      b.rig().host.heap().free_block(s.handle);
    }
    return v;
  };
  r.edits = DecodeEdits(f, "set", 0x40, 3);
  r.where = DecodePlacement(f, "set");
  return Far(p.add(std::move(r)));
}

Arg BitmapInfoArg(Fields& f, CallPlan& p, const char* name) {
  // A BITMAPINFOHEADER and up to 256 colours after it.
  auto field = [name](const char* what) { return Name(name, what); };
  std::vector<uint8_t> v(40 + 4 * uint32_t(f.range(field("colours").c_str(), 0, 256)));
  Put32(v, 0, f.flag(field("size.any").c_str()) ? f.u32(field("size").c_str()) : 40);
  Put32(v, 4, uint32_t(int32_t(Coordinate(f, field("width").c_str()))));
  Put32(v, 8, uint32_t(int32_t(Coordinate(f, field("height").c_str()))));
  Put16(v, 12, f.flag(field("planes.any").c_str()) ? f.u16(field("planes").c_str()) : 1);
  static constexpr uint16_t kCounts[] = {1, 4, 8, 16, 24, 32, 0, 2};
  p.dib_bits = kCounts[f.pick(field("bits").c_str(), std::size(kCounts))];
  Put16(v, 14, uint16_t(p.dib_bits));
  Put32(v, 16, uint32_t(f.range(field("compression").c_str(), 0, 4)));
  Put32(v, 20, f.u16(field("image").c_str()));
  Put32(v, 32, uint32_t(f.range(field("used").c_str(), 0, 300)));
  uint32_t seed = f.u16(field("seed").c_str()) + 1;
  for (size_t i = 40; i < v.size(); ++i) v[i] = uint8_t((seed = seed * 1103515245u + 12345u) >> 16);
  return Far(p.add(Bytes(v, DecodePlacement(f, name))));
}

Arg BitsArg(Fields& f, CallPlan& p, const char* name) {
  // A block of bits, of pixels from a seed.
  std::vector<uint8_t> v(f.flag(Name(name, "large").c_str()) ? uint32_t(f.range(Name(name, "size").c_str(), 0, 0x10000))
                                                             : uint32_t(f.range(Name(name, "size.small").c_str(), 0, 512)));
  uint32_t seed = f.u16(Name(name, "seed").c_str()) + 1;
  for (uint8_t& b : v) b = uint8_t((seed = seed * 1664525u + 1013904223u) >> 24);
  return Far(p.add(Bytes(v, DecodePlacement(f, name), true)));
}

Arg FrameArg(Fields& f, CallPlan& p, const Context& c) {
  switch (f.pick("arg", 14)) {
    case 0:
    case 1: {
      int s = -1;
      const Arg a = SurfaceArg(f, p, c, "arg.surface", true, &s);
      if (p.dest < 0) p.dest = s;
      return a;
    }
    case 2: return BrushArg(f, p, c);
    case 3: return DrawModeArg(f, p, f.flag("arg.text") ? DrawModeKind::Text : DrawModeKind::Plain);
    case 4: return RectArg(f, p, "arg.rect");
    case 5: return SpanListArg(f, p);
    case 6: return BitmapInfoArg(f, p, "arg.info");
    case 7: return BitsArg(f, p, "arg.bits");
    case 8: {
      const std::string s = f.text("arg.bytes", 96);
      return Far(p.add(Bytes(std::vector<uint8_t>(s.begin(), s.end()), DecodePlacement(f, "arg.bytes"), true)));
    }
    case 9:
    case 10: return Word(uint16_t(Coordinate(f, "arg.coordinate")));
    case 11: return Word(f.u16("arg.word"));
    case 12: return Dword(f.u32("arg.dword"));
    default: return NoRecord(f, "arg");
  }
}

CallPlan AnyRow(Fields& f, const Context& c) {
  const int slot = int(f.pick("row", 48));
  const int own = EntryIndex(("slot" + std::to_string(slot)).c_str());
  if (own >= 0 && (Entries()[size_t(own)].generations & (1u << c.generation))) return Entries()[size_t(own)].decode(f, c);
  CallPlan p;
  const kz::core::SlotRow* row = c.map ? &(*c.map)[size_t(slot)] : nullptr;
  // An empty row, and row 46 itself (the way in of every other row), are no calls.
  if (!row || row->kind == kz::core::RowKind::Empty || row->routine == kz::core::RowRoutine::PrivateStackCall) {
    p.name = "row " + std::to_string(slot) + " (none)";
    p.kind = CallKind::Idle;
    return p;
  }
  p.name = "slot " + std::to_string(slot) + " " + row->name;
  p.kind = row->kind == kz::core::RowKind::Near ? CallKind::Near : CallKind::Row46;
  p.slot = slot;
  const uint32_t n = uint32_t(f.range("frame.args", 0, 16));
  for (uint32_t i = 0; i < n; ++i) p.args.push_back(FrameArg(f, p, c));
  // Padded above to 64 bytes, so that a routine that reads more arguments than the frame has
  // reads the host's zeros, not past its stack.
  uint32_t bytes = 0;
  for (const Arg& a : p.args) bytes += a.kind == Arg::Word ? 2 : 4;
  if (bytes < 64) p.args.insert(p.args.begin(), (64 - bytes) / 2, Word(0));
  // Records the slot may write are not held unchanged, since a frame of pieces may name any of
  // them as its destination; the two boards are still compared on all of them.
  return p;
}

const std::vector<Entry>& Entries() {
  static const std::vector<Entry> kEntries = {
      {"compare", ~0u, Compare},
      {"idle", ~0u, Idle},
      {"refuse", ~0u, Refuse},
      {"slot1", ~0u, Setup},
      {"slot2", ~0u, Reset},
      {"export4", ~0u, Export4},
      {"slot4", 1 << 1, BitBltSlot<4>},
      {"slot5", 1 << 1, BitBltSlot<5>},
      {"slot6", 1 << 1, BitBltSlot<6>},
      {"slot7", 1 << 1, BitBltSlot<7>},
      {"slot8", ~0u, BitBltSlot<8>},
      {"slot9", 1 << 1, BitBltSlot<9>},
      {"slot10", 1 << 1, BitBltSlot<10>},
      {"slot11", 1 << 1, BitBltSlot<11>},
      {"slot12", 1 << 1, BitBltSlot<12>},
      {"slot32", 1 << 1, BitBltSlot<32>},
      {"slot47", 1 << 1, BitBltSlot<47>},
      {"slot33", ~0u, Output},
      {"slot14", 1 << 1, Text},
      {"slot13", 1 << 1, GlyphCache},
      {"slot16", ~0u, HeapInit},
      {"slot17", ~0u, EvictAll},
      {"slot18", ~0u, PlaceOrFree<18>},
      {"slot19", ~0u, PlaceOrFree<19>},
      {"slot20", ~0u, Notify},
      {"row", ~0u, AnyRow},
      {"slot3", ~0u, Palette},
      {"slot21", ~0u, Gamma},
      {"slot22", 1 << 2, RawAlloc},
      {"slot23", 1 << 2, RawFree},
      {"slot45", ~0u, UpdateColors},
      {"slot36", ~0u, SetDIBits},
      {"slot40", ~0u, StretchBlt},
      {"slot42", ~0u, StretchDIBits},
  };
  return kEntries;
}

int EntryIndex(const char* name) {
  const std::vector<Entry>& e = Entries();
  for (size_t i = 0; i < e.size(); ++i)
    if (std::strcmp(e[i].name, name) == 0) return int(i);
  return -1;
}

CallPlan DecodeCall(Fields& f, const Context& c, const Entry** entry) {
  const std::vector<Entry>& e = Entries();
  const uint32_t op = f.u8("op");
  const Entry& chosen = e[op < e.size() ? op : op % e.size()];
  if (entry) *entry = &chosen;
  return chosen.decode(f, c);
}

}  // namespace kz::fuzz::core
