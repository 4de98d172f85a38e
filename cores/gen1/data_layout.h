// The first generation's records in the core's own data area (CoreGlue::core_data()), by offset
// from its start. Records that need a home in the image's linear memory are appended here.
#pragma once

#include <cstdint>

namespace kz::gen1::coredata {

inline constexpr uint32_t kCommandFenceWord = 0x0000;  // 32, the 16-bit build's CommandFence word
inline constexpr uint32_t kEnd = 0x0004;               // the first free offset

}  // namespace kz::gen1::coredata
