// Names of what the second generation's engine models know, for reading the command ring's log:
// the objects by handle, the board's memory contexts and the methods, as the cores use them and
// the models take them (channel_ring.h, gen1_engine.h and the model headers). A table of data; a
// new model of the second generation adds its rows to gen2_names.cpp.
#pragma once

#include <cstdint>
#include <string>

#include "sim/chip/chip_names.h"

namespace kz::sim {

const ChipNames& gen2_names();

// What a logged event of the ring does ("rectangle: span top-left"); empty when unknown.
std::string describe_gen2(const ChipEvent& e);

}  // namespace kz::sim
