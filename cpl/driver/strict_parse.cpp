/*
 * Reads numbers back by refusing spellings the writer would not produce. ParseFields cuts the text
 * at the separators and passes each piece to ParseNumber, which checks length and leading zero,
 * builds the value with DigitValue and tests the range last. Neither keeps state between calls.
 */
#include "cpl/driver/strict_parse.h"

#include <array>

namespace kz::cpl {
namespace {

int DigitValue(char c, NumberForm form) {
  if (c >= '0' && c <= '9') return c - '0';
  if (form == NumberForm::UpperHex && c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (form == NumberForm::LowerHex2 && c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::optional<int32_t> ParseNumber(std::string_view text, NumberForm form, int32_t min,
                                   int32_t max) {
  bool negative = false;
  if (form == NumberForm::Decimal && !text.empty() && text.front() == '-') {
    negative = true;
    text.remove_prefix(1);
  }
  if (form == NumberForm::LowerHex2) {
    if (text.size() != 2) return std::nullopt;
  } else {
    // A lone "-" is empty by now and fails; the ten-character limit is counted after the sign is
    // removed.
    if (text.empty() || text.size() > 10) return std::nullopt;
    if (text.front() == '0' && (text.size() > 1 || negative)) return std::nullopt;
  }
  const int64_t base = form == NumberForm::Decimal ? 10 : 16;
  int64_t value = 0;
  for (char c : text) {
    const int d = DigitValue(c, form);
    if (d < 0) return std::nullopt;
    value = value * base + d;  // at most ten digits: no overflow
  }
  if (negative) value = -value;
  if (value < min || value > max) return std::nullopt;
  return static_cast<int32_t>(value);
}

bool ParseFields(std::string_view text, char separator, NumberForm form, int32_t min, int32_t max,
                 std::span<int32_t> out) {
  // Fields collect here first so that a bad later field leaves out untouched; the array's size
  // limits a call to eight fields.
  std::array<int32_t, 8> values{};
  if (out.size() > values.size() || out.empty()) return false;
  for (size_t i = 0; i < out.size(); ++i) {
    // The last field takes all remaining text, so "1 2 3" read as two fields fails on "2 3".
    const size_t end = i + 1 < out.size() ? text.find(separator) : text.size();
    if (end == std::string_view::npos) return false;
    const auto v = ParseNumber(text.substr(0, end), form, min, max);
    if (!v) return false;
    values[i] = *v;
    text.remove_prefix(end == text.size() ? end : end + 1);
  }
  for (size_t i = 0; i < out.size(); ++i) out[i] = values[i];
  return true;
}

}  // namespace kz::cpl
