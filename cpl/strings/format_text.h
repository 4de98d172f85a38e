// printf-style formatting into a string, as the pages build their texts and registry values.
#pragma once

#include <string>

namespace kz::cpl {

// At most 255 characters of the formatted text.
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace kz::cpl
