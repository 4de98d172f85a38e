// The kinds of values that parameters take: numbers, the platform's names of codes, colours, and
// the names of what the script made. `kzrun --reference` lists them with their help.
#include <filesystem>
#include <string>

#include "cores/common/slot_map.h"
#include "sim/runner/colour.h"
#include "sim/runner/command.h"
#include "sim/runner/plan.h"
#include "sim/runner/value_kinds.h"

namespace kz::runner {

namespace {

// Turns the text of script parameters into 64-bit values and says why a text is refused.
// value_kinds() pairs each kind's name and help with a parser, a check against the plan or both,
// and the parsers rest on shared helpers, with ranged() under the bounded numbers. A parser
// answers empty for a refused text, while a plan check answers empty for an accepted one and
// otherwise gives the message. Point, span, span-record and core have no single value to give, so
// they answer 0 for a good text; parse_numbers and parse_span_record give the numbers themselves.
struct NamedValue {
  const char* name;
  int64_t value;
};

// The platform's ternary raster operations by their names.
constexpr NamedValue kRop3Names[] = {
    {"BLACKNESS", 0x00},   {"NOTSRCERASE", 0x11}, {"NOTSRCCOPY", 0x33}, {"SRCERASE", 0x44},
    {"DSTINVERT", 0x55},   {"PATINVERT", 0x5A},   {"SRCINVERT", 0x66},  {"SRCAND", 0x88},
    {"MERGEPAINT", 0xBB},  {"MERGECOPY", 0xC0},   {"SRCCOPY", 0xCC},    {"SRCPAINT", 0xEE},
    {"PATCOPY", 0xF0},     {"PATPAINT", 0xFB},    {"WHITENESS", 0xFF},
};

// Brush styles of the platform's logical brushes, which the physical brush keeps.
constexpr NamedValue kBrushStyleNames[] = {
    {"BS_SOLID", 0},       {"BS_HOLLOW", 1},       {"BS_NULL", 1},          {"BS_HATCHED", 2},
    {"BS_PATTERN", 3},     {"BS_INDEXED", 4},      {"BS_DIBPATTERN", 5},    {"BS_DIBPATTERNPT", 6},
    {"BS_PATTERN8X8", 7},  {"BS_DIBPATTERN8X8", 8},
};

// Background modes of the DRAWMODE; the low byte's bit 2 asks for a transparent blit.
constexpr NamedValue kBkModeNames[] = {
    {"TRANSPARENT", 1}, {"OPAQUE", 2}, {"TRANSPARENT+BLT", 5}, {"OPAQUE+BLT", 6},
};

// These codes start at 1, so the rop2 kind ranges over 1 to 16 and a plain 0 is refused.
constexpr NamedValue kRop2Names[] = {
    {"R2_BLACK", 1},   {"R2_NOTMERGEPEN", 2}, {"R2_MASKNOTPEN", 3}, {"R2_NOTCOPYPEN", 4},
    {"R2_MASKPENNOT", 5}, {"R2_NOT", 6},      {"R2_XORPEN", 7},     {"R2_NOTMASKPEN", 8},
    {"R2_MASKPEN", 9}, {"R2_NOTXORPEN", 10},  {"R2_NOP", 11},       {"R2_MERGENOTPEN", 12},
    {"R2_COPYPEN", 13}, {"R2_MERGEPENNOT", 14}, {"R2_MERGEPEN", 15}, {"R2_WHITE", 16},
};

constexpr NamedValue kPenStyleNames[] = {
    {"PS_SOLID", 0},      {"PS_DASH", 1}, {"PS_DOT", 2},         {"PS_DASHDOT", 3},
    {"PS_DASHDOTDOT", 4}, {"PS_NULL", 5}, {"PS_INSIDEFRAME", 6},
};

// Read through named(), so only the words are taken: the text "1" is refused although winding has
// the value 1.
constexpr NamedValue kFillRuleNames[] = {{"alternate", 0}, {"winding", 1}};

constexpr NamedValue kLayoutNames[] = {
    {"bitmap", 0}, {"dib", 1}, {"dib-bottom", 2},
};

constexpr NamedValue kPolicyNames[] = {
    {"generous", 0}, {"stingy", 1}, {"random", 2},
};
constexpr NamedValue kDrawingNames[] = {
    {"eager", 0}, {"lazy", 1}, {"random", 2},
};

// The names are tried first, by exact and case-sensitive comparison, and a name's value is not
// held against lo..hi. SRCCOPY gives 0xCC from the table, while 0xCC written as a number goes
// through ranged(). N is deduced from the table, so a row can be added without changing a count.
template <size_t N>
std::optional<int64_t> named_or_ranged(const std::string& s, const NamedValue (&names)[N], int64_t lo,
                                       int64_t hi) {
  for (const auto& n : names)
    if (s == n.name) return n.value;
  return ranged(s, lo, hi);
}

// Like named_or_ranged but without the fallback to numbers, for kinds whose codes are internal to
// the runner.
template <size_t N>
std::optional<int64_t> named(const std::string& s, const NamedValue (&names)[N]) {
  for (const auto& n : names)
    if (s == n.name) return n.value;
  return std::nullopt;
}

// parse_slot and why_not_slot both walk these maps in this order and read 48 rows of each.
const core::SlotMap* const kSlotMaps[] = {&core::kGen1SlotMap, &core::kGen1Depth8SlotMap, &core::kGen2SlotMap};

// A slot by number, or by the name of the one row that carries it.
std::optional<int64_t> parse_slot(const std::string& s) {
  // A number from 0 to 47 wins before any name is looked up. A number outside that range falls
  // through and is compared with the names like any other text.
  if (auto v = ranged(s, 0, 47)) return v;
  std::optional<int64_t> found;
  for (const core::SlotMap* map : kSlotMaps) {
    int hits = 0;
    // Holds the last matching row, which is used only when hits is 1 and the row is therefore the
    // only one.
    int slot = -1;
    for (int i = 0; i < 48; ++i)
      if (s == (*map)[i].name) ++hits, slot = i;
    if (hits > 1) return std::nullopt;  // a stub that several rows share: give the number
    // No hit in a map is no error: a name may belong to one of the maps alone.
    if (hits == 1) {
      // The maps must agree. A name at row 5 of one map and row 9 of another has no single slot
      // and is refused; the same row in both is accepted.
      if (found && *found != slot) return std::nullopt;
      found = slot;
    }
  }
  return found;
}

// A name that several slots carry: which ones, so that the script can give the number.
std::optional<std::string> why_not_slot(const std::string& s) {
  for (const core::SlotMap* map : kSlotMaps) {
    // Started afresh for each map, so the message lists the rows of a single map, the first in
    // which the name occurs more than once.
    std::string slots;
    int hits = 0;
    // The count before the increment decides the separator: rows 3 and 7 give "3, 7", with no
    // comma in front.
    for (int i = 0; i < 48; ++i)
      if (s == (*map)[i].name) slots += (hits++ ? ", " : "") + std::to_string(i);
    if (hits > 1)
      return s + " is the routine of several slots (" + slots + " in the first generation's map): give the slot's number";
  }
  return std::nullopt;
}

// Packs the digits with the first one highest, so row 0 ends up in the top byte and row 7 in the
// lowest. There is no 0x prefix: it would count towards the 16 characters, and the x is no hex
// digit.
std::optional<int64_t> parse_rows(const std::string& s) {
  // Sixteen digits of 4 bits fill the 64 bits exactly, so the shifts below never push a digit out.
  if (s.size() != 16) return std::nullopt;
  uint64_t v = 0;
  for (char c : s) {
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return std::nullopt;
    v = v << 4 | uint64_t(d);
  }
  // Keeps the bit pattern, so the value is negative when row 0 has its leftmost digit at 8 or
  // above. Whoever takes the rows apart should shift it as unsigned.
  return int64_t(v);
}

// Gives the reason for a refusal, or empty when the path will do. Nothing is created or opened
// here, and a file that already exists is accepted.
std::optional<std::string> folder_exists(const std::string& file) {
  const std::filesystem::path p(file);
  if (std::filesystem::is_directory(p)) return "'" + file + "' is a folder, not a file";
  const std::filesystem::path dir = p.parent_path();
  // A bare file name has an empty parent path, meaning the current folder. is_directory is false
  // for an empty path, so without the first test "out.txt" would be refused.
  if (!dir.empty() && !std::filesystem::is_directory(dir))
    return "the folder of '" + file + "' does not exist";
  return std::nullopt;
}

}  // namespace

// Both ends are inclusive. Text that is no number and a number out of range give the same empty
// answer.
std::optional<int64_t> ranged(const std::string& s, int64_t lo, int64_t hi) {
  auto v = parse_number(s);
  if (!v || *v < lo || *v > hi) return std::nullopt;
  return v;
}

// Cuts the text at its commas and checks the count at the end. With n = 2, "3,-4" is accepted;
// with n = -2, two or four numbers are accepted, but one or three are refused.
std::optional<std::vector<int16_t>> parse_numbers(const std::string& s, int n) {
  std::vector<int16_t> out;
  size_t at = 0;
  // The body runs at least once, so an empty text reaches ranged() as one empty piece and does not
  // become an empty list.
  for (;;) {
    const size_t comma = s.find(',', at);
    // substr takes a length, hence comma - at, and npos takes the rest. The signed range makes the
    // cast below lossless; it also refuses 0xFFFF, which has to be written as -1.
    const auto v = ranged(s.substr(at, comma == std::string::npos ? std::string::npos : comma - at), -0x8000, 0x7FFF);
    if (!v) return std::nullopt;
    out.push_back(int16_t(*v));
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  if (n >= 0 ? int(out.size()) != n : (out.size() < size_t(-n) || out.size() % 2)) return std::nullopt;
  return out;
}

// Lays the record out as count, Y, 0, the X values, and the count again. "5:10,20,30,40" becomes
// 4, 5, 0, 10, 20, 30, 40, 4: the count is of X values, not of spans.
std::optional<std::vector<int16_t>> parse_span_record(const std::string& s) {
  const size_t colon = s.find(':');
  if (colon == std::string::npos) return std::nullopt;
  const auto y = parse_numbers(s.substr(0, colon), 1);
  const auto xs = parse_numbers(s.substr(colon + 1), -2);
  // The count is stored in a signed word, so it must not pass 0x7FFF before the cast below.
  if (!y || !xs || xs->size() > 0x7FFF) return std::nullopt;
  const int16_t n = int16_t(xs->size());
  std::vector<int16_t> w{n, (*y)[0], 0};
  w.insert(w.end(), xs->begin(), xs->end());
  w.push_back(n);
  return w;
}

// w:VALUE pushes a 16-bit argument, d:VALUE a 32-bit one, p:SEL:OFF a 16:16 pointer.
std::optional<FrameArg> parse_frame_arg(const std::string& s) {
  // The length is tested first, so s[1] exists and at least one character follows the colon.
  if (s.size() < 3 || s[1] != ':') return std::nullopt;
  const std::string v = s.substr(2);
  if (s[0] == 'w') {
    // Takes a word in signed or unsigned writing: w:-1 and w:0xFFFF give the same argument,
    // because the mask below drops the sign bits above bit 15.
    auto n = ranged(v, -32768, 0xFFFF);
    if (!n) return std::nullopt;
    return FrameArg{false, uint32_t(*n) & 0xFFFF};
  }
  if (s[0] == 'd') {
    // The ll suffix matters: 0x80000000 alone is an unsigned 32-bit constant, and negating it
    // gives +2147483648, a lower bound that would refuse negative and small numbers.
    auto n = ranged(v, -0x80000000ll, 0xFFFFFFFFll);
    if (!n) return std::nullopt;
    return FrameArg{true, uint32_t(*n)};
  }
  if (s[0] == 'p') {
    // v no longer has the leading "p:", so this colon is the one between selector and offset.
    const size_t c = v.find(':');
    if (c == std::string::npos) return std::nullopt;
    auto sel = ranged(v.substr(0, c), 0, 0xFFFF), off = ranged(v.substr(c + 1), 0, 0xFFFF);
    if (!sel || !off) return std::nullopt;
    // The selector goes into the high word: p:0x1234:0x10 gives 0x12340010, pushed as one dword.
    return FrameArg{true, uint32_t(*sel) << 16 | uint32_t(*off)};
  }
  return std::nullopt;
}

// Packs left into bits 0-15, then top, right and bottom above it: "1,2,3,4" gives
// 0x0004000300020001. The order of the edges is not checked, so an empty or inverted rectangle
// passes.
std::optional<int64_t> parse_rect(const std::string& s) {
  uint64_t packed = 0;
  size_t start = 0;
  for (int i = 0; i < 4; ++i) {
    // The first three numbers must end at a comma; the fourth takes all the remaining text.
    const size_t end = i < 3 ? s.find(',', start) : s.size();
    if (end == std::string::npos) return std::nullopt;
    auto v = ranged(s.substr(start, end - start), -0x8000, 0x7FFF);
    if (!v) return std::nullopt;
    // The cast to uint16_t comes before the widening, since a negative edge would otherwise be
    // sign-extended and set the bits of the fields above it.
    packed |= uint64_t(uint16_t(*v)) << (16 * i);
    start = end + 1;
  }
  return int64_t(packed);
}

// The inverse of parse_rect, and it must keep the same field order. The casts to int16_t restore
// the sign: a field of 0xFFFF comes back as -1.
Rect16 unpack_rect(int64_t v) {
  const uint64_t u = uint64_t(v);
  return {int16_t(u), int16_t(u >> 16), int16_t(u >> 32), int16_t(u >> 48)};
}

// Only a slash marks a path: "a.fon" is looked up in the fonts folder, "./a.fon" in the current
// one.
std::string font_path(const std::string& file) {
  if (file.find('/') != std::string::npos) return file;
  return std::string(KZ_DEFAULT_FONTS_DIR) + "/" + file;
}

// Builds a new list on each call. A null parser means that the text itself is the parameter; the
// entries that have one and name things made by the script then ask the plan.
std::vector<ValueKind> value_kinds() {
  return {
      {"number", "a number (decimal, or hexadecimal with 0x)",
       [](const std::string& s) { return ranged(s, -0xFFFFFFFFll, 0xFFFFFFFFll); }},
      {"text", "text", nullptr},
      {"slot", "a slot number 0-47 or the name of the operation that one slot carries (EngineSetup, SwBitBltSrc, ...)",
       parse_slot, nullptr, why_not_slot},
      {"function", "an export function number 0-0xFFFF",
       [](const std::string& s) { return ranged(s, 0, 0xFFFF); }},
      {"rop3", "a ROP3 code 0-255 or its name (SRCCOPY, PATINVERT, ...)",
       [](const std::string& s) { return named_or_ranged(s, kRop3Names, 0, 255); }},
      {"rop2", "a ROP2 code 1-16 or its name (R2_COPYPEN, R2_XORPEN, ...)",
       [](const std::string& s) { return named_or_ranged(s, kRop2Names, 1, 16); }},
      {"brush-style", "a brush style 0-0xFFFF or its name (BS_SOLID, BS_HOLLOW, BS_HATCHED, BS_PATTERN, ...)",
       [](const std::string& s) { return named_or_ranged(s, kBrushStyleNames, 0, 0xFFFF); }},
      {"bkmode", "a bkMode word 0-0xFFFF or TRANSPARENT, OPAQUE, TRANSPARENT+BLT, OPAQUE+BLT",
       [](const std::string& s) { return named_or_ranged(s, kBkModeNames, 0, 0xFFFF); }},
      {"pen-style", "a pen style 0-0xFFFF or its name (PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT, "
                    "PS_NULL, PS_INSIDEFRAME)",
       [](const std::string& s) { return named_or_ranged(s, kPenStyleNames, 0, 0xFFFF); }},
      {"fill-rule", "a polygon's fill rule: alternate or winding",
       [](const std::string& s) { return named(s, kFillRuleNames); }},
      {"point", "a point X,Y (signed 16 bits each)",
       [](const std::string& s) -> std::optional<int64_t> {
         if (!parse_numbers(s, 2)) return std::nullopt;
         return 0;
       }},
      {"span", "a span X0,X1 of one line, X0 drawn and X1 not (signed 16 bits each)",
       [](const std::string& s) -> std::optional<int64_t> {
         // The order of the ends is not checked, so "9,3" passes here.
         if (!parse_numbers(s, 2)) return std::nullopt;
         return 0;
       }},
      {"span-record", "a line of spans Y:X0,X1[,X0,X1...] (signed 16 bits each)",
       [](const std::string& s) -> std::optional<int64_t> {
         if (!parse_span_record(s)) return std::nullopt;
         return 0;
       }},
      {"policy", "a free-space policy: generous, stingy or random",
       [](const std::string& s) { return named(s, kPolicyNames); }},
      {"drawing", "a drawing policy: eager, lazy or random",
       [](const std::string& s) { return named(s, kDrawingNames); }},
      {"layout", "a memory bitmap's layout: bitmap (a GDI BITMAP), dib or dib-bottom (DIB-engine surfaces)",
       [](const std::string& s) { return named(s, kLayoutNames); }},
      {"bpp", "bits per pixel of a memory bitmap: 1, 8, 16 or 32",
       [](const std::string& s) -> std::optional<int64_t> {
         // The depths are a set and not a range, so 24 has to be refused by listing the four that
         // are accepted.
         auto v = parse_number(s);
         if (v && (*v == 1 || *v == 8 || *v == 16 || *v == 32)) return v;
         return std::nullopt;
       }},
      {"rows", "eight monochrome rows as exactly 16 hex digits, row 0 first (FF00FF00FF00FF00)", parse_rows},
      {"colour",
       "a colour: rgb(R,G,B) with R, G, B from 0 to 255, converted for the core's depth, or a raw pixel "
       "value of the core's depth (0x7C00: 5-5-5 red at 16 bits)",
       parse_colour},
      {"pixel",
       "a colour for the bitmap the call draws on: rgb(R,G,B), converted for the bitmap's depth, or a "
       "raw pixel value of that depth",
       parse_colour},
      {"core", "a core: gen1/kz16, gen1/kz32, gen1/kz8, gen2/kz16, gen2/kz32, gen2/kz8",
       [](const std::string& s) -> std::optional<int64_t> {
         if (!find_core(s)) return std::nullopt;
         return 0;
       }},
      {"frame-arg", "a frame argument: w:VALUE (16 bits), d:VALUE (32 bits) or p:SEL:OFF (16:16)",
       [](const std::string& s) -> std::optional<int64_t> {
         auto a = parse_frame_arg(s);
         if (!a) return std::nullopt;
         // The value alone does not tell the width: w:5 and d:5 both give 5. The dword flag comes
         // only from parse_frame_arg.
         return a->value;
       }},
      {"bitmap", "screen, or the name of a memory bitmap or device bitmap made by an earlier line", nullptr,
       [](const Plan& p, const std::string& s) -> std::optional<std::string> {
         if (p.bitmap(s)) return std::nullopt;
         return "no bitmap '" + s + "' is made before this line";
       }},
      {"memory-bitmap", "the name of a memory bitmap made by an earlier memory-bitmap line", nullptr,
       [](const Plan& p, const std::string& s) -> std::optional<std::string> {
         auto b = p.bitmap(s);
         if (b && b->kind == PlannedBitmap::Memory) return std::nullopt;
         // Tells a name of the wrong kind from a name the plan does not know.
         return b ? "'" + s + "' is not a memory bitmap" : "no memory bitmap '" + s + "' is made before this line";
       }},
      {"device-bitmap", "the name of a device bitmap made by an earlier device-bitmap line", nullptr,
       [](const Plan& p, const std::string& s) -> std::optional<std::string> {
         auto b = p.bitmap(s);
         if (b && b->kind == PlannedBitmap::Device) return std::nullopt;
         return b ? "'" + s + "' is not a device bitmap" : "no device bitmap '" + s + "' is made before this line";
       }},
      {"brush", "the name of a brush made by an earlier brush line", nullptr,
       [](const Plan& p, const std::string& s) -> std::optional<std::string> {
         if (p.has_brush(s)) return std::nullopt;
         return "no brush '" + s + "' is made before this line";
       }},
      {"dib", "the name of a DIB loaded by an earlier dib line", nullptr,
       [](const Plan& p, const std::string& s) -> std::optional<std::string> {
         if (p.has_dib(s)) return std::nullopt;
         return "no DIB '" + s + "' is loaded before this line";
       }},
      {"pen", "the name of a pen made by an earlier pen line", nullptr,
       [](const Plan& p, const std::string& s) -> std::optional<std::string> {
         if (p.has_pen(s)) return std::nullopt;
         return "no pen '" + s + "' is made before this line";
       }},
      {"rect", "a rectangle left,top,right,bottom (signed 16 bits each; right and bottom exclusive)",
       parse_rect},
      {"font", "the name of a font or glyph set made by an earlier font or glyph-set line", nullptr,
       [](const Plan& p, const std::string& s) -> std::optional<std::string> {
         // Only presence is asked for, so raster fonts and glyph sets both pass; the next two
         // kinds also compare the font's kind.
         if (p.font(s)) return std::nullopt;
         return "no font '" + s + "' is made before this line";
       }},
      {"raster-font", "the name of a font made by an earlier font line", nullptr,
       [](const Plan& p, const std::string& s) -> std::optional<std::string> {
         auto f = p.font(s);
         if (f && *f == Plan::FontKind::Raster) return std::nullopt;
         return f ? "'" + s + "' is a glyph set, not a font" : "no font '" + s + "' is made before this line";
       }},
      {"glyph-set", "the name of a glyph set made by an earlier glyph-set line", nullptr,
       [](const Plan& p, const std::string& s) -> std::optional<std::string> {
         auto f = p.font(s);
         if (f && *f == Plan::FontKind::GlyphSet) return std::nullopt;
         return f ? "'" + s + "' is a font, not a glyph set" : "no glyph set '" + s + "' is made before this line";
       }},
      {"font-file", "a font file (the Windows 3.x raster font format); a bare name is taken from fonts/", nullptr,
       [](const Plan&, const std::string& s) -> std::optional<std::string> {
         // Checks the resolved path, and the message shows it too, so the user sees which folder
         // was searched for a bare name.
         if (std::filesystem::is_regular_file(font_path(s))) return std::nullopt;
         return "no font file '" + font_path(s) + "' to read";
       }},
      {"out-file", "a file to write, in a folder that exists", nullptr,
       [](const Plan&, const std::string& s) { return folder_exists(s); }},
      {"out-file-or-stdout", "a file to write, in a folder that exists, or - for standard output", nullptr,
       [](const Plan&, const std::string& s) -> std::optional<std::string> {
         // Comes before the folder check, so that "-" means standard output even where a folder of
         // that name exists.
         if (s == "-") return std::nullopt;
         return folder_exists(s);
       }},
      {"in-file", "a file to read", nullptr,
       [](const Plan&, const std::string& s) -> std::optional<std::string> {
         // The path is taken as written, with no search in the fonts folder, and a folder is
         // refused.
         if (std::filesystem::is_regular_file(s)) return std::nullopt;
         return "no file '" + s + "' to read";
       }},
  };
}

}  // namespace kz::runner
