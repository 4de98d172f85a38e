// Output (slot 33): physical pens, polylines, rectangles, scanlines, lines of span records and
// scan batches, on the screen, device bitmaps and memory bitmaps, each with a drawing mode made
// for the call (its ROP2 code, background mode and colours) and an optional clip rectangle.
#include <stdexcept>
#include <string>

#include "cores/common/shape/output_state.h"
#include "sim/host/output_records.h"
#include "sim/runner/command.h"
#include "sim/runner/session.h"

namespace kz::runner {

namespace {

namespace sh = core::shape;

constexpr std::pair<const char*, int> kPenStyles[] = {
    {"PS_SOLID", 0}, {"PS_DASH", 1},   {"PS_DOT", 2},         {"PS_DASHDOT", 3},
    {"PS_DASHDOTDOT", 4}, {"PS_NULL", 5}, {"PS_INSIDEFRAME", 6},
};

// Comma-separated signed 16-bit numbers, exactly n of them (any even number of at least
// `n` when n is negative).
std::optional<std::vector<int16_t>> numbers(const std::string& s, int n) {
  std::vector<int16_t> out;
  size_t at = 0;
  for (;;) {
    const size_t comma = s.find(',', at);
    const std::string part = s.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
    const std::optional<int64_t> v = parse_number(part);
    if (!v || *v < -32768 || *v > 32767) return std::nullopt;
    out.push_back(int16_t(*v));
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  if (n >= 0 ? int(out.size()) != n : (out.size() < size_t(-n) || out.size() % 2)) return std::nullopt;
  return out;
}

// A span record Y:X0,X1[,X0,X1...].
std::optional<std::vector<int16_t>> record(const std::string& s) {
  const size_t colon = s.find(':');
  if (colon == std::string::npos) return std::nullopt;
  const auto y = numbers(s.substr(0, colon), 1);
  const auto xs = numbers(s.substr(colon + 1), -2);
  if (!y || !xs) return std::nullopt;
  const int16_t n = int16_t(xs->size());
  std::vector<int16_t> w{n, (*y)[0], 0};
  w.insert(w.end(), xs->begin(), xs->end());
  w.push_back(n);
  return w;
}

sim::FarPtr16 named(const std::map<std::string, sim::FarPtr16>& m, const std::string& what,
                    const std::string& name) {
  auto it = m.find(name);
  if (it == m.end()) throw std::runtime_error("no " + what + " '" + name + "'");
  return it->second;
}

// The parameters every drawing call takes after its own.
std::vector<Param> with_mode(std::vector<Param> own, bool brush) {
  own.push_back({"pen", "text", false, "a pen (none: no outline)"});
  if (brush) own.push_back({"brush", "text", false, "a brush (none: hollow)"});
  own.push_back({"rop2", "rop2", false, "the ROP2 code (R2_COPYPEN)"});
  own.push_back({"bkmode", "bkmode", false, "TRANSPARENT (1) or OPAQUE (2, the default)"});
  own.push_back({"bk", "number", false, "bkColor"});
  own.push_back({"text", "number", false, "TextColor"});
  own.push_back({"clip", "rect", false, "the clip rectangle LEFT,TOP,RIGHT,BOTTOM (none)"});
  return own;
}

// One Output call with the points (or records) in `words` and `count` of them.
void output(Session& s, const Args& a, const std::string& what, uint16_t style,
            const std::vector<int16_t>& words, int count) {
  sim::Rig& r = s.rig();
  sim::OutputArgs o;
  o.dest = header_of(s, a.text("dest"));
  o.style = style;
  o.count = int16_t(count);
  if (!words.empty()) o.points = sim::make_words(r.host, words);
  if (a.has("pen")) o.pen = named(s.pens(), "pen", a.text("pen"));
  if (a.has("brush")) o.brush = named(s.brushes(), "brush", a.text("brush"));
  o.draw_mode = sim::make_rop2_drawmode(r.host, uint16_t(a.num("rop2", sh::kR2CopyPen)),
                                        uint16_t(a.num("bkmode", 2)), a.u32("bk"), a.u32("text"));
  if (a.has("clip")) {
    const auto c = *numbers(a.text("clip"), 4);
    o.clip = sim::make_rect(r.host, c[0], c[1], c[2], c[3]);
  }
  s.report(what, sim::call_output(r.host, o));
}

}  // namespace

std::vector<ValueKind> output_kinds() {
  return {
      {"pen-style", "a pen style 0-0xFFFF or its name (PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, "
                    "PS_DASHDOTDOT, PS_NULL, PS_INSIDEFRAME)",
       [](const std::string& s) -> std::optional<int64_t> {
         for (const auto& [name, v] : kPenStyles)
           if (s == name) return v;
         auto v = parse_number(s);
         if (!v || *v < 0 || *v > 0xFFFF) return std::nullopt;
         return v;
       }},
      {"point", "a point X,Y",
       [](const std::string& s) -> std::optional<int64_t> { return numbers(s, 2) ? 0 : std::optional<int64_t>(); }},
      {"span", "a span X0,X1 (X0 included, X1 not)",
       [](const std::string& s) -> std::optional<int64_t> { return numbers(s, 2) ? 0 : std::optional<int64_t>(); }},
      {"rect", "a rectangle LEFT,TOP,RIGHT,BOTTOM",
       [](const std::string& s) -> std::optional<int64_t> { return numbers(s, 4) ? 0 : std::optional<int64_t>(); }},
      {"record", "a line of spans Y:X0,X1[,X0,X1...]",
       [](const std::string& s) -> std::optional<int64_t> { return record(s) ? 0 : std::optional<int64_t>(); }},
  };
}

std::vector<Command> output_commands() {
  return {
      {"pen",
       {{"name", "text", true, "the name later calls give it by"},
        {"style", "pen-style", true, "PS_SOLID (0) to PS_INSIDEFRAME (6)"},
        {"colour", "number", false, "the pen's colour"}},
       "Realizes a physical pen in host memory.",
       [](Session& s, const Args& a) {
         s.pens()[a.text("name")] = sim::make_pen(s.rig().host, {uint16_t(a.num("style")), a.u32("colour")});
       }},
      {"polyline",
       with_mode({{"dest", "text", true, "screen, a memory bitmap or a device bitmap"}}, false),
       "Output OS_POLYLINE through the points given after DEST (X,Y each): every segment from "
       "one point to the next, the last point of each left out.",
       [](Session& s, const Args& a) {
         std::vector<int16_t> w;
         for (const std::string& p : a.rest()) {
           const auto xy = *numbers(p, 2);
           w.insert(w.end(), xy.begin(), xy.end());
         }
         output(s, a, "polyline", sh::kPolyline, w, int(a.rest().size()));
       },
       "point"},
      {"rectangle",
       with_mode({{"dest", "text", true, "screen, a memory bitmap or a device bitmap"},
                  {"left", "number", true, "left"},
                  {"top", "number", true, "top"},
                  {"right", "number", true, "right (not drawn)"},
                  {"bottom", "number", true, "bottom (not drawn)"}},
                 true),
       "Output OS_RECTANGLE: the interior with the brush, the border with the pen.",
       [](Session& s, const Args& a) {
         const std::vector<int16_t> w{int16_t(a.num("left")), int16_t(a.num("top")),
                                      int16_t(a.num("right")), int16_t(a.num("bottom"))};
         output(s, a, "rectangle", sh::kRectangle, w, 2);
       }},
      {"scanlines",
       with_mode({{"dest", "text", true, "screen, a memory bitmap or a device bitmap"},
                  {"y", "number", true, "the line"}},
                 true),
       "Output OS_SCANLINES: the spans given after Y (X0,X1 each) on one line, with the brush "
       "(without one, a solid brush of the pen's colour).",
       [](Session& s, const Args& a) {
         std::vector<int16_t> w{0, int16_t(a.num("y"))};
         for (const std::string& p : a.rest()) {
           const auto xs = *numbers(p, 2);
           w.insert(w.end(), xs.begin(), xs.end());
         }
         if (a.rest().empty()) throw std::runtime_error("scanlines needs at least one span");
         output(s, a, "scanlines", sh::kScanlines, w, int(w.size() / 2));
       },
       "span"},
      {"scan-records",
       with_mode({{"dest", "text", true, "screen, a memory bitmap or a device bitmap"}}, true),
       "Output style 5: the lines of spans given after DEST (Y:X0,X1[,X0,X1...] each).",
       [](Session& s, const Args& a) {
         std::vector<int16_t> w;
         for (const std::string& t : a.rest()) {
           const auto r = *record(t);
           w.insert(w.end(), r.begin(), r.end());
         }
         output(s, a, "scan-records", sh::kScanRecords, w, int(a.rest().size()));
       },
       "record"},
      {"begin-scan",
       with_mode({{"dest", "text", true, "screen, a memory bitmap or a device bitmap"}}, true),
       "Output OS_BEGINNSCAN: the scanlines calls that follow are gathered until end-scan.",
       [](Session& s, const Args& a) { output(s, a, "begin-scan", sh::kBeginScan, {}, 0); }},
      {"end-scan",
       with_mode({{"dest", "text", true, "screen, a memory bitmap or a device bitmap"}}, true),
       "Output OS_ENDNSCAN: fills what the batch gathered.",
       [](Session& s, const Args& a) { output(s, a, "end-scan", sh::kEndScan, {}, 0); }},
  };
}

}  // namespace kz::runner
