// Output (slot 33): physical pens, polylines, rectangles, scanlines, lines of span records and
// scan batches, on the screen, device bitmaps and memory bitmaps, each with a drawing mode made
// for the call (its ROP2 code, background mode and colours) and an optional clip rectangle.
#include <stdexcept>
#include <string>

#include "cores/common/shape/output_state.h"
#include "sim/host/output_records.h"
#include "sim/runner/command.h"
#include "sim/runner/plan.h"
#include "sim/runner/session.h"
#include "sim/runner/value_kinds.h"

namespace kz::runner {

namespace {

namespace sh = core::shape;

// A bounding box's four values, then any others.
std::vector<Param> BoxParams(std::vector<Param> more = {}) {
  // The range of each value is that of a signed word, because the calls store the box as 16-bit
  // coordinates. The box comes first here and in the word lists built from it, and anything in
  // more follows it.
  std::vector<Param> p{{"left", "number", true, "left", kS16},
                       {"top", "number", true, "top", kS16},
                       {"right", "number", true, "right (not drawn)", kS16},
                       {"bottom", "number", true, "bottom (not drawn)", kS16}};
  p.insert(p.end(), more.begin(), more.end());
  return p;
}

// The values every drawing call takes after its own.
std::vector<Param> with_mode(std::vector<Param> own, bool brush) {
  // Puts the destination in front and the optional values behind the call's own, so the required
  // values stay together at the start of the line.
  own.insert(own.begin(), {"dest", "bitmap", true, "screen, a memory bitmap or a device bitmap"});
  own.push_back({"pen", "pen", false, "a pen (none: no outline)"});
  // Calls that fill nothing do not offer a brush. Call() asks whether a brush was given, so it
  // needs no case for them.
  if (brush) own.push_back({"brush", "brush", false, "a brush (none: hollow)"});
  own.push_back({"rop2", "rop2", false, "the ROP2 code (R2_COPYPEN)"});
  own.push_back({"bkmode", "bkmode", false, "TRANSPARENT (1) or OPAQUE (2, the default)"});
  own.push_back({"bk", "colour", false, "bkColor"});
  own.push_back({"text", "colour", false, "TextColor"});
  own.push_back({"clip", "rect", false, "the clip rectangle (none)"});
  return own;
}

// The points of a call's list, each X,Y, as words.
std::vector<int16_t> PointWords(const Args& a) {
  // Flattens the list: "3,4" and "10,4" become the words 3, 4, 10, 4. The number of points is
  // therefore half the number of words.
  std::vector<int16_t> w;
  for (const std::string& p : a.rest()) {
    // Dereferenced without a test, so each text must already have been accepted as a pair; the
    // command's rest_kind of "point" asks for that.
    const std::vector<int16_t> xy = *parse_numbers(p, 2);
    w.insert(w.end(), xy.begin(), xy.end());
  }
  return w;
}

// The check of a call's list of points: at least two, no more than one call takes.
void CheckPoints(Plan& p, const Args& a, const std::string& call) {
  // An upper limit of 0x3FFF points of 4 bytes makes 65532 bytes, which a 16-bit offset can still
  // reach. The count also stays positive as a signed word.
  if (a.rest().size() < 2) p.fail(call + " needs at least two points");
  if (a.rest().size() > 0x3FFF) p.fail(call + ": more points than one call takes");
}

// One Output call with these points (or records), `count` of them; what the call took from the
// host is given back afterwards.
void Call(Session& s, const Args& a, const std::string& what, uint16_t style,
          const std::vector<int16_t>& words, int count) {
  // Builds the call's records in host memory, makes the call, then either frees them or leaves
  // them with the session for an open scan batch. Pens and brushes are only borrowed from the
  // session's tables and are never freed here.
  sim::HostDriver& host = s.rig().host;
  sim::OutputArgs o;
  o.dest = header_of(s, a.text("dest"));
  o.style = style;
  // What is counted depends on the style: points for most, with a box as 2, but records for
  // scan-records, whose lengths differ. That is why the caller passes it and it is not taken from
  // words.
  o.count = int16_t(count);
  // Starting from zero matters: a handle of 0 means that the block was not asked for, and both the
  // memory test and the clean-up below rely on it.
  sim::HostMemory::Block points{}, mode{}, clip{};
  // The batch's begin and end calls have no points, so nothing is allocated for them.
  if (!words.empty()) o.points = sim::make_words(host, words, &points);
  // The tables are searched with at(), so an unknown name throws and does not add an empty pen.
  if (a.has("pen")) o.pen = s.pens().at(a.text("pen"));
  if (a.has("brush")) o.brush = s.brushes().at(a.text("brush"));
  // Made for every call, also when no mode value was given: the defaults are R2_COPYPEN, opaque,
  // and 0 for both colours.
  o.draw_mode = sim::make_rop2_drawmode(host, uint16_t(a.num("rop2", sh::kR2CopyPen)),
                                        uint16_t(a.num("bkmode", 2)), a.u32("bk"), a.u32("text"), &mode);
  if (a.has("clip")) {
    // The rectangle travels through the arguments packed in one number.
    const Rect16 c = unpack_rect(a.num("clip"));
    o.clip = sim::make_rect(host, c.left, c.top, c.right, c.bottom, &clip);
  }
  // Tests only what was requested: the mode always, the points if there are words, the clip if one
  // was given.
  if ((!words.empty() && !points.handle) || !mode.handle || (a.has("clip") && !clip.handle))
    throw std::runtime_error("the host is out of memory");
  const uint32_t result = sim::call_output(host, o);
  // Inside a scan batch the core reads the drawing mode, clip and spans of the batch's calls again
  // when the batch ends: the host gives them back after the OS_ENDNSCAN call.
  if (style == sh::kBeginScan) s.scan_batch_open() = true;
  // The list belongs to the session, so handles outlast this function while a batch is open.
  std::vector<uint32_t>& held = s.scan_batch_blocks();
  for (const sim::HostMemory::Block* b : {&points, &mode, &clip})
    if (b->handle) held.push_back(b->handle);
  // Outside a batch the list holds this call's blocks only, and they go at once. A begin-scan, two
  // scanlines and an end-scan without clips gather 1 + 2 + 2 + 1 = 6 handles, and the last call
  // frees them all.
  if (style == sh::kEndScan || !s.scan_batch_open()) {
    for (uint32_t h : held) host.heap().free_block(h);
    held.clear();
    // Set back together with the list, so the next ordinary call frees its own blocks again.
    s.scan_batch_open() = false;
  }
  s.report(what, result);
}

// OS_ARC, OS_PIE or OS_CHORD: the box, then the points on the start and end rays.
Command ArcCall(const char* name, uint16_t style, const char* help) {
  // One builder serves the three styles, which differ only in their number and in the brush: an
  // arc has no inside, so it does not offer one. The name is captured as a pointer and must
  // outlive the command, as a string literal does.
  return {.name = name,
          .params = with_mode(BoxParams({{"start", "point", true, "a point on the ray from the centre where it starts"},
                                         {"end", "point", true, "a point on the ray where it ends, counter-clockwise"}}),
                              style != sh::kArc),
          .help = help,
          .run = [name, style](Session& s, const Args& a) {
            const std::vector<int16_t> st = *parse_numbers(a.text("start"), 2), en = *parse_numbers(a.text("end"), 2);
            // Four pairs in the order the call expects: two corners of the box, the start point
            // and the end point, hence the count of 4.
            const std::vector<int16_t> w{int16_t(a.num("left")), int16_t(a.num("top")), int16_t(a.num("right")),
                                         int16_t(a.num("bottom")), st[0], st[1], en[0], en[1]};
            Call(s, a, name, style, w, 4);
          }};
}

}  // namespace

std::vector<Command> output_commands() {
  return {
      {.name = "pen",
       .params = {{"name", "text", true, "the name later calls give it by"},
                  {"style", "pen-style", true, "PS_SOLID (0) to PS_INSIDEFRAME (6)"},
                  {"colour", "colour", false, "the pen's colour"}},
       .help = "Realizes a physical pen in host memory.",
       .run =
           [](Session& s, const Args& a) {
             // A selector of 0 means that the allocation failed, and it is tested before the name
             // is stored. The stored far pointer is what later drawing calls pass on.
             const sim::FarPtr16 p = sim::make_pen(s.rig().host, {uint16_t(a.num("style")), a.u32("colour")});
             if (!p.sel) throw std::runtime_error("the host is out of memory");
             s.pens()[a.text("name")] = p;
           },
       .check = [](Plan& p, Args& a) { p.add_pen(a.text("name")); },
       .makes_call = false},
      {.name = "polyline",
       .params = with_mode({}, false),
       .help = "Output OS_POLYLINE through the points after DEST (X,Y each, at least two): each segment "
               "from one point to the next, the next point left out.",
       .run =
           [](Session& s, const Args& a) {
             Call(s, a, "polyline", sh::kPolyline, PointWords(a), int(a.rest().size()));
           },
       .rest_kind = "point",
       .check = [](Plan& p, Args& a) { CheckPoints(p, a, "polyline"); }},
      {.name = "rectangle",
       .params = with_mode(BoxParams(), true),
       .help = "Output OS_RECTANGLE: the border with the pen, the inside with the brush.",
       .run =
           [](Session& s, const Args& a) {
             // The box goes over as two points, so the count is 2 and not 4.
             const std::vector<int16_t> w{int16_t(a.num("left")), int16_t(a.num("top")),
                                          int16_t(a.num("right")), int16_t(a.num("bottom"))};
             Call(s, a, "rectangle", sh::kRectangle, w, 2);
           }},
      {.name = "scanlines",
       .params = with_mode({{"y", "number", true, "the line", kS16}}, true),
       .help = "Output OS_SCANLINES: the spans after Y (X0,X1 each, at least one) on one line, with the "
               "brush (without one, in the pen's colour).",
       .run =
           [](Session& s, const Args& a) {
             // The list opens with a pair that carries the line in its second word; the spans
             // follow as pairs.
             std::vector<int16_t> w{0, int16_t(a.num("y"))};
             for (const std::string& p : a.rest()) {
               const std::vector<int16_t> xs = *parse_numbers(p, 2);
               w.insert(w.end(), xs.begin(), xs.end());
             }
             Call(s, a, "scanlines", sh::kScanlines, w, int(w.size() / 2));
           },
       .rest_kind = "span",
       .check =
           [](Plan& p, Args& a) {
             if (a.rest().empty()) p.fail("scanlines needs at least one span");
             // At the limit of 16383 spans, the opening pair makes it 16384 pairs of 4 bytes,
             // exactly 65536 bytes.
             if (a.rest().size() > 0x3FFF) p.fail("scanlines: more spans than one call takes");
           }},
      {.name = "scan-records",
       .params = with_mode({}, true),
       .help = "Output style 5: the lines of spans after DEST (Y:X0,X1[,X0,X1...] each, at least one).",
       .run =
           [](Session& s, const Args& a) {
             // Records of different lengths are laid end to end without padding, so each must tell
             // its own length to whoever reads the list.
             std::vector<int16_t> w;
             for (const std::string& t : a.rest()) {
               const std::vector<int16_t> r = *parse_span_record(t);
               w.insert(w.end(), r.begin(), r.end());
             }
             // Counts the lines, one record for each argument, whatever number of spans they hold.
             Call(s, a, "scan-records", sh::kScanRecords, w, int(a.rest().size()));
           },
       .rest_kind = "span-record",
       .check =
           [](Plan& p, Args& a) {
             if (a.rest().empty()) p.fail("scan-records needs at least one line");
             // The number of arguments says little about the size here, so the words are added up:
             // 0x7FFF of them make 65534 bytes, the most that passes.
             size_t words = 0;
             for (const std::string& t : a.rest()) words += parse_span_record(t)->size();
             if (words > 0x7FFF) p.fail("scan-records: more than one 64 KB record list");
           }},
      {.name = "polygon",
       .params = with_mode({{"rule", "fill-rule", false, "winding (OS_WINDPOLYGON) or alternate (OS_ALTPOLYGON, the default)"}},
                           true),
       .help = "Output OS_ALTPOLYGON or OS_WINDPOLYGON through the points after DEST (X,Y each, at least "
               "two): the inside filled with the brush by the rule, the outline closed with the pen.",
       .run =
           [](Session& s, const Args& a) {
             // Any non-zero rule selects the winding style; 0 selects the alternate one.
             Call(s, a, "polygon", a.num("rule") ? sh::kWindPolygon : sh::kAltPolygon, PointWords(a),
                  int(a.rest().size()));
           },
       .rest_kind = "point",
       .check = [](Plan& p, Args& a) { CheckPoints(p, a, "polygon"); }},
      {.name = "ellipse",
       .params = with_mode(BoxParams(), true),
       .help = "Output OS_ELLIPSE (OS_CIRCLE for a square box): the ellipse in the box, filled with the "
               "brush and outlined with the pen.",
       .run =
           [](Session& s, const Args& a) {
             const std::vector<int16_t> w{int16_t(a.num("left")), int16_t(a.num("top")),
                                          int16_t(a.num("right")), int16_t(a.num("bottom"))};
             // The words widen to int before the subtraction, so a box from -30000 to 30000 gives
             // 60000 and does not wrap. A box of 10, 10, 50, 50 gives 40 both ways and is sent as
             // a circle.
             const bool square = w[2] - w[0] == w[3] - w[1];
             Call(s, a, "ellipse", square ? sh::kCircle : sh::kEllipse, w, 2);
           }},
      ArcCall("arc", sh::kArc,
              "Output OS_ARC: the box's ellipse from the start ray to the end ray, counter-clockwise, with "
              "the pen; the same two rays give the whole ellipse."),
      ArcCall("pie", sh::kPie,
              "Output OS_PIE: the arc closed through the centre, filled with the brush, outlined with the pen."),
      ArcCall("chord", sh::kChord,
              "Output OS_CHORD: the arc closed by a straight line, filled with the brush, outlined with the "
              "pen."),
      {.name = "round-rect",
       .params = with_mode(BoxParams({{"corner-width", "number", true, "width of the corners' ellipse", kS16},
                                      {"corner-height", "number", true, "height of the corners' ellipse", kS16}}),
                           true),
       .help = "Output OS_ROUNDRECT: a rectangle whose corners are quarters of an ellipse.",
       .run =
           [](Session& s, const Args& a) {
             // The corner size is the third pair, after the two corners of the box, so the count
             // is 3.
             const std::vector<int16_t> w{int16_t(a.num("left")),         int16_t(a.num("top")),
                                          int16_t(a.num("right")),        int16_t(a.num("bottom")),
                                          int16_t(a.num("corner-width")), int16_t(a.num("corner-height"))};
             Call(s, a, "round-rect", sh::kRoundRect, w, 3);
           }},
      {.name = "begin-scan",
       .params = with_mode({}, true),
       .help = "Output OS_BEGINNSCAN: the scanlines calls until end-scan are gathered and drawn together.",
       .run = [](Session& s, const Args& a) { Call(s, a, "begin-scan", sh::kBeginScan, {}, 0); }},
      {.name = "end-scan",
       .params = with_mode({}, true),
       .help = "Output OS_ENDNSCAN: draws what the batch gathered.",
       .run = [](Session& s, const Args& a) { Call(s, a, "end-scan", sh::kEndScan, {}, 0); }},
  };
}

}  // namespace kz::runner
