// Strict readers of the formatted numbers the extension stores as registry text: the text must be
// exactly what the matching writer produces ("%d", "%d %d %d", "%X,%X,%X,%X", "width,height"),
// with the exact number of fields, each within its range. Anything else is unreadable.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace kz::cpl {

// A decimal number with an optional leading '-', within [min, max].
std::optional<int32_t> ParseDecimal(std::string_view text, int32_t min, int32_t max);

// Exactly out.size() fields separated by single `separator` characters; each field decimal
// (optional '-') when `base` is 10, hexadecimal digits of either case when it is 16, and within
// [min, max]. `out` is written only on success.
bool ParseFields(std::string_view text, char separator, int base, int32_t min, int32_t max,
                 std::span<int32_t> out);

}  // namespace kz::cpl
