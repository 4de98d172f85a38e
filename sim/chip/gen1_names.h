// Names of what the first generation's engine models know, for reading a command log: the
// objects by handle and their methods, as the model headers describe them (gen1_raster.h,
// gen1_rectangle.h, ...). A table of data; a new model adds its rows to gen1_names.cpp.
#pragma once

#include <cstdint>
#include <string>

#include "sim/chip/chip_names.h"

namespace kz::sim {

const ChipNames& gen1_names();

// The name of an object or class handle ("rectangle", "class 0x39"); empty when unknown.
std::string gen1_object_name(uint32_t handle);

// What a logged event does, in the models' words ("rectangle: size (draws)", "bind rectangle");
// empty when the models know nothing to say about it.
std::string describe_gen1(const ChipEvent& e);

}  // namespace kz::sim
