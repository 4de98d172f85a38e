/*
 * Puts logged method writes into words by searching the tables of a ChipNames. describe() names
 * the bound object or class through object_name() and the method through method_name(), then adds
 * what the value refers to where the method takes a handle. An empty string or a null name means
 * the tables have nothing to say, and callers pass that on or fall back to hex.
 */
#include "sim/chip/chip_names.h"

#include <cstdio>

namespace kz::sim {

namespace {

const char* row_name(const MethodName& m, uint16_t method) {
  // With first 0x300 and every 8, methods 0x300 and 0x308 take name and 0x304 takes between; every
  // of 0 skips the division and gives name.
  return m.every && (method - m.first) % m.every ? m.between : m.name;
}

const char* method_name(uint32_t handle, uint16_t method, const ChipNames& n) {
  const uint32_t every = handle < n.class_limit ? kEveryClass : kEveryObject;
  // A handle's own rows are searched before the shared ones, so a specific name wins over a
  // general one.
  for (const auto& m : n.methods)
    if (m.handle == handle && method >= m.first && method <= m.last) return row_name(m, method);
  for (const auto& m : n.methods)
    if (m.handle == every && method >= m.first && method <= m.last) return m.name;
  if (handle < n.class_limit) return nullptr;
  if (method >= n.first_link && method <= n.last_link) return "link";
  if (n.first_context && method >= n.first_context && method <= n.last_context) return "context";
  return nullptr;
}

std::string hex(uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%X", v);
  return buf;
}

}  // namespace

std::string object_name(uint32_t handle, const ChipNames& n) {
  if (handle == 0) return {};
  if (handle < n.class_limit) {
    for (const auto& c : n.look_ups)
      if (c.handle == handle) return "class " + hex(handle) + " (looks up \"" + c.name + "\")";
    return "class " + hex(handle);
  }
  for (const auto& o : n.objects)
    if (o.handle == handle) return o.name;
  return {};
}

std::string describe(const ChipEvent& e, const ChipNames& n) {
  if (e.kind != ChipEvent::Write) return {};
  if (e.method == 0) {  // a bind
    const std::string name = object_name(e.value, n);
    return name.empty() ? std::string() : "bind " + name;
  }
  const std::string object = object_name(e.handle, n);
  const char* m = method_name(e.handle, e.method, n);
  // A known object with an unnamed method still gets a line with the method in hex; if neither is
  // known the result is empty.
  if (!m) return object.empty() ? std::string() : object + ": method " + hex(e.method);
  std::string out = (object.empty() ? "object " + hex(e.handle) : object) + ": " + m;
  // For a class these two methods carry a handle as their value, shown in hex and, where known, by
  // name.
  if (e.handle < n.class_limit && (e.method == 0x300 || e.method == 0x304)) {
    const std::string what = object_name(e.value, n);
    out += " " + hex(e.value) + (what.empty() ? "" : " (" + what + ")");
  }
  const bool link = e.method >= n.first_link && e.method <= n.last_link;
  const bool context = n.first_context && e.method >= n.first_context && e.method <= n.last_context;
  if (e.handle >= n.class_limit && (link || context)) {
    const std::string what = object_name(e.value, n);
    // A method in both ranges reads as a link.
    if (!what.empty()) out += (link ? " to " : ": ") + what;
  }
  return out;
}

}  // namespace kz::sim
