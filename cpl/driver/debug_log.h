// Diagnostics for the debugger: "QVRX: ", the formatted text, carriage return and line feed, at
// most 255 characters in all (the text is cut to fit).
#pragma once

#include "cpl/platform/debug_output.h"

namespace kz::cpl {

inline constexpr size_t kDebugLineLimit = 255;

void DebugLog(DebugOutput& out, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace kz::cpl
