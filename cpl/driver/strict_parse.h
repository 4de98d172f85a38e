// Strict readers of the formatted numbers the extension stores as registry text: the text must be
// exactly what the matching writer produces ("%d", "%d %d %d", "%X,%X,%X,%X",
// "%02x,%02x,%02x,%02x,%02x", "width,height"), with the exact number of fields, each in the
// writer's own form and within its range. Anything else is unreadable.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace kz::cpl {

// How the writer formats one number.
enum class NumberForm {
  Decimal,   // "%d": '-' for negatives, no leading zero (0 is "0", never "-0")
  UpperHex,  // "%X": capital hexadecimal digits, no sign, no leading zero
  LowerHex2, // "%02x" of a byte: exactly two lower-case hexadecimal digits
};

// A number in `form`, within [min, max].
std::optional<int32_t> ParseNumber(std::string_view text, NumberForm form, int32_t min,
                                   int32_t max);
// A "%d" number within [min, max].
inline std::optional<int32_t> ParseDecimal(std::string_view text, int32_t min, int32_t max) {
  return ParseNumber(text, NumberForm::Decimal, min, max);
}

// Exactly out.size() fields separated by single `separator` characters, each in `form` and
// within [min, max]. `out` is written only on success.
bool ParseFields(std::string_view text, char separator, NumberForm form, int32_t min, int32_t max,
                 std::span<int32_t> out);

}  // namespace kz::cpl
