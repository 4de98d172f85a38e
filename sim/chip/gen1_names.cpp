/*
 * Puts a logged write into words by searching constant tables of handles and method numbers.
 * describe_gen1 treats method 0 as a bind, described by its value alone; for other methods it
 * joins the object's name from gen1_object_name to the method's name from method_name, then adds
 * the value where that is itself a handle (create, destroy, link). Handles below 0x100 are taken
 * as classes and the rest as objects, which decides both the shared method rows that apply and how
 * an unlisted handle is named. An empty string or a null pointer means that nothing is known.
 */
#include "sim/chip/gen1_names.h"

#include <cstdio>

namespace kz::sim {

namespace {

// A handle and its words, the row type of both the object table and the look-up table. The
// searches stop at the first match, so a second row for the same handle would have no effect.
struct ObjectName {
  uint32_t handle;
  const char* name;
};

constexpr ObjectName kObjects[] = {
    {0x1020, "memory copy"},     {0x1030, "raster operation"}, {0x1050, "pattern"},
    {0x1060, "clip"},            {0x1100, "line"},             {0x1200, "rectangle"},
    {0x1300, "image"},           {0x1500, "polygon"},          {0x1700, "blit"},
    {0x1F00, "destination surface"}, {0x1F05, "source surface"}, {0x1F10, "colour table"},
    {0x1800, "scaling from memory"}, {0x1A00, "scaling from memory"},
    {0x1B00, "scaling from the FIFO"}, {0x1C00, "scaling from the FIFO"},
};

// Handles of the look-up classes and the names they look up.
constexpr ObjectName kLookUpClasses[] = {{0xB, "CON:"}, {0xD, "COLORMAP0"}, {0x3E, "WND0:"}};

struct MethodName {
  uint32_t handle;  // kEveryClass: the methods of every class; kEveryObject: of every object
  // Both ends are inclusive; a single method has its number twice, while a run such as 0x500 to
  // 0x5FC of the line object takes one row.
  uint16_t first, last;
  const char* name;
};

// These stand in the handle column of kMethods. Both lie below kClassLimit, so neither can collide
// with an object's handle.
constexpr uint32_t kEveryClass = 0, kEveryObject = 1;

// Rows may stand in any order while the ranges of one handle don't overlap; if they did, the
// earlier row would win.
constexpr MethodName kMethods[] = {
    {kEveryClass, 0x100, 0x100, "notifier context"},
    {kEveryClass, 0x104, 0x104, "request notification"},
    {kEveryClass, 0x300, 0x300, "create"},
    {kEveryClass, 0x304, 0x304, "destroy"},
    {kEveryClass, 0x308, 0x308, "look-up: memory context of the name"},
    {kEveryClass, 0x30C, 0x30C, "look-up: offset of the name"},
    {kEveryClass, 0x310, 0x310, "look-up: length of the name"},
    {kEveryObject, 0x100, 0x100, "notifier context"},
    {kEveryObject, 0x104, 0x104, "request notification"},

    {0x1F00, 0x300, 0x300, "pixel format"},
    {0x1F00, 0x304, 0x304, "memory context"},
    {0x1F00, 0x308, 0x308, "pitch"},
    {0x1F00, 0x30C, 0x30C, "offset of pixel (0, 0)"},
    {0x1F05, 0x300, 0x300, "pixel format"},
    {0x1F05, 0x304, 0x304, "memory context"},
    {0x1F05, 0x308, 0x308, "pitch"},
    {0x1F05, 0x30C, 0x30C, "offset of pixel (0, 0)"},
    {0x1060, 0x300, 0x300, "origin"},
    {0x1060, 0x304, 0x304, "size"},
    {0x1030, 0x300, 0x300, "ROP3 code"},
    {0x1050, 0x308, 0x308, "shape"},
    {0x1050, 0x310, 0x310, "colour of the 0 bits"},
    {0x1050, 0x314, 0x314, "colour of the 1 bits"},
    {0x1050, 0x318, 0x318, "rows 0 to 3"},
    {0x1050, 0x31C, 0x31C, "rows 4 to 7"},

    {0x1200, 0x3FC, 0x3FC, "colour"},
    {0x1200, 0x400, 0x400, "top-left"},
    {0x1200, 0x404, 0x404, "size (draws)"},
    {0x1200, 0x7F4, 0x7F4, "list clip top-left"},
    {0x1200, 0x7F8, 0x7F8, "list clip bottom-right"},
    {0x1200, 0x7FC, 0x7FC, "list colour"},
    {0x1200, 0x800, 0x800, "list rectangle top-left"},
    {0x1200, 0x804, 0x804, "list rectangle bottom-right (draws)"},
    {0x1200, 0x13E4, 0x13E4, "expansion clip top-left"},
    {0x1200, 0x13E8, 0x13E8, "expansion clip bottom-right"},
    {0x1200, 0x13EC, 0x13EC, "expansion colour of the 0 bits"},
    {0x1200, 0x13F0, 0x13F0, "expansion colour of the 1 bits"},
    {0x1200, 0x13F4, 0x13F4, "expansion size sent"},
    {0x1200, 0x13F8, 0x13F8, "expansion size drawn"},
    {0x1200, 0x13FC, 0x13FC, "expansion top-left (begins)"},
    {0x1200, 0x1400, 0x1FFC, "expansion row data"},

    {0x1300, 0x300, 0x300, "pixel format"},
    {0x1300, 0x304, 0x304, "top-left"},
    {0x1300, 0x308, 0x308, "size drawn"},
    {0x1300, 0x30C, 0x30C, "size sent (begins)"},
    {0x1300, 0x400, 0x1FFC, "pixel data"},

    {0x1700, 0x300, 0x300, "source top-left"},
    {0x1700, 0x304, 0x304, "destination top-left"},
    {0x1700, 0x308, 0x308, "size (copies)"},

    {0x1100, 0x304, 0x304, "colour"},
    {0x1100, 0x400, 0x400, "first point"},
    {0x1100, 0x404, 0x404, "next point (draws)"},
    {0x1100, 0x500, 0x5FC, "line on to (draws)"},
    {0x1100, 0x600, 0x600, "colour of the next segment"},
    {0x1100, 0x604, 0x604, "line on to (draws)"},
    {0x1100, 0x608, 0x608, "colour of the next segment"},
    {0x1100, 0x60C, 0x60C, "line on to (draws)"},

    {0x1500, 0x304, 0x304, "colour"},
    {0x1500, 0x310, 0x310, "triangle: first vertex"},
    {0x1500, 0x314, 0x314, "triangle: second vertex"},
    {0x1500, 0x318, 0x318, "triangle: third vertex (draws)"},
    {0x1500, 0x400, 0x400, "strip: next vertex (draws)"},

    {0x1F10, 0x300, 0x300, "memory context of the image"},
    {0x1F10, 0x308, 0x308, "offset of the image"},
    {0x1F10, 0x30C, 0x30C, "length of the image"},
    {0x1F10, 0x310, 0x310, "upload offset"},
    {0x1F10, 0x314, 0x314, "upload length (uploads)"},

    {0x1020, 0x300, 0x300, "source context"},
    {0x1020, 0x304, 0x304, "destination context"},
    {0x1020, 0x30C, 0x30C, "source offset"},
    {0x1020, 0x310, 0x310, "destination offset"},
    {0x1020, 0x314, 0x314, "source pitch"},
    {0x1020, 0x318, 0x318, "destination pitch"},
    {0x1020, 0x31C, 0x31C, "bytes per line"},
    {0x1020, 0x320, 0x320, "line count"},
    {0x1020, 0x324, 0x324, "format"},
    {0x1020, 0x328, 0x328, "start (notifies)"},

    {0x1800, 0x300, 0x300, "data format"},
    {0x1800, 0x304, 0x304, "memory context of the rows"},
    {0x1800, 0x308, 0x308, "clip point"},
    {0x1800, 0x30C, 0x30C, "clip size"},
    {0x1800, 0x310, 0x310, "destination point"},
    {0x1800, 0x314, 0x314, "destination size"},
    {0x1800, 0x318, 0x318, "horizontal step"},
    {0x1800, 0x31C, 0x31C, "vertical step"},
    {0x1800, 0x400, 0x400, "source size"},
    {0x1800, 0x404, 0x404, "source pitch"},
    {0x1800, 0x408, 0x408, "source offset"},
    {0x1800, 0x40C, 0x40C, "phases (draws)"},
    {0x1A00, 0x300, 0x300, "data format"},
    {0x1A00, 0x304, 0x304, "memory context of the rows"},
    {0x1A00, 0x308, 0x308, "clip point"},
    {0x1A00, 0x30C, 0x30C, "clip size"},
    {0x1A00, 0x310, 0x310, "destination point"},
    {0x1A00, 0x314, 0x314, "destination size"},
    {0x1A00, 0x318, 0x318, "horizontal step"},
    {0x1A00, 0x31C, 0x31C, "vertical step"},
    {0x1A00, 0x400, 0x400, "source size"},
    {0x1A00, 0x404, 0x404, "source pitch"},
    {0x1A00, 0x408, 0x408, "source offset"},
    {0x1A00, 0x40C, 0x40C, "phases (draws)"},
    {0x1B00, 0x300, 0x300, "data format"},
    {0x1B00, 0x304, 0x304, "source size"},
    {0x1B00, 0x308, 0x308, "horizontal factor"},
    {0x1B00, 0x30C, 0x30C, "vertical factor"},
    {0x1B00, 0x310, 0x310, "clip point"},
    {0x1B00, 0x314, 0x314, "clip size"},
    {0x1B00, 0x318, 0x318, "destination point (begins)"},
    {0x1B00, 0x400, 0x5FC, "row data"},
    {0x1C00, 0x300, 0x300, "data format"},
    {0x1C00, 0x304, 0x304, "source size"},
    {0x1C00, 0x308, 0x308, "horizontal factor"},
    {0x1C00, 0x30C, 0x30C, "vertical factor"},
    {0x1C00, 0x310, 0x310, "clip point"},
    {0x1C00, 0x314, 0x314, "clip size"},
    {0x1C00, 0x318, 0x318, "destination point (begins)"},
    {0x1C00, 0x400, 0x5FC, "row data"},
};

// The first handle that counts as an object: 0x39 is a class, 0x1020 an object.
constexpr uint32_t kClassLimit = 0x100;

// The result points at a string literal, so it stays valid without a copy; callers must test it
// for null.
const char* method_name(uint32_t handle, uint16_t method) {
  const uint32_t every = handle < kClassLimit ? kEveryClass : kEveryObject;
  // The handle's own rows go first, so that a specific name beats a shared one. Method 0x300 of
  // 0x1F00 is found here as "pixel format"; for class 0x39 nothing matches and the second pass
  // gives "create".
  for (const auto& m : kMethods)
    if (m.handle == handle && method >= m.first && method <= m.last) return m.name;
  for (const auto& m : kMethods)
    if (m.handle == every && method >= m.first && method <= m.last) return m.name;
  // Tested after both passes, so a table row in this range would take precedence. Classes have no
  // links and fall through to null.
  if (handle >= kClassLimit && method >= 0x200 && method < 0x300) return "link";
  return nullptr;
}

std::string hex(uint32_t v) {
  // The longest result, "0xFFFFFFFF", needs 11 bytes with its terminator, so 16 can't truncate.
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%X", v);
  return buf;
}

}  // namespace

std::string gen1_object_name(uint32_t handle) {
  // Zero must be caught before the class test, which would otherwise name it "class 0x0"; this
  // also leaves a bind of 0 without a description.
  if (handle == 0) return {};
  if (handle < kClassLimit) {
    // A listed class shows the name it looks up: 0xD gives class 0xD (looks up "COLORMAP0"). Any
    // other nonzero class still gets its number, so the result is never empty for one.
    for (const auto& c : kLookUpClasses)
      if (c.handle == handle) return "class " + hex(handle) + " (looks up \"" + c.name + "\")";
    return "class " + hex(handle);
  }
  for (const auto& o : kObjects)
    if (o.handle == handle) return o.name;
  return {};
}

std::string describe_gen1(const ChipEvent& e) {
  if (e.kind != ChipEvent::Write) return {};
  if (e.method == 0) {  // a bind
    // In a bind the value, not the event's handle, says which object is meant.
    const std::string n = gen1_object_name(e.value);
    return n.empty() ? std::string() : "bind " + n;
  }
  const std::string object = gen1_object_name(e.handle);
  const char* m = method_name(e.handle, e.method);
  // A known object with an unlisted method still gets a line, such as "rectangle: method 0x310";
  // with neither known there is nothing to say.
  if (!m) return object.empty() ? std::string() : object + ": method " + hex(e.method);
  // Here the method has a name but the object may not: a write to method 0x210 of an unlisted
  // 0x1234 begins "object 0x1234: link".
  std::string out = (object.empty() ? "object " + hex(e.handle) : object) + ": " + m;
  // For a class, these two methods carry the handle being created or destroyed. Its number is
  // printed even when it has no name: 0x300 of class 0x39 with 0x1020 gives "class 0x39: create
  // 0x1020 (memory copy)".
  if (e.handle < kClassLimit && (e.method == 0x300 || e.method == 0x304)) {
    const std::string what = gen1_object_name(e.value);
    out += " " + hex(e.value) + (what.empty() ? "" : " (" + what + ")");
  }
  // The same range as in method_name, so the text so far ends in "link" unless a table row named
  // the method. A known target makes "rectangle: link to clip"; an unknown one adds nothing.
  if (e.handle >= kClassLimit && e.method >= 0x200 && e.method < 0x300) {
    const std::string what = gen1_object_name(e.value);
    if (!what.empty()) out += " to " + what;
  }
  return out;
}

}  // namespace kz::sim
