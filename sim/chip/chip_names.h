// Reading a command log: the names of what a chip's engine models know, as tables of data (one
// set per generation: gen1_names.cpp, gen2_names.cpp), and the one describer that reads them.
// A new model adds its rows to its generation's tables.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "sim/chip/chip_log.h"

namespace kz::sim {

struct ObjectName {
  uint32_t handle;
  const char* name;
};

// kEveryClass: a method of every class; kEveryObject: of every object.
inline constexpr uint32_t kEveryClass = 0, kEveryObject = 1;

// Methods first to last; with `every`, only those every-th bytes from first take `name`, the
// others between them `between` (a list of pairs, such as a rectangle's corners).
struct MethodName {
  uint32_t handle;
  uint16_t first, last;
  const char* name;
  const char* between = nullptr;
  uint16_t every = 0;
};

struct ChipNames {
  uint32_t class_limit;                    // handles from 1 below this are classes
  std::span<const ObjectName> objects;     // objects (and the board's contexts) by handle
  std::span<const ObjectName> look_ups;    // classes that look a name up, and the name
  std::span<const MethodName> methods;     // an object's own rows first, then the every-rows
  uint16_t first_link, last_link;          // an object's methods that link it to another object
  uint16_t first_context, last_context;    // ... that name a context (0, 0: none)
};

// The name of a handle ("rectangle", "class 0x39"); empty when unknown.
std::string object_name(uint32_t handle, const ChipNames& names);

// What a logged event does, in the models' words ("rectangle: size (draws)", "bind rectangle");
// empty when the models know nothing to say about it.
std::string describe(const ChipEvent& e, const ChipNames& names);

}  // namespace kz::sim
